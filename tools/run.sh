#!/usr/bin/env bash
# Builds the program and opens its window with the shipped default rules and dictionary.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/build.sh"
bin="$root/build/bin"
if [ -x "$bin/zerkalon" ]; then
  exec "$bin/zerkalon"
elif [ -x "$bin/zerkalon-cli" ]; then
  exec "$bin/zerkalon-cli" "$root/data/sample.txt"
else
  echo "The engine is built; no front end yet. Run tools/test.sh to exercise it." >&2
fi
