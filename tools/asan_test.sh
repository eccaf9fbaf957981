#!/usr/bin/env bash
# Builds the plain C++ suites (engine, storage, version record, CLI) with
# AddressSanitizer and UBSan (the "asan" preset, into build-asan) and runs
# them; any memory error, leak or undefined behaviour fails the run.
# Extra arguments go to cmake's configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
# The suites run here; a new plain C++ suite belongs in this list.
suites=(engine_tests storage_tests version_record_tests cli_tests)

cd "$root"
cmake --preset asan "$@" >/dev/null
cmake --build --preset asan --target "${suites[@]}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
failed=()
for suite in "${suites[@]}"; do
  echo "== $suite under ASan/UBSan"
  # The kill-during-save rounds time their kills against a normal-speed
  # program; they run in the plain suite (tools/test.sh), not here.
  "$root/build-asan/tests/$suite" --gtest_brief=1 --gtest_filter='-*SaveFaults.*' || failed+=("$suite")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "ASan/UBSan: failed: ${failed[*]}"
  exit 1
fi
echo "ASan/UBSan: ${#suites[@]} suites passed"
