#!/usr/bin/env bash
# The real window with a large text, as a user meets it: the program on an X
# display with a window manager (Xvfb + openbox), driven by xdotool through
# its keys and its own file dialog, against zerkalon-cli on the same text.
# Each step is timed from the key press until the program is idle again
# (no CPU time used for IDLE_MS), which is what the user waits for:
#   load      Ctrl+O, the path typed into the dialog, Enter
#   run       F5 until the processing window shows "Готово" (then Esc)
#   undo      Ctrl+Z of the run
# and the peak resident memory of the window program (VmHWM). Idle includes
# the source area's conversion of a large text to its working text, which
# runs between events after a load or an undo (the text is shown, and the
# window answers, before it ends), so load and undo here are upper bounds.
#
# Usage: bench/real_window.sh SIZE_MB|TEXT_FILE
# Needs a build (build/bin/zerkalon, zerkalon-cli, build/bench/make_russian_text),
# Xvfb, openbox and xdotool.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
idle_ms="${IDLE_MS:-300}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -f "$1" ]; then
  text="$(realpath "$1")"
else
  text="$work/text.txt"
  "$build/bench/make_russian_text" "$1" "$text" >/dev/null
fi
mb=$(echo "scale=1; $(stat -c %s "$text") / 1048576" | bc)
rules="$build/bin/default.zkp"

# A display of our own with a window manager, as on a desktop.
display=":$((60 + RANDOM % 200))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY="$display" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY="$display" QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR WAYLAND_DISPLAY

# A portable program folder: the program, the shipped rules, no settings.
app="$work/app"
mkdir -p "$app"
cp "$build/bin/zerkalon" "$rules" "$app/"
export XDG_CONFIG_HOME="$work/config"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }
# Waits until the process has used no CPU for idle_ms; prints the seconds
# from `since` to the last moment it was busy.
wait_idle() {
  local pid="$1" since="$2" last busy_at quiet=0 step=0.02
  last=$(cpu_ticks "$pid")
  busy_at=$(now)
  while :; do
    sleep "$step"
    local t
    t=$(cpu_ticks "$pid")
    if [ "$t" != "$last" ]; then
      last="$t"
      busy_at=$(now)
      quiet=0
    else
      quiet=$((quiet + 20))
      [ "$quiet" -ge "$idle_ms" ] && break
    fi
  done
  echo "$busy_at - $since" | bc
}
# Resident and peak memory so far, in MB, to tell which step sets the peak.
memory_now() { awk '/VmRSS/ { r = $2 } /VmHWM/ { h = $2 } END { printf "%d MB (peak so far %d MB)", r / 1024, h / 1024 }' "/proc/$1/status"; }
window_of() { xdotool search --sync --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n1; }

cli_start=$(now)
"$build/bin/zerkalon-cli" --quiet --rules "$rules" "$text" >"$work/cli.out"
cli=$(echo "$(now) - $cli_start" | bc)

"$app/zerkalon" >"$work/window.log" 2>&1 &
zk=$!
pids+=("$zk")
main=$(window_of "$zk" '^Zerkalon$')
xdotool windowactivate --sync "$main"
wait_idle "$zk" "$(now)" >/dev/null
rss_before=$(awk '/VmRSS/ { print $2 }' "/proc/$zk/status")

# Load: the file dialog takes the path.
xdotool key --window "$main" ctrl+o
sleep 1.5  # the dialog lists the folder
xdotool type --delay 2 "$text"
start=$(now)
xdotool key Return
load=$(wait_idle "$zk" "$start")
mem_load=$(memory_now "$zk")

# The run: F5 until the processing window waits with its summary.
xdotool windowactivate --sync "$main" 2>/dev/null || true
start=$(now)
xdotool key --window "$main" F5
run=$(wait_idle "$zk" "$start")
proc=$(xdotool search --onlyvisible --pid "$zk" --name 'Обработка' | head -n1 || true)
if [ -n "$proc" ]; then
  xdotool windowactivate --sync "$proc" 2>/dev/null || true
  xdotool key Escape
  wait_idle "$zk" "$(now)" >/dev/null
fi
words=$(wc -l <"$work/cli.out")
mem_run=$(memory_now "$zk")

# Undo of the run.
xdotool windowactivate --sync "$main" 2>/dev/null || true
start=$(now)
xdotool key --window "$main" ctrl+z
undo=$(wait_idle "$zk" "$start")
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$zk/status")
mem_undo=$(memory_now "$zk")
# SHOTS=folder keeps a picture of the window after the undo, to check it.
if [ -n "${SHOTS:-}" ] && command -v import >/dev/null; then
  mkdir -p "$SHOTS"
  import -window root "$SHOTS/real-window-after-undo.png"
fi

printf 'resident after load %s, after the run %s, after undo %s\n' "$mem_load" "$mem_run" "$mem_undo"
per100() { echo "scale=2; $1 * 100 / $mb" | bc; }
printf 'text: %s MB; zerkalon-cli %.2f s (%d words)\n' "$mb" "$cli" "$words"
printf 'real window (Xvfb + openbox, xdotool; idle after %d ms):\n' "$idle_ms"
printf '  load          %6.2f s  = %.2f s per 100 MB   (goal 1.5 s per 100 MB)\n' "$load" "$(per100 "$load")"
printf '  F5 to Готово  %6.2f s  = %.2fx zerkalon-cli  (goal 1.3x)\n' "$run" "$(echo "scale=2; $run / $cli" | bc)"
printf '  undo the run  %6.2f s  = %.2f s per 100 MB   (goal 1 s per 100 MB)\n' "$undo" "$(per100 "$undo")"
printf '  peak RSS      %6.0f MB = %.2fx the text      (goal 4x; %0.f MB before the load)\n' \
  "$(echo "$peak / 1024" | bc)" "$(echo "scale=2; $peak / 1024 / $mb" | bc)" "$(echo "$rss_before / 1024" | bc)"
