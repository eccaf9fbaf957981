#!/usr/bin/env bash
# Installs a stand-in build (tests/install/fixture) and this build with
# cmake --install and checks what a user gets:
#   install_test.sh <source dir> <build dir> <cmake> <generator> <c++ compiler>
set -uo pipefail
src="$1" build="$2" cmake="$3" generator="$4" cxx="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what="$1"; shift; "$@" || fail "$what"; }

# The FileVersion text of the record embedded in a program file.
file_version() {
  local dump="$work/record.bin"
  rm -f "$dump"
  objcopy --dump-section ".zerkalon.version=$dump" "$1" "$work/objcopy.out" 2>/dev/null || return 1
  # The string table entry: key "FileVersion", zero, padding, then the text.
  grep -aoE 'FileVersion[^0-9A-Za-z]*[0-9.]+' "$dump" | head -n1 | tr -d '\0' | sed 's/^FileVersion//'
}

desktop_exec() { sed -n 's/^Exec=//p' "$1"; }

# ---- A stand-in build: both programs, the default files -------------------
fixture="$work/fixture-build"
"$cmake" -S "$src/tests/install/fixture" -B "$fixture" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Release -DZERKALON_SOURCE_DIR="$src" >"$work/configure.log" 2>&1 \
  || { cat "$work/configure.log"; echo "FAIL: the stand-in build does not configure"; exit 1; }
"$cmake" --build "$fixture" -j2 >"$work/build.log" 2>&1 \
  || { cat "$work/build.log"; echo "FAIL: the stand-in build does not build"; exit 1; }

# For one user: a prefix in the home folder (here with a blank in it).
prefix="$work/home dir/.local"
"$cmake" --install "$fixture" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "install into $prefix"; }
appdir="$prefix/lib/zerkalon"
for p in zerkalon zerkalon-cli; do
  check "$p in the program folder" test -x "$appdir/$p"
  check "bin/$p is a relative link" test "$(readlink "$prefix/bin/$p")" = "../lib/zerkalon/$p"
done
check "default.zkp beside the programs" cmp -s "$appdir/default.zkp" "$fixture/bin/default.zkp"
check "default.zkw beside the programs" cmp -s "$appdir/default.zkw" "$fixture/bin/default.zkw"
check "the program started through its link finds its own folder" \
  test "$("$prefix/bin/zerkalon")" = "$(realpath "$appdir")"
check "the program folder is writable for settings" touch "$appdir/zerkalon.ini"
check "a program folder in the home folder carries no system install mark" test ! -e "$appdir/system-install"
check "the installed program carries version 3.4.5.0" test "$(file_version "$appdir/zerkalon")" = "3.4.5.0"

entry="$prefix/share/applications/zerkalon.desktop"
check "desktop entry" test -f "$entry"
if command -v desktop-file-validate >/dev/null; then
  check "desktop entry is valid: $(desktop-file-validate "$entry" 2>&1)" desktop-file-validate "$entry"
else
  fail "desktop-file-validate is missing (Debian: desktop-file-utils; tools/setup.sh installs it)"
fi
check "desktop entry starts the installed program: $(desktop_exec "$entry")" \
  test "$(desktop_exec "$entry")" = "\"$appdir/zerkalon\" %F"
check "desktop entry names the icon" grep -qx 'Icon=zerkalon' "$entry"
check "icon" cmp -s "$prefix/share/icons/hicolor/scalable/apps/zerkalon.svg" "$src/cmake/zerkalon.svg"
check "48x48 icon" test -s "$prefix/share/icons/hicolor/48x48/apps/zerkalon.png"
for page in zerkalon zerkalon-cli; do
  check "man page of $page, found by man beside bin/" test -s "$prefix/share/man/man1/$page.1.gz"
done
for f in "$prefix/bin/zerkalon" "$prefix/bin/zerkalon-cli" "$entry" "$appdir/zerkalon" "$appdir/default.zkw"; do
  check "install_manifest.txt lists $f (for removal)" grep -qxF "$f" "$fixture/install_manifest.txt"
