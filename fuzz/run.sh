#!/usr/bin/env bash
# Builds the fuzz targets (clang, in build-asan) and runs each for a given time.
#   fuzz/run.sh [seconds-per-target] [target ...]
# Findings (crash-*, timeout-*, oom-* files) land in fuzz/out/<target>/.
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

status=0
for t in "${targets[@]}"; do
  name="${t%_fuzz}"
  out="$root/fuzz/out/$name"
  work="$out/corpus"
  mkdir -p "$work"
  seeds="$root/fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=""
  echo "== $t for ${seconds}s"
  log="$out/last.log"
  if (cd "$out" && "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$work" $seeds >"$log" 2>&1); then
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
