#!/usr/bin/env bash
# Sends SIGINT and SIGTERM to zerkalon-cli where it used to go on regardless,
# and checks that it stops within a second with exit status 130 and leaves
# its output file as it was:
#  - --mirror, --restore and --detect while they read a text (a pipe whose
#    writer is still busy, so the command cannot have finished);
#  - --add waiting for a dictionary folder another program has locked, which
#    must also say so after a second.
#   tools/fault_signal_test.sh        (ZERKALON_CLI names another program to test)
# Prints one line per case; exits 1 when a case fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${ZERKALON_CLI:-$root/build/bin/zerkalon-cli}"
[ -x "$cli" ] || { echo "build zerkalon-cli first (tools/build.sh)" >&2; exit 1; }
work="$(mktemp -d /tmp/zerkalon-signal-XXXXXX)"
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null || true; rm -rf "$work"' EXIT
failed=0
printf '\xe0=a\r\n\xee=o\r\n\xea=k\r\n\xf2=t\r\n' > "$work/rules.zkp"   # а о к т
printf '\xea\xee\xf2 \xf2\xee\xea\r\n' > "$work/text.txt"               # кот ток
printf 'old\r\n' > "$work/dict.zkw"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Sends the signal to the program (pid $1) and waits for it: sets rc and took_ms.
stop() {
  local start; start=$(now_ms)
  kill -"$2" "$1" 2>/dev/null || true
  rc=0; wait "$1" || rc=$?
  took_ms=$(( $(now_ms) - start ))
}

# What it printed on standard error; whether the output is as it was.
check() {  # name expected-stderr-text file-to-be-unchanged original-content
  local verdict=ok
  [ "$rc" -eq 130 ] || verdict="exit $rc, not 130"
  [ "$took_ms" -le 1000 ] || verdict="stopped only after $took_ms ms"
  [ "$(cat "$3")" = "$4" ] || verdict="$3 CHANGED"
  grep -q "$2" "$work/err" || verdict="no '$2' on standard error"
  echo "$1: exit $rc within $took_ms ms: $verdict"
  [ "$verdict" = ok ] || failed=1
}

for command in --mirror --restore --detect; do
  for signal in INT TERM; do
    echo old > "$work/out.txt"
    # The text comes through a FIFO whose writer goes on for 30 s.
    rm -f "$work/fifo"; mkfifo "$work/fifo"
    { cat "$work/text.txt"; sleep 30; } > "$work/fifo" & writer=$!
    "$cli" --quiet --rules "$work/rules.zkp" --dict "$work/dict.zkw" $command --output "$work/out.txt" - \
      < "$work/fifo" 2> "$work/err" &
    pid=$!
    sleep 1
    stop "$pid" "$signal"
    check "$command, SIG$signal while reading" "interrupted" "$work/out.txt" old
    kill "$writer" 2>/dev/null || true; wait "$writer" 2>/dev/null || true
  done
done

# Another program holds the dictionary folder's lock for 30 s.
mkdir "$work/locked"
printf 'old\r\n' > "$work/locked/dict.zkw"
( exec 9< "$work/locked"; flock 9; exec sleep 30 ) & holder=$!
sleep 0.2
for signal in INT TERM; do
  "$cli" --quiet --rules "$work/rules.zkp" --dict "$work/locked/dict.zkw" --add "$work/text.txt" \
    > /dev/null 2> "$work/err" &
  pid=$!
  sleep 1.5
  told=$(grep -c "waiting for $work/locked/dict.zkw, locked by another zerkalon-cli" "$work/err" || true)
  stop "$pid" "$signal"
  [ "$told" -ge 1 ] || { echo "--add: the lock wait was not told of" >&2; failed=1; }
  check "--add waiting for a lock, SIG$signal" "interrupted" "$work/locked/dict.zkw" "$(printf 'old\r')"
done
exit "$failed"
