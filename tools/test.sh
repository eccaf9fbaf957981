#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Extra arguments go to
# cmake's configure step (CI passes -DCMAKE_COMPILE_WARNING_AS_ERROR=ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/build.sh" "$@"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)"
