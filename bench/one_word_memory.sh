#!/usr/bin/env bash
# Peak memory of zerkalon-cli --restore on a text that is one huge word:
# the word's own cost (the peak less the program's fixed cost, measured on a
# one-byte text: the lexicons are tens of megabytes) against its size.
#   bench/one_word_memory.sh [megabytes=200] [build=build]
# Two words: Cyrillic letters mixed with Latin look-alikes, and Latin
# look-alikes only between two Russian words (where the lexicons and the
# dictionary are asked). Needs GNU time (package "time").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
megabytes="${1:-200}"
build="${2:-$root/build}"
cli="$build/bin/zerkalon-cli"
[ -x "$cli" ] || { echo "build zerkalon-cli first (tools/build.sh)" >&2; exit 1; }
work="$(mktemp -d /tmp/zerkalon-one-word-XXXXXX)"
trap 'rm -rf "$work"' EXIT

peak() { /usr/bin/time -f %M "$cli" --quiet "$@" 2>&1 >/dev/null | tail -1; }
printf 'x' >"$work/tiny.txt"
printf '\xEC\xE0\xEC\xE0\r\n' >"$work/dict.zkw"  # a dictionary to ask
/usr/bin/python3 - "$work" "$megabytes" <<'PY'
import sys
work, size = sys.argv[1], int(sys.argv[2]) << 20
# "кoт" (Latin o) and "kox", in Windows-1251.
open(f"{work}/mixed.txt", "wb").write(b"\xEAo\xF2" * (size // 3))
open(f"{work}/latin.txt", "wb").write(b"\xE4\xE0 " + b"kox" * (size // 3) + b" \xE4\xE0")
PY
printf '%-8s %-8s %10s %10s %10s\n' word lexicon "peak MiB" "fixed MiB" "x size"
for word in mixed latin; do
  bytes=$(stat -c %s "$work/$word.txt")
  for lexicon in "" none; do
    args=(--restore --dict "$work/dict.zkw" --output "$work/out.txt")
    [ -n "$lexicon" ] && args+=(--lexicon "$lexicon")
    fixed=$(peak "${args[@]}" "$work/tiny.txt")
    total=$(peak "${args[@]}" "$work/$word.txt")
    awk -v w="$word" -v l="${lexicon:-on}" -v t="$total" -v f="$fixed" -v b="$bytes" 'BEGIN {
      printf "%-8s %-8s %10.0f %10.0f %10.2f\n", w, l, t / 1024, f / 1024, (t - f) * 1024 / b }'
  done
done
