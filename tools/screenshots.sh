#!/usr/bin/env bash
# Photographs the program's windows with real data (the shipped rules and
# dictionary, the sample Russian text) on a virtual X display with a window
# manager (openbox), so the look can be checked by eye, three times:
#   light-*  the plain Fusion look,
#   dark-*   a dark desktop colour scheme (qt6ct's "darker"),
#   x2-*     the light look at a doubled scale factor (QT_SCALE_FACTOR=2).
# Each pass shows the three pages, the open dialog, the Файл menu with its
# recent files, the rules grid with its Latin letters marked, the processing
# window after a run, the found words, the merged dictionary, the look-alike
# commands (the Поиск menu, a mirrored text, detected words highlighted) and
# the About window. Pictures go to build/screenshots (or the folder given as the first
# argument); they are not kept in the repository.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/build.sh"

# Only this script needs these: import (ImageMagick), a window manager and
# the colour-scheme tool.
missing=()
for p in imagemagick openbox qt6ct; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
out="$(realpath -m "${1:-$root/build/screenshots}")"
mkdir -p "$out"
rm -f "$out"/*.png

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The desktop's settings live here, never in the user's own config folder.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/qt6ct" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
standard_dialogs=default
style=Fusion
CONF

# A program folder of its own per pass: the shipped files, no settings of
# earlier runs.
program_folder() {
  local dir="$work/$1"
  mkdir -p "$dir"
  cp "$root/build/bin/zerkalon" "$root/build/bin/default.zkp" "$root/build/bin/default.zkw" "$dir/"
  echo "$dir"
}

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_STYLE_OVERRIDE
screens="$root/build/tests/ui_screens"
sample="$root/build/bin/sample.txt"
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '
  set -e
  openbox & wm=$!
  sleep 1
  # The program itself as it starts.
  "$1/zerkalon" & pid=$!
  sleep 2
  import -window root -crop 560x600+0+0 +repage "$2/light-0-program-start.png" && echo "shot $2/light-0-program-start.png"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  ZERKALON_SHOT_PREFIX=light- "$4" "$1" "$5" "$2"
  ZERKALON_SHOT_PREFIX=dark- QT_QPA_PLATFORMTHEME=qt6ct "$4" "$3" "$5" "$2"
  ZERKALON_SHOT_PREFIX=x2- QT_SCALE_FACTOR=2 "$4" "$6" "$5" "$2"
  kill "$wm"
' _ "$(program_folder light)" "$out" "$(program_folder dark)" "$screens" "$sample" "$(program_folder x2)"
echo "Screenshots in $out"
