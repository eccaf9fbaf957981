#!/usr/bin/env bash
# Kills zerkalon-cli at random moments, and just after its save has begun,
# while it merges found words into a large dictionary file and saves it, and checks after every kill that the
# dictionary holds either its old content or the complete new one and that nothing else was left in its folder.
# Every third kill is SIGTERM, which a save finishes before it takes effect.
#   tools/fault_kill_test.sh [rounds]       (ZERKALON_CLI names another program to test)
# Prints one line per round and a summary; exits 1 on a damaged file or a file left behind.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-30}"
cli="${ZERKALON_CLI:-$root/build/bin/zerkalon-cli}"
[ -x "$cli" ] || { echo "build zerkalon-cli first (tools/build.sh)" >&2; exit 1; }

work="$(mktemp -d /tmp/zerkalon-kill-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
rnd = random.Random(7)
letters = bytes([0xE0, 0xE5, 0xEE, 0xF0, 0xF1, 0xF3, 0xF5, 0xEA, 0xEC, 0xF2])  # а е о р с у х к м т
def word(): return bytes(rnd.choices(letters, k=rnd.randint(3, 12)))
with open(work + "/rules.zkp", "wb") as f:
    f.write(b"\xE0=a\r\n\xE5=e\r\n\xEE=o\r\n\xF0=p\r\n\xF1=c\r\n\xF3=y\r\n\xF5=x\r\n\xEA=k\r\n\xEC=m\r\n\xF2=t\r\n")
with open(work + "/old.zkw", "wb") as f:
    f.write(b"".join(word() + b"\r\n" for _ in range(600_000)))
with open(work + "/text.txt", "wb") as f:
    f.write(b" ".join(word() for _ in range(150_000)))
PY
args() { echo --quiet --rules "$work/rules.zkp" --dict "$1" --add --output "$work/out.txt" "$work/text.txt"; }

# The complete new dictionary, from one run that is left alone.
cp "$work/old.zkw" "$work/new.zkw"
start=$(date +%s%N)
"$cli" $(args "$work/new.zkw")
full_ms=$(( ($(date +%s%N) - start) / 1000000 ))
cmp -s "$work/old.zkw" "$work/new.zkw" && { echo "the run changed nothing; no test" >&2; exit 1; }
echo "one run: ${full_ms} ms; old $(stat -c %s "$work/old.zkw") bytes, new $(stat -c %s "$work/new.zkw") bytes"

mkdir "$work/dir"
old=0 new=0 mid=0 bad=0
for ((i = 1; i <= rounds; i++)); do
  cp "$work/old.zkw" "$work/dir/dict.zkw"
  delay_ms=$(( RANDOM % (full_ms + 200) ))
  # The program itself in the background (not a subshell), so the kill hits it.
  "$cli" $(args "$work/dir/dict.zkw") & pid=$!
  if ((i % 2 == 0)); then
    # Every other round strikes just after the save has begun: the
    # temporary file is there, the write or the rename is under way.
    delay_ms=$(( RANDOM % 5 ))
    # The copy has no name while it is written: it shows as an open, deleted file.
    while kill -0 "$pid" 2>/dev/null && ! ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$work/dir/#"; do sleep 0.001; done
  fi
  sleep "$(awk -v m="$delay_ms" 'BEGIN { printf "%.3f", m / 1000 }')"
  signal=KILL; ((i % 3 == 0)) && signal=TERM
  kill -$signal "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # A kill between naming the complete copy and renaming it may leave that
  # whole copy under its temporary name (the next save clears it); anything
  # else left behind is a fault.
  temps=0
  for f in $(find "$work/dir" -mindepth 1 ! -name dict.zkw); do
    case "$(basename "$f")" in
      .zerkalon-save-*) { cmp -s "$f" "$work/old.zkw" || cmp -s "$f" "$work/new.zkw"; } && continue ;;
    esac
    temps=$((temps + 1))
  done
  if cmp -s "$work/dir/dict.zkw" "$work/old.zkw"; then state=old; old=$((old + 1))
  elif cmp -s "$work/dir/dict.zkw" "$work/new.zkw"; then state=new; new=$((new + 1))
  else state=DAMAGED; bad=$((bad + 1)); fi
  [ "$temps" -gt 0 ] && mid=$((mid + 1))
  when="after ${delay_ms} ms"; ((i % 2 == 0)) && when="${delay_ms} ms into the save"
  echo "round $i: SIG$signal $when: $state$([ "$temps" -gt 0 ] && echo ' (a file was left behind)')"
  find "$work/dir" -mindepth 1 ! -name dict.zkw -delete
done
echo "rounds: $rounds, old: $old, new: $new, damaged: $bad, files left behind: $mid"
[ "$bad" -eq 0 ] && [ "$mid" -eq 0 ]
