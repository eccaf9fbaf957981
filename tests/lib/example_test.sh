#!/usr/bin/env bash
# Installs this build into a scratch prefix with cmake --install, builds
# examples/ against that copy twice (find_package and pkg-config) and runs
# both programs.
#   example_test.sh <source dir> <build dir> <cmake> <generator> <c++ compiler> <library dir>
set -uo pipefail
src="$1" build="$2" cmake="$3" generator="$4" cxx="$5" libdir="${6:-lib}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what="$1"; shift; "$@" || fail "$what"; }

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
rules="$prefix/lib/zerkalon/default.zkp"
printf 'Мама мыла раму\nHет, пaпa\n' >"$work/text.txt"
expected='MaMa
PaMy
--
Мама мыла раму
Нет, папа
2:1 Hет -> Нет
2:6 пaпa -> папа'

# find_package(Zerkalon), with nothing of the build tree in sight.
"$cmake" -S "$src/examples" -B "$work/cmake-build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 \
  && "$cmake" --build "$work/cmake-build" >"$work/build.log" 2>&1 \
  || { cat "$work/configure.log" "$work/build.log"; fail "the example builds with find_package"; }
out="$("$work/cmake-build/look_alikes" "$rules" <"$work/text.txt" 2>&1)"
check "the find_package build runs: $out" test "$out" = "$expected"

# pkg-config, found through PKG_CONFIG_PATH alone.
flags="$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs zerkalon)" \
  || fail "pkg-config knows zerkalon"
# shellcheck disable=SC2086
"$cxx" -o "$work/look_alikes-pc" "$src/examples/look_alikes.cpp" $flags >"$work/pc.log" 2>&1 \
  || { cat "$work/pc.log"; fail "the example builds with pkg-config ($flags)"; }
out="$(LD_LIBRARY_PATH="$prefix/$libdir" "$work/look_alikes-pc" "$rules" <"$work/text.txt" 2>&1)"
check "the pkg-config build runs: $out" test "$out" = "$expected"
# The installed copy is the one used, not the build's.
check "the program loads the installed library" \
  grep -q "$prefix/$libdir/libzerkalon.so.1" <(LD_LIBRARY_PATH="$prefix/$libdir" ldd "$work/look_alikes-pc")

# Only the API is exported; the engine stays inside.
exported="$(nm -D --defined-only "$prefix/$libdir/libzerkalon.so.1" | c++filt | grep -E ' [TW] ' | grep -vE ' zerkalon::(Rules|Dictionary|LineFilter|FindWords|Mirror|Restore|Detect|Partial|Merge|EncodingName|EncodingNamed|DetectEncoding|Version|ReadTextFile|ReadFileRange|RestoreWindows1251Into|FindWordsInFiles)\b| std::| (typeinfo|vtable) |_init|_fini' || true)"
check "nothing but the API is exported: $exported" test -z "$exported"
check "the library has its SONAME" grep -q 'SONAME *libzerkalon.so.1' <(objdump -p "$prefix/$libdir/libzerkalon.so.1")

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "example: all checks passed"
