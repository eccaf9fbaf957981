#!/usr/bin/env bash
# Runs zerkalon-cli the ways that used to lose data and checks that nothing is
# lost: eight --add runs into one dictionary at once must keep every word, and
# an output that is a FIFO or a device must stay one.
#   tools/fault_concurrency_test.sh        (ZERKALON_CLI names another program to test)
# Prints what it found; exits 1 on a lost word or a replaced device.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${ZERKALON_CLI:-$root/build/bin/zerkalon-cli}"
[ -x "$cli" ] || { echo "build zerkalon-cli first (tools/build.sh)" >&2; exit 1; }
work="$(mktemp -d /tmp/zerkalon-concurrency-XXXXXX)"
trap 'rm -rf "$work"' EXIT
failed=0

# Eight texts of 200 distinct words each, no word in two texts; every word is
# made of letters that have rules, so each is found and converted.
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
letters = [0xE0, 0xE5, 0xEE, 0xF0, 0xF1, 0xF3, 0xF5, 0xEA, 0xEC, 0xF2]  # а е о р с у х к м т
with open(work + "/rules.zkp", "wb") as f:
    f.write(b"\xE0=a\r\n\xE5=e\r\n\xEE=o\r\n\xF0=p\r\n\xF1=c\r\n\xF3=y\r\n\xF5=x\r\n\xEA=k\r\n\xEC=m\r\n\xF2=t\r\n")
def word(n):  # n in base 10, one letter per digit, after a fixed start
    digits = [letters[int(d)] for d in str(n).zfill(5)]
    return bytes([0xEA, 0xEE]) + bytes(digits)
for t in range(8):
    with open(f"{work}/text{t}.txt", "wb") as f:
        f.write(b" ".join(word(t * 1000 + i) for i in range(200)))
PY
printf '' > "$work/dict.zkw"
pids=()
for t in 0 1 2 3 4 5 6 7; do
  "$cli" --quiet --rules "$work/rules.zkp" --dict "$work/dict.zkw" --add --output "$work/out$t.txt" \
    "$work/text$t.txt" & pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || { echo "a run failed" >&2; failed=1; }; done
found=$(cat "$work"/out*.txt | sort -u | wc -l)
kept=$(tr -d '\r' < "$work/dict.zkw" | sort -u | grep -c . || true)
echo "eight concurrent --add runs: $found words found, $kept kept in the dictionary"
[ "$found" -eq 1600 ] && [ "$kept" -eq 1600 ] || { echo "LOST WORDS" >&2; failed=1; }

# An output that is a FIFO is written through and stays a FIFO.
mkfifo "$work/out.fifo"
# Bounded: a program that replaced the FIFO never opens it, and the reader would wait for ever.
timeout 20 cat "$work/out.fifo" > "$work/from-fifo" & reader=$!
"$cli" --quiet --rules "$work/rules.zkp" --output "$work/out.fifo" "$work/text0.txt"
wait "$reader" || true
if [ -p "$work/out.fifo" ] && [ "$(wc -l < "$work/from-fifo")" -eq 200 ]; then
  echo "--output FIFO: written through, still a FIFO"
else
  echo "--output FIFO: REPLACED or not written" >&2; failed=1
fi
# /dev/null the same way (a copy of it where a device node can be made).
if mknod "$work/null" c 1 3 2>/dev/null; then
  "$cli" --quiet --rules "$work/rules.zkp" --output "$work/null" "$work/text0.txt"
  if [ -c "$work/null" ]; then echo "--output device: still a device"; else echo "--output device: REPLACED" >&2; failed=1; fi
fi
exit "$failed"
