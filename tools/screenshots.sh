#!/usr/bin/env bash
# Photographs every page of the program's windows (under a light and under a
# dark desktop colour scheme, with the Файл menu open and the rules grid's
# Latin letters marked, and the look-alike commands: the Поиск menu, a
# mirrored text, detected words highlighted) with real data (the shipped
# rules and dictionary, the sample Russian text) on a virtual X display, so
# the look can be checked by eye. Pictures go to build/screenshots (or the
# folder given as the first argument); they are not kept in the repository.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/build.sh"
# ImageMagick's import takes the pictures and openbox frames the windows as
# a desktop would; only this script needs them.
if ! command -v import >/dev/null || ! command -v openbox >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends imagemagick openbox >/dev/null
fi
out="$(realpath -m "${1:-$root/build/screenshots}")"
mkdir -p "$out"

# A program folder of its own: the shipped files, no settings of earlier runs.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/build/bin/zerkalon" "$root/build/bin/default.zkp" "$root/build/bin/default.zkw" "$work/"

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# The program itself as it starts, then the windows driven through a session.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -e
  openbox >/dev/null 2>&1 & wm=$!
  trap "kill $wm 2>/dev/null || true" EXIT
  sleep 1
  "$1/zerkalon" & pid=$!
  sleep 2
  import -window root "$2/0-program-start.png" && echo "shot $2/0-program-start.png"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  "$3" "$1" "$4" "$2"
  # The same under a dark desktop scheme (pictures named dark-*).
  rm -f "$1/zerkalon.ini"
  ZERKALON_DARK=1 "$3" "$1" "$4" "$2"
' _ "$work" "$out" "$root/build/tests/ui_screens" "$root/build/bin/sample.txt"
echo "Screenshots in $out"
