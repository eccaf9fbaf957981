#!/usr/bin/env bash
# Builds the plain C++ parts (every library but the windows, zerkalon-cli,
# their suites, and the fuzz targets) with clang under AddressSanitizer and
# UBSan (the "asan" preset, into build-asan) and runs every suite the preset
# selects: all but the Qt ones (there are none in this build) and the cases
# that time kills against a normal-speed program (label "timing", and the
# killed-save rounds). Any memory error, leak or undefined behaviour fails
# the run. fuzz/run.sh runs its targets from the same build.
# Extra arguments go to cmake's configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
cd "$root"
cmake --preset asan "$@" >/dev/null
cmake --build --preset asan
ctest --preset asan
