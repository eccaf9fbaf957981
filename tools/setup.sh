#!/usr/bin/env bash
# Installs the system packages the build, the program and its tests need.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqscintilla2-qt6-dev libicu-dev qt6-translations-l10n
  fonts-dejavu-core xvfb xauth
  binutils desktop-file-utils librsvg2-bin dpkg-dev
  libhunspell-dev hunspell-ru hunspell-en-us hunspell-tools
  fortunes-ru manpages-ru groff-base
  pybind11-dev python3-dev python3-pytest python3-distributed
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
