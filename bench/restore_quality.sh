#!/usr/bin/env bash
# Restore's quality on real Russian texts from Debian packages, spoofed with
# a fixed seed (see restore_quality.cpp), with lexicons on and off.
#
# Texts:
#   prose            fortunes-ru: /usr/share/games/fortunes/ru/*.u8 but the
#                    dated files (20*.u8);
#   gimp             gimp-help-ru: the GIMP manual's pages, as text;
#   technical        manpages-ru, rendered by groff to plain text: sections
#                    1, 5 and 7;
#   prose-tuned      the dated fortunes;
#   technical-tuned  manpages-ru sections 4 and 8;
#   guides-tuned     developers-reference-ru, maint-guide-ru, debian-faq-ru
#                    and aptitude-doc-ru, as text;
#   doublecmd-tuned  doublecmd-help-ru, as text.
# The rules were tuned on the *-tuned texts and, from the second round on,
# on technical; prose and gimp were never studied word by word, so theirs
# are the figures of text the rules have not seen.
# Dictionaries: what zerkalon-cli --add builds, with each rules file, from
# every word form of hunspell-ru (unmunch, from hunspell-tools).
#
# Usage: bench/restore_quality.sh BUILD_DIR [WORK_DIR]
# Needs the packages named in `needed` below (fortunes-ru, manpages-ru,
# hunspell-ru, hunspell-en-us, hunspell-tools and groff-base come with
# tools/setup.sh).
set -euo pipefail

build=${1:?usage: restore_quality.sh BUILD_DIR [WORK_DIR]}
needed=(fortunes-ru manpages-ru hunspell-ru hunspell-en-us hunspell-tools groff-base gimp-help-ru
  developers-reference-ru maint-guide-ru debian-faq-ru aptitude-doc-ru doublecmd-help-ru)
missing=()
for p in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "restore_quality.sh: install first: apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 2
fi
work=${2:-$build/restore_quality}
cli=$build/bin/zerkalon-cli
quality=$build/bench/restore_quality
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$work"

# Word forms of the Russian dictionary, and a dictionary per rules file.
if [ ! -s "$work/forms.txt" ]; then
  unmunch /usr/share/hunspell/ru_RU.dic /usr/share/hunspell/ru_RU.aff >"$work/forms.txt" 2>/dev/null
fi
declare -A rules=([default]="$source_dir/data/default.zkp" [unicode]="$build/bin/unicode.zkp")
for r in default unicode; do
  if [ ! -s "$work/$r.zkw" ]; then
    rm -f "$work/$r.zkw"
    "$cli" --quiet --add --rules "${rules[$r]}" --dict "$work/$r.zkw" --output /dev/null "$work/forms.txt"
  fi
done

# The texts, in UTF-8.
render() {
  for page in "$@"; do
    # Without hyphenation: a word cut at a line's end by a hyphen Windows-1251
    # lacks would come out as two made-up words.
    zcat "$page" | groff -k -mandoc -rHY=0 -Tutf8 -P-cbou 2>/dev/null || true
  done
}
fortunes=/usr/share/games/fortunes/ru
[ -s "$work/prose-tuned.txt" ] || cat "$fortunes"/20*.u8 >"$work/prose-tuned.txt"
[ -s "$work/prose.txt" ] || ls "$fortunes"/*.u8 | grep -v "/20[^/]*$" | xargs cat >"$work/prose.txt"
man=/usr/share/man/ru
[ -s "$work/technical-tuned.txt" ] || render "$man"/man4/*.gz "$man"/man8/*.gz >"$work/technical-tuned.txt"
[ -s "$work/technical.txt" ] || render "$man"/man1/*.gz "$man"/man5/*.gz "$man"/man7/*.gz >"$work/technical.txt"

pages() { /usr/bin/python3 "$source_dir/bench/html_to_text.py" "$@"; }
[ -s "$work/gimp.txt" ] || pages /usr/share/gimp/2.0/help/ru/*.html >"$work/gimp.txt"
[ -s "$work/guides-tuned.txt" ] || pages /usr/share/developers-reference/ru/*.html \
  /usr/share/doc/maint-guide-ru/html/*.html /usr/share/doc/debian/FAQ/ru/*.html \
  /usr/share/doc/aptitude/html/ru/*.html >"$work/guides-tuned.txt"
[ -s "$work/doublecmd-tuned.txt" ] || pages /usr/share/doublecmd/doc/ru/*.html >"$work/doublecmd-tuned.txt"

# Latin words the texts' own authors wrote for Russian ones, counted apart.
export RESTORE_QUALITY_SOURCE_LOOK_ALIKES="$source_dir/bench/restore_quality_source_look_alikes.txt"
for text in prose gimp technical prose-tuned technical-tuned guides-tuned doublecmd-tuned; do
  for r in default unicode; do
    for lexicon in on off; do
      arg=""
      [ "$lexicon" = off ] && arg=none
      printf '%-16s %-8s lexicon %-3s ' "$text" "$r" "$lexicon"
      "$quality" "$work/$text.txt" "${rules[$r]}" "$work/$r.zkw" $arg
    done
  done
done
