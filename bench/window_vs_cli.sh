#!/usr/bin/env bash
# A search run in the processing window against zerkalon-cli on the same
# Windows-1251 text: prints both wall times and the window's break-down.
#
# Usage: bench/window_vs_cli.sh TEXT_FILE|SIZE_MB [RULES]
# Needs a build with the benchmarks (tools/build.sh); SIZE_MB needs
# build/bench/make_russian_text, the CLI figure build/bin/zerkalon-cli.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
rules="${2:-$build/bin/default.zkp}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -f "$1" ]; then
  text="$1"
else
  text="$work/text.txt"
  "$build/bench/make_russian_text" "$1" "$text"
fi
[ -f "$rules" ] || { echo "no rules file: $rules" >&2; exit 2; }

if [ -x "$build/bin/zerkalon-cli" ]; then
  start=$(date +%s.%N)
  "$build/bin/zerkalon-cli" --quiet --rules "$rules" "$text" > "$work/cli.out"
  end=$(date +%s.%N)
  printf 'zerkalon-cli: %.2f s, %d words\n' "$(echo "$end - $start" | bc)" "$(wc -l < "$work/cli.out")"
else
  echo "zerkalon-cli: not built"
fi
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bench/progress_dialog_bench" "$text" "$rules" 2>/dev/null
