#!/usr/bin/env bash
# Builds the fuzz targets (clang, in build-asan) and runs each for a given
# time, as many at once as there are cores (ZERKALON_FUZZ_JOBS to choose).
#   fuzz/run.sh [seconds-per-target] [target ...]
# Findings (crash-*, timeout-*, oom-* files) land in fuzz/out/<target>/.
# ZERKALON_FUZZ_SEED fixes libFuzzer's random seed, so that a short run
# repeats the start of a longer one with the same seed (CI's run is then
# one that was already run longer); without it every run explores anew.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
shift || true

# The fuzz targets live in the sanitizer build (the "asan" preset, clang),
# which tools/asan_test.sh also runs the suites from: built once for both.
"$root/tools/setup.sh"
build="$root/build-asan"
(cd "$root" && cmake --preset asan >/dev/null && cmake --build --preset asan >/dev/null)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$f")"); done
fi

# One target runs on one core: as many at once as there are cores, each
# for the full time, then each one's outcome in the order given.
run_target() {
  local t="$1" name="${1%_fuzz}"
  local out="$root/fuzz/out/$name"
  local work="$out/corpus" seeds="$root/fuzz/corpus/$name"
  mkdir -p "$work"
  [ -d "$seeds" ] || seeds=""
  # shellcheck disable=SC2086
  local rc=0 seed=""
  [ -n "${ZERKALON_FUZZ_SEED:-}" ] && seed="-seed=$ZERKALON_FUZZ_SEED"
  (cd "$out" && "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 $seed \
      -print_final_stats=1 "$work" $seeds >"$out/last.log" 2>&1) || rc=$?
  echo "$rc" > "$out/last.status"
}
jobs="${ZERKALON_FUZZ_JOBS:-$(nproc)}"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$t" &
done
wait

status=0
for t in "${targets[@]}"; do
  name="${t%_fuzz}"
  out="$root/fuzz/out/$name"
  log="$out/last.log"
  echo "== $t for ${seconds}s"
  if [ "$(cat "$out/last.status")" = 0 ]; then
    grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb))' "$log" || true
  else
    tail -n 60 "$log"
    status=1
  fi
  if ls "$out"/crash-* "$out"/timeout-* "$out"/oom-* >/dev/null 2>&1; then
    echo "!! $t left findings in $out"
    status=1
  fi
done
exit $status
