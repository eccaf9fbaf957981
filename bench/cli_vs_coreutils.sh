#!/usr/bin/env bash
# zerkalon-cli against the equivalent coreutils pipeline on one large
# Windows-1251 Russian text: prints both times (best of N runs, wall clock)
# and the ratio.
#
# Usage: bench/cli_vs_coreutils.sh [SIZE_MB | TEXT_FILE]   (default 100 MB)
# Needs a build (tools/build.sh). N=3 runs each unless N is set.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
cli="$bin/zerkalon-cli"
rules="$bin/default.zkp"
runs="${N:-3}"
[ -x "$cli" ] || { echo "build first: tools/build.sh" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
arg="${1:-100}"
if [ -f "$arg" ]; then
  text="$arg"
else
  text="$work/text.txt"
  "$root/build/bench/make_russian_text" "$arg" "$text"
fi

export LC_ALL=C
# The pipeline's letters and replacements come from the same rules file
# (every default rule maps one letter to one letter).
keys="$(cut -d= -f1 "$rules" | tr -d '\r\n')"
values="$(cut -d= -f2 "$rules" | tr -d '\r\n')"
delims=' \t.,!?:;"()[]{}*\\/\r-'

pipeline() {
  tr "$delims" '\n' < "$text" | sort -f -u | awk 'length($0) >= 3' \
    | grep -a -x "[$keys]*" | sed "y/$keys/$values/" > "$work/coreutils.out"
}
zerkalon() { "$cli" --quiet --rules "$rules" "$text" > "$work/zerkalon.out"; }

# Best of $runs runs of the function $1: "wall cpu" in seconds, cpu being
# user + system time of all its processes (the machine may be shared).
best() {
  local bw=1e9 bc=1e9 t
  for _ in $(seq "$runs"); do
    t=$( { TIMEFORMAT='%R %U %S'; time "$1"; } 2>&1 )
    bw=$(echo "$t $bw" | awk '{print ($1 < $4) ? $1 : $4}')
    bc=$(echo "$t $bc" | awk '{c = $2 + $3; print (c < $4) ? c : $4}')
  done
  echo "$bw $bc"
}

bytes=$(stat -c %s "$text")
read -r w_cli c_cli <<< "$(best zerkalon)"
read -r w_core c_core <<< "$(best pipeline)"
printf 'text:       %s (%d bytes, %.1f MB)\n' "$text" "$bytes" "$(echo "$bytes" | awk '{print $1 / 1048576}')"
printf 'machine:    %s cores, load average %s\n' "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'zerkalon:   %.3f s wall, %.3f s cpu  (%d words)\n' "$w_cli" "$c_cli" "$(wc -l < "$work/zerkalon.out")"
printf 'coreutils:  %.3f s wall, %.3f s cpu  (%d words; sort -f folds ASCII only)\n' "$w_core" "$c_core" \
  "$(wc -l < "$work/coreutils.out")"
printf 'ratio:      coreutils / zerkalon = %.1fx wall, %.1fx cpu\n' \
  "$(echo "$w_core $w_cli" | awk '{print $1 / $2}')" "$(echo "$c_core $c_cli" | awk '{print $1 / $2}')"
