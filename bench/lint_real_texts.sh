#!/usr/bin/env bash
# Findings of zerkalon-cli --detect on large real texts without look-alikes:
# both figures should be 0. Prints each text's size and its findings (the
# first ones listed, if any).
#
# Texts, from Debian packages:
#   Russian  fortunes-ru (/usr/share/games/fortunes/ru/*.u8) and the
#            manual pages of manpages-ru rendered by groff to plain text;
#   English  the English manual pages of section 1 (/usr/share/man/man1),
#            rendered the same way (PAGES of them, default 3000).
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
    zcat "$page" | groff -mandoc -Tutf8 -P-cbou 2>/dev/null || true
  done
}
[ -s "$work/russian.txt" ] || {
  cat /usr/share/games/fortunes/ru/*.u8
  render /usr/share/man/ru/man*/*.gz
} >"$work/russian.txt"
[ -s "$work/english.txt" ] || ls /usr/share/man/man1/*.gz | head -n "$pages" | while read -r page; do
  render "$page"
done >"$work/english.txt"

for text in russian english; do
  file="$work/$text.txt"
  status=0
  "$cli" --detect --format=gnu --rules "$build/bin/default.zkp" --dict "$build/bin/default.zkw" "$file" \
    >"$work/$text.findings" || status=$?
  printf '%-8s %6.1f MB, %9d words: %d findings (exit status %d)\n' "$text" \
    "$(stat -c %s "$file" | awk '{print $1 / 1048576}')" "$(wc -w <"$file")" "$(wc -l <"$work/$text.findings")" "$status"
  head -n 10 "$work/$text.findings" | sed 's/^/    /'
done
