#!/usr/bin/env bash
# zerkalon-cli of this build against a reference build of it: the same texts
# under several option sets and modes (search, --mirror, --restore,
# --detect, --partial and --merge, --add) must give byte-identical standard
# output, standard error, exit status and written dictionary. Used to show that a change of the code's
# shape left the tool's behaviour as it was.
#
# Usage: tools/compare_cli_outputs.sh REFERENCE_CLI [SIZE_MB...]   (default sizes: 5 30)
# The reference's default.zkp/default.zkw lie beside it; the texts come from
# bench/make_russian_text (needs a build: tools/build.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ref="${1:?usage: $0 REFERENCE_CLI [SIZE_MB...]}"
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(5 30)
new="$root/build/bin/zerkalon-cli"
maker="$root/build/bench/make_russian_text"
[ -x "$new" ] && [ -x "$maker" ] || { echo "build first: tools/build.sh" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rules="$root/data/default.zkp"
# A dictionary of words the texts hold, so --uniq-only removes some.
dict="$work/dict.zkw"

option_sets=(
  ""
  "--upper-case"
  "--lower-case"
  "--uniq-only"
  "--lat-also"
  "--min-length 5"
  "--upper-case --uniq-only --lat-also --min-length 4"
  "--lower-case --uniq-only --crlf"
)

failed=0
compared=0
for size in "${sizes[@]}"; do
  text="$work/text-$size.txt"
  "$maker" "$size" "$text"
  "$ref" --quiet --rules "$rules" --min-length 6 "$text" | awk 'NR <= 2000' | tr 'a-z' 'A-Z' \
    | sed 's/$/\r/' > "$dict"
  for opts in "${option_sets[@]}"; do
    for side in ref new; do
      bin="$ref"
      [ $side = new ] && bin="$new"
      # shellcheck disable=SC2086
      set +e
      "$bin" --quiet --rules "$rules" --dict "$dict" $opts "$text" > "$work/$side.out" 2> "$work/$side.err"
      echo $? > "$work/$side.status"
      set -e
    done
    compared=$((compared + 1))
    if cmp -s "$work/ref.out" "$work/new.out" && cmp -s "$work/ref.err" "$work/new.err" \
      && cmp -s "$work/ref.status" "$work/new.status"; then
      printf 'same       %4s MB  %-55s %9d words, status %s\n' "$size" "${opts:-(defaults)}" \
        "$(wc -l < "$work/new.out")" "$(cat "$work/new.status")"
    else
      printf 'DIFFERENT  %4s MB  %s\n' "$size" "${opts:-(defaults)}"
      failed=$((failed + 1))
    fi
  done
done
# The other modes over the largest text: the look-alike commands, parts and
# their merge, and --add, whose dictionary file is compared too.
text="$work/text-${sizes[-1]}.txt"
half=$(( $(wc -l < "$text") / 2 ))
head -n "$half" "$text" > "$work/first.txt"
tail -n +"$((half + 1))" "$text" > "$work/second.txt"
mirrored="$work/mirrored.txt"
"$ref" --quiet --rules "$rules" --dict "$dict" --mirror "$text" > "$mirrored"
mode_sets=(
  "--mirror $text"
  "--mirror --known-only $text"
  "--restore $mirrored"
  "--detect $mirrored"
  "--detect --format=tsv $mirrored"
  "--restore --line-buffered $mirrored"
  "--partial $work/first.txt"
  "--partial --lower-case $work/second.txt"
  "--merge @first.part @second.part"
  "--merge --uniq-only --upper-case @first.part @second.part"
  "--add $text"
  "--add --uniq-only --min-length 5 $text"
)
for mode in "${mode_sets[@]}"; do
  for side in ref new; do
    bin="$ref"
    [ $side = new ] && bin="$new"
    # Each side its own parts (made by its own --partial) and its own
    # copy of the dictionary, which --add writes.
    "$bin" --quiet --partial "$work/first.txt" > "$work/$side-first.part"
    "$bin" --quiet --partial "$work/second.txt" > "$work/$side-second.part"
    cp "$dict" "$work/$side.zkw"
    args="${mode//@/$work/$side-}"
    set +e
    # shellcheck disable=SC2086
    "$bin" --quiet --rules "$rules" --dict "$work/$side.zkw" $args > "$work/$side.out" 2> "$work/$side.err"
    echo $? > "$work/$side.status"
    set -e
  done
  compared=$((compared + 1))
  shown="${mode//$work\//}"
  if cmp -s "$work/ref.out" "$work/new.out" && cmp -s "$work/ref.err" "$work/new.err" \
    && cmp -s "$work/ref.status" "$work/new.status" && cmp -s "$work/ref.zkw" "$work/new.zkw" \
    && cmp -s "$work/ref-first.part" "$work/new-first.part"; then
    printf 'same       %4s MB  %-55s %9d bytes, status %s\n' "${sizes[-1]}" "$shown" \
      "$(wc -c < "$work/new.out")" "$(cat "$work/new.status")"
  else
    printf 'DIFFERENT  %4s MB  %s\n' "${sizes[-1]}" "$shown"
    failed=$((failed + 1))
  fi
done
# The failing runs: a looping rule, a start refused for an empty text.
printf '\xE0=a\xE0\r\n' > "$work/loop.zkp"
printf '\xE0\xE0\xE0\n' > "$work/aaa.txt"
: > "$work/empty.txt"
for args in "--rules $work/loop.zkp $work/aaa.txt" "--rules $rules $work/empty.txt"; do
  for side in ref new; do
    bin="$ref"
    [ $side = new ] && bin="$new"
    set +e
    # shellcheck disable=SC2086
    "$bin" $args > "$work/$side.out" 2> "$work/$side.err"
    echo $? > "$work/$side.status"
    set -e
  done
  compared=$((compared + 1))
  if cmp -s "$work/ref.out" "$work/new.out" && cmp -s "$work/ref.err" "$work/new.err" \
    && cmp -s "$work/ref.status" "$work/new.status"; then
    printf 'same       failing run, status %s\n' "$(cat "$work/new.status")"
  else
    printf 'DIFFERENT  failing run: %s\n' "$args"
    failed=$((failed + 1))
  fi
done
echo "$((compared - failed)) passed, $failed failed"
[ $failed -eq 0 ]
