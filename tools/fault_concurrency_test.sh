#!/usr/bin/env bash
# Runs zerkalon-cli the ways that used to lose data and checks that nothing is
# lost: eight --add runs into one dictionary at once must keep every word,
# also while the window saves the same dictionary again and again (through
# the application layer, tests/app/save_race.cpp) and in a folder that may be
# written but not read (so it cannot be locked); an output that is a FIFO or
# a device must stay one.
#   tools/fault_concurrency_test.sh        (ZERKALON_CLI names another program to test,
#                                           ZERKALON_SAVE_RACE the window's save program)
# Prints what it found; exits 1 on a lost word or a replaced device.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${ZERKALON_CLI:-$root/build/bin/zerkalon-cli}"
save_race="${ZERKALON_SAVE_RACE:-$root/build/tests/save_race}"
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
# Eight --add runs at once into $1 (a dictionary), each run as "$runner"
# (empty: as this script); checks that the found words all landed.
add_eight() {
  local dict="$1" what="$2" pids=() t found kept
  rm -f "$work"/out*.txt
  for t in 0 1 2 3 4 5 6 7; do
    $runner "$cli" --quiet --rules "$work/rules.zkp" --dict "$dict" --add --output "$work/out$t.txt" \
      "$work/text$t.txt" & pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || { echo "$what: a run failed" >&2; failed=1; }; done
  found=$(cat "$work"/out*.txt | sort -u | wc -l)
  kept=$($runner cat "$dict" | tr -d '\r' | grep -c '^ko' || true)
  echo "$what: $found words found, $kept kept in the dictionary"
  [ "$found" -eq 1600 ] && [ "$kept" -eq 1600 ] || { echo "$what: LOST WORDS" >&2; failed=1; }
}
runner=

printf '' > "$work/dict.zkw"
add_eight "$work/dict.zkw" "eight concurrent --add runs"

# The same while the window saves the dictionary over itself, answering
# "merge" whenever another writer changed it; its own 100 000 words stay too.
if [ -x "$save_race" ]; then
  seq 100000 199999 | sed 's/$/\r/' > "$work/window.zkw"
  rm -f "$work/stop"
  "$save_race" "$work/window.zkw" "$work/stop" > "$work/race.log" & window=$!
  add_eight "$work/window.zkw" "eight --add runs against window saves"
  touch "$work/stop"
  wait "$window" || { echo "the window's saves failed" >&2; failed=1; }
  cat "$work/race.log"
  own=$(tr -d '\r' < "$work/window.zkw" | grep -c '^1[0-9]*$' || true)
  [ "$own" -eq 100000 ] || { echo "the window's own words: $own of 100000 kept" >&2; failed=1; }
else
  echo "no $save_race: build it for the window-save race" >&2; failed=1
fi

# A folder that may be written but not read cannot be locked: the runs lock
# the dictionary file itself. Permissions bind root only as another user.
runner=
[ "$(id -u)" -eq 0 ] && runner="setpriv --reuid=65534 --regid=65534 --clear-groups"
chmod 755 "$work"
chmod 644 "$work"/rules.zkp "$work"/text*.txt
mkdir "$work/unreadable"
printf '' > "$work/unreadable/dict.zkw"
[ -n "$runner" ] && chown -R 65534:65534 "$work/unreadable"
[ -n "$runner" ] && chown 65534:65534 "$work"
chmod 0333 "$work/unreadable"
add_eight "$work/unreadable/dict.zkw" "eight --add runs in a folder of mode 0333"
# Where the file is not there to be locked either, the run refuses.
rc=0
$runner "$cli" --quiet --rules "$work/rules.zkp" --dict "$work/unreadable/new.zkw" --add "$work/text0.txt" \
  > "$work/out-new.txt" 2> "$work/err-new.txt" || rc=$?
if [ "$rc" -eq 2 ] && grep -q "cannot lock" "$work/err-new.txt" && [ ! -s "$work/out-new.txt" ]; then
  echo "--add of a new dictionary there: refused, exit 2"
else
  echo "--add of a new dictionary there: exit $rc, not refused: $(cat "$work/err-new.txt")" >&2; failed=1
fi
chmod 0755 "$work/unreadable"
chown -R 0:0 "$work" 2>/dev/null || true
runner=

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