done

# Installing again over it (an update) keeps the user's settings file.
echo "[Settings]" >"$appdir/zerkalon.ini"
"$cmake" --install "$fixture" --prefix "$prefix" >"$work/install2.log" 2>&1 \
  || { cat "$work/install2.log"; fail "second install over the first"; }
check "settings survive an update" grep -q Settings "$appdir/zerkalon.ini"
check "link after an update" test -x "$prefix/bin/zerkalon"

# Staged for a package: DESTDIR, stripped; the paths inside name the final prefix.
stage="$work/stage"
DESTDIR="$stage" "$cmake" --install "$fixture" --prefix /opt/zk --strip >"$work/install3.log" 2>&1 \
  || { cat "$work/install3.log"; fail "staged install"; }
check "staged program" test -x "$stage/opt/zk/lib/zerkalon/zerkalon"
check "staged link" test "$(readlink "$stage/opt/zk/bin/zerkalon")" = "../lib/zerkalon/zerkalon"
check "staged desktop entry names the final place" \
  test "$(desktop_exec "$stage/opt/zk/share/applications/zerkalon.desktop")" = '"/opt/zk/lib/zerkalon/zerkalon" %F'
check "a stripped program keeps its version record" \
  test "$(file_version "$stage/opt/zk/lib/zerkalon/zerkalon")" = "3.4.5.0"
check "nothing outside DESTDIR" test ! -e /opt/zk
check "a program folder under /opt carries no system install mark" test ! -e "$stage/opt/zk/lib/zerkalon/system-install"

# Under the system prefixes the program folder is marked, so the programs
# never write into it, whoever runs them.
for system_prefix in /usr /usr/local/; do
  sys_stage="$work/stage-system"
  rm -rf "$sys_stage"
  DESTDIR="$sys_stage" "$cmake" --install "$fixture" --prefix "$system_prefix" >"$work/install-system.log" 2>&1 \
    || { cat "$work/install-system.log"; fail "staged install to $system_prefix"; }
  mark="$sys_stage${system_prefix%/}/lib/zerkalon/system-install"
  check "the program folder under $system_prefix is marked as a system install" test -f "$mark"
  check "install_manifest.txt lists the mark under $system_prefix" \
    grep -qxF "$mark" "$fixture/install_manifest.txt"
done

# ---- This build: whatever it has built installs the same way --------------
real="$work/real"
"$cmake" --install "$build" --prefix "$real" >"$work/install4.log" 2>&1 \
  || { cat "$work/install4.log"; fail "install of this build"; }
check "icon of this build" test -f "$real/share/icons/hicolor/scalable/apps/zerkalon.svg"
for p in zerkalon zerkalon-cli; do
  if [ -x "$build/bin/$p" ]; then
    check "$p of this build installed" test -x "$real/lib/zerkalon/$p"
    check "$p of this build linked" test -x "$real/bin/$p"
  fi
done
if [ -x "$build/bin/zerkalon" ]; then
  check "zerkalon of this build carries its version record" test -n "$(file_version "$real/lib/zerkalon/zerkalon")"
  check "desktop entry of this build" test -f "$real/share/applications/zerkalon.desktop"
fi
for f in default.zkp default.zkw; do
  if [ -f "$build/bin/$f" ]; then check "$f of this build" test -f "$real/lib/zerkalon/$f"; fi
done
# The rules from the Unicode confusables: generated by every build, installed
# beside default.zkp, Windows-1251 lines with CR LF (Cyrillic a -> Latin a).
check "unicode.zkp of this build installed" cmp -s "$build/bin/unicode.zkp" "$real/lib/zerkalon/unicode.zkp"
check "unicode.zkp holds the rule for the Cyrillic a" env LC_ALL=C grep -q "$(printf '^\xe0=a\r$')" "$build/bin/unicode.zkp"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install layout: all checks passed"
