#!/usr/bin/env bash
# The style and static checks CI runs, failing on any finding:
#   - clang-format --dry-run --Werror on every C++ file in the tree;
#   - clang-tidy with the checks stated in .clang-tidy on the project's
#     sources (engine/, lexicon/, storage/, app/, ui/, cli/, lib/), warnings
#     as errors, over the compile commands of build/ (tools/build.sh writes
#     them).
#   tools/lint.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cd "$root"

echo "== clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== clang-tidy"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: run tools/build.sh first" >&2
  exit 1
fi
# The compile commands are GCC's; clang-tidy's own clang does not know all
# of GCC's warning options.
run-clang-tidy -quiet -p "$build" -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
  "^$root/(engine|lexicon|storage|app|ui|cli|lib)/[^/]+\\.cpp\$" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'error:|warning:' "$build/clang-tidy.log" | sort -u | head -n 100
  echo "clang-tidy: findings above (whole log: $build/clang-tidy.log)"
  exit 1
}
echo "clang-tidy: $(git ls-files 'engine/*.cpp' 'lexicon/*.cpp' 'storage/*.cpp' 'app/*.cpp' 'ui/*.cpp' 'cli/*.cpp' 'lib/*.cpp' | wc -l) files clean"
