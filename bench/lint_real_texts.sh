#!/usr/bin/env bash
# Findings of zerkalon-cli --detect on large real texts, from Debian
# packages, with the default rules and dictionary:
#   russian   the manual pages of manpages-ru, rendered by groff (their
#             UTF-8 read as such, -k) to plain text: real Russian, whose
#             findings are partly genuine (a Latin c typed for the
#             preposition с, Hастройка, КDE) and partly false alarms
#             (variables x and y, list items a), b), acronyms), each kind
#             counted below;
#   english   English manual pages of section 1 (the first PAGES of
#             /usr/share/man/man1, default 3000), rendered the same way:
#             real English without look-alikes, so 0 findings;
#   fortunes  fortunes-ru (/usr/share/games/fortunes/ru/*.u8): Russian
#             texts from the 1990s that do hold look-alikes (Latin p, y, o
#             typed in Russian words, Cyrillic р in English ones), counted
#             by direction.
# Prints each text's size and findings, the first ones listed.
#
# Usage: bench/lint_real_texts.sh [BUILD_DIR] [WORK_DIR]
# Needs fortunes-ru, manpages-ru and groff (tools/setup.sh installs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="${2:-$build/lint_real_texts}"
cli="$build/bin/zerkalon-cli"
pages="${PAGES:-3000}"
mkdir -p "$work"

render() {
  for page in "$@"; do
    zcat "$page" | groff -k -mandoc -Tutf8 -P-cbou 2>/dev/null || true
  done
}
[ -s "$work/russian.txt" ] || render /usr/share/man/ru/man*/*.gz >"$work/russian.txt"
english=(/usr/share/man/man1/*.gz)
[ -s "$work/english.txt" ] || render "${english[@]:0:$pages}" >"$work/english.txt"
[ -s "$work/fortunes.txt" ] || cat /usr/share/games/fortunes/ru/*.u8 >"$work/fortunes.txt"

for text in russian english fortunes; do
  file="$work/$text.txt"
  status=0
  "$cli" --detect --format=json --rules "$build/bin/default.zkp" --dict "$build/bin/default.zkw" "$file" \
    >"$work/$text.json" || status=$?
  printf '%-9s %5.1f MB, %7d words: %4d findings (exit status %d)' "$text" \
    "$(stat -c %s "$file" | awk '{print $1 / 1048576}')" "$(wc -w <"$file")" "$(wc -l <"$work/$text.json")" "$status"
  for direction in latin-in-cyrillic cyrillic-in-latin; do
    printf ', %s %d' "$direction" "$(grep -c "\"direction\":\"$direction\"" "$work/$text.json" || true)"
  done
  echo
  # Each distinct finding with its count, most frequent first.
  /usr/bin/python3 -c '
import collections, json, sys
found = collections.Counter()
for line in open(sys.argv[1], encoding="utf-8"):
    f = json.loads(line)
    found[(f["word"], f["fixed"], f["direction"], f["rule"])] += 1
for (word, fixed, direction, rule), n in found.most_common(12):
    print("    %4d  %s -> %s  (%s, %s)" % (n, word, fixed, direction, rule))
' "$work/$text.json"
done
