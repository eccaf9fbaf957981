#!/usr/bin/env bash
# Fails when a layer reaches above itself:
#   - zerkalon-cli links a library built from ui/ (read from the build's
#     own link line for it);
#   - engine/ includes a project header outside engine/;
#   - storage/ includes one from engine/, lexicon/ or a higher layer;
#   - lexicon/ includes one from outside engine/, storage/ and itself;
#   - app/ includes one from ui/, cli/ or lib/;
#   - the public headers (include/) or the Python module (python/) include
#     anything of the project but the public headers.
#   tools/check_layers.sh <source dir> <build dir>     (ctest runs it)
set -uo pipefail
src="${1:?source dir}" build="${2:?build dir}"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The project includes of one folder that name one of the given folders.
includes_of() {
  local folder="$1" pattern="$2"
  grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)/" \
    --include='*.h' --include='*.cpp' "$src/$folder" | sed "s|^$src/||"
}

check_includes() {
  local folder="$1" forbidden="$2" why="$3" hits
  hits="$(includes_of "$folder" "$forbidden")"
  [ -z "$hits" ] || fail "$why:"$'\n'"$hits"
}

# A project include is any quoted include naming one of the layer folders;
# engine/ may name only itself.
check_includes engine 'storage|lexicon|app|ui|cli|lib|python|tests|bench|fuzz' "engine/ includes a header outside engine/"
check_includes storage 'engine|lexicon|app|ui|cli|lib' "storage/ includes a header of engine/ or a higher layer"
check_includes lexicon 'app|ui|cli|lib' "lexicon/ includes a header beyond engine/ and storage/"
check_includes app 'ui|cli|lib' "app/ includes a header of ui/, cli/ or lib/"
check_includes include 'engine|lexicon|storage|app|ui|cli|lib' "a public header includes an internal one"
check_includes python 'engine|lexicon|storage|app|ui|cli|lib' "the Python module includes an internal header"
check_includes lib 'ui' "the public library includes a header of ui/"

# The link line of zerkalon-cli as the build runs it: no archive, object or
# library from ui/, nor Qt.
if [ ! -f "$build/build.ninja" ]; then
  fail "no $build/build.ninja: the link check reads a Ninja build"
else
  link="$(ninja -C "$build" -t commands zerkalon-cli 2>/dev/null | tail -n 1)"
  case "$link" in
    *" -o bin/zerkalon-cli "*) ;;
    *) fail "no link line for zerkalon-cli in $build: $link" ;;
  esac
  ui_parts="$(tr ' ' '\n' <<<"$link" | grep -E '(^|/)ui/|Qt6|qscintilla' || true)"
  [ -z "$ui_parts" ] || fail "zerkalon-cli links parts of the window:"$'\n'"$ui_parts"
fi

if [ "$failures" -ne 0 ]; then
  echo "layers: $failures rule(s) broken"
  exit 1
fi
echo "layers: zerkalon-cli links nothing from ui/; no folder includes a header above it"
