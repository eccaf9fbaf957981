#!/usr/bin/env bash
# Builds the program and opens its window with the shipped default rules and dictionary.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/build.sh"
exec "$root/build/bin/zerkalon" "$@"
