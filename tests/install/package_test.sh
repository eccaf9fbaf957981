#!/usr/bin/env bash
# Makes the Debian package of this build with `cpack -G DEB`, checks what it
# holds and that lintian finds no error or warning in it, unpacks it into a scratch root
# and runs the programs from there as a user of a system-wide install would:
# their settings and own files go to the user's config folder, the shipped
# files stay as they are.
#   package_test.sh <build dir> <cpack> <library dir, under /usr>
set -uo pipefail
build="$1" cpack="$2" libdir="/usr/${3:-lib}"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what="$1"; shift; "$@" || fail "$what"; }

# lintian is needed by this test alone, so it is installed here.
if ! command -v lintian >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian >/dev/null
  fi
  command -v lintian >/dev/null || { echo "FAIL: lintian is missing (Debian: lintian)"; exit 1; }
fi

(cd "$build" && "$cpack" -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
deb=("$work"/package/zerkalon_*.deb)
[ -f "${deb[0]}" ] || { cat "$work/cpack.log"; echo "FAIL: no .deb made"; exit 1; }
deb="${deb[0]}"
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's#^\./#/#' >"$work/contents"
for f in /usr/bin/zerkalon /usr/bin/zerkalon-cli /usr/lib/zerkalon/zerkalon /usr/lib/zerkalon/zerkalon-cli \
         /usr/lib/zerkalon/default.zkp /usr/lib/zerkalon/default.zkw /usr/lib/zerkalon/unicode.zkp \
         /usr/lib/zerkalon/system-install \
         /usr/share/man/man1/zerkalon.1.gz /usr/share/man/man1/zerkalon-cli.1.gz \
         /usr/share/applications/zerkalon.desktop /usr/share/icons/hicolor/scalable/apps/zerkalon.svg \
         /usr/share/doc/zerkalon/copyright /usr/share/doc/zerkalon/changelog.gz; do
  check "the package holds $f" grep -qxF "$f" "$work/contents"
done
for size in 16 22 24 32 48 64 128 256; do
  check "the package holds the ${size}x${size} icon" \
    grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/zerkalon.png" "$work/contents"
done
check "the package holds AppStream metadata" grep -qE '^/usr/share/metainfo/.+\.metainfo\.xml$' "$work/contents"
# Qt's Russian texts and the windows' fonts come with the package, not by chance.
depends="$(dpkg-deb -f "$deb" Depends)"
for p in qt6-translations-l10n fonts-dejavu-core libqt6widgets6; do
  check "the package depends on $p: $depends" grep -qE "(^|, )$p( |,|$)" <<<"$depends"
done

# Errors and warnings fail; notes are shown. (lintian says that it runs as root.)
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
sed '/running with root privileges/d' "$work/lintian.log"
check "lintian finds no error or warning" test "$lintian_status" -eq 0

root="$work/root"
dpkg -x "$deb" "$root" || fail "dpkg -x"
check "bin/zerkalon-cli links into the program folder" test "$(readlink "$root/usr/bin/zerkalon-cli")" = "../lib/zerkalon/zerkalon-cli"
for size in 16 48 256; do
  check "the ${size}x${size} icon is a ${size}x${size} PNG" \
    test "$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/zerkalon.png" | grep -o '[0-9]* x [0-9]*')" = "$size x $size"
done
entry="$root/usr/share/applications/zerkalon.desktop"
check "menu entry is valid: $(desktop-file-validate "$entry" 2>&1)" desktop-file-validate "$entry"
check "menu entry passes the files to open (%F)" grep -qx 'Exec="/usr/lib/zerkalon/zerkalon" %F' "$entry"
check "menu entry offers to open texts" grep -qx 'MimeType=text/plain;' "$entry"
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
check "AppStream metadata is valid: $(appstreamcli validate --no-net "${metainfo[0]}" 2>&1 | tail -n 3)" \
  appstreamcli validate --no-net "${metainfo[0]}"
for page in zerkalon zerkalon-cli; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  check "man page $page renders without warnings: $warnings" test -z "$warnings"
done
# Every option the program lists is described in its man page.
zcat "$root/usr/share/man/man1/zerkalon-cli.1.gz" >"$work/zerkalon-cli.1"
for option in $("$root/usr/bin/zerkalon-cli" --help | grep -oE '^  --[a-z-]+'); do
  check "the man page describes $option" grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$work/zerkalon-cli.1"
done

# ---- Run from the scratch root as its user would ---------------------------
# The program folder is writable here (and every folder is for root): only
# the system install mark keeps the programs out of it. Afterwards every
# packaged file still matches the package's md5sums, as `dpkg -V` checks.
appdir="$root/usr/lib/zerkalon"
dpkg-deb -e "$deb" "$work/control" || fail "dpkg-deb -e"
cp "$appdir/default.zkp" "$work/shipped.zkp"
cp "$appdir/default.zkw" "$work/shipped.zkw"
ls -A "$appdir" >"$work/appdir.before"
export HOME="$work/home"
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
config="$HOME/.config/zerkalon"
# а=a о=o м=m: two words of look-alike letters and one that is not.
printf '\xEC\xE0\xEC\xE0 \xEC\xEE\xEC \xE4\xEE\xEC\r\n' >"$work/text.txt"
printf '\xE0=a\r\n\xEE=o\r\n\xEC=m\r\n' >"$work/rules.zkp"

"$root/usr/bin/zerkalon-cli" --version >"$work/version" 2>&1 || fail "zerkalon-cli --version: $(cat "$work/version")"
"$root/usr/bin/zerkalon-cli" --quiet --rules "$work/rules.zkp" --add "$work/text.txt" >"$work/words" 2>"$work/err" \
  || fail "zerkalon-cli --add from the scratch root: $(cat "$work/err")"
check "zerkalon-cli found the two words: $(tr '\n' ' ' <"$work/words")" test "$(tr '\n' ' ' <"$work/words")" = "mama mom "
check "the user's config folder was made" test -d "$config"
check "it starts from the shipped rules" cmp -s "$config/default.zkp" "$work/shipped.zkp"
check "the found words went into the user's own dictionary" grep -q '^mama' "$config/default.zkw"
check "the shipped dictionary is unchanged" cmp -s "$appdir/default.zkw" "$work/shipped.zkw"
check "nothing was written into the program folder" \
  test "$(find "$appdir" -newer "$work/shipped.zkw" | wc -l)" -eq 0

# XDG_CONFIG_HOME, when set, is where the folder goes.
XDG_CONFIG_HOME="$work/xdg" "$root/usr/bin/zerkalon-cli" --quiet "$work/text.txt" >/dev/null 2>"$work/err" \
  || fail "zerkalon-cli with XDG_CONFIG_HOME: $(cat "$work/err")"
check "XDG_CONFIG_HOME/zerkalon holds the user's files" test -f "$work/xdg/zerkalon/default.zkw"

# The window, started from the scratch root for another user, makes that
# user's folder from the shipped defaults as it starts.
export HOME="$work/home2"
mkdir -p "$HOME"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/zerkalon" >"$work/window.log" 2>&1 &
window=$!
for _ in $(seq 1 300); do
  [ -f "$HOME/.config/zerkalon/default.zkw" ] && break
  kill -0 "$window" 2>/dev/null || break
  sleep 0.1
done
kill "$window" 2>/dev/null
wait "$window" 2>/dev/null
check "the window made the user's folder with the shipped dictionary: $(cat "$work/window.log")" \
  cmp -s "$HOME/.config/zerkalon/default.zkw" "$work/shipped.zkw"

check "the package's files are as shipped (dpkg -V): $(cd "$root" && md5sum --quiet -c "$work/control/md5sums" 2>&1)" \
  sh -c 'cd "$1" && md5sum --quiet -c "$2"' sh "$root" "$work/control/md5sums"
check "the program folder holds no new file: $(ls -A "$appdir" | diff "$work/appdir.before" - | tr '\n' ' ')" \
  sh -c 'ls -A "$1" | diff -q "$2" - >/dev/null' sh "$appdir" "$work/appdir.before"

# ---- The library's packages, installed together with the programs' -----
version="$(dpkg-deb -f "$deb" Version)"
declare -A holds=(
  [libzerkalon1]="$libdir/libzerkalon.so.1 /usr/share/doc/libzerkalon1/copyright"
  [libzerkalon-dev]="/usr/include/zerkalon/zerkalon.h $libdir/libzerkalon.so $libdir/pkgconfig/zerkalon.pc $libdir/cmake/Zerkalon/ZerkalonConfig.cmake $libdir/cmake/Zerkalon/ZerkalonTargets.cmake"
  [python3-zerkalon]="/usr/lib/python3/dist-packages/zerkalon/__init__.py /usr/lib/python3/dist-packages/zerkalon/__init__.pyi /usr/lib/python3/dist-packages/zerkalon/dask.py /usr/lib/python3/dist-packages/zerkalon/default.zkp"
)
debs=("$deb")
for name in libzerkalon1 libzerkalon-dev python3-zerkalon; do
  file=("$work"/package/"${name}"_*.deb)
  [ -f "${file[0]}" ] || { fail "no package $name made"; continue; }
  debs+=("${file[0]}")
  dpkg-deb -c "${file[0]}" | awk '{ print $6 }' | sed 's#^\./#/#' >"$work/$name.contents"
  for f in ${holds[$name]}; do check "$name holds $f" grep -qxF "$f" "$work/$name.contents"; done
  lintian --fail-on error,warning "${file[0]}" >"$work/lintian-$name.log" 2>&1
  lintian_status=$?
  sed '/running with root privileges/d' "$work/lintian-$name.log"
  check "lintian finds no error or warning in $name" test "$lintian_status" -eq 0
done
check "python3-zerkalon has its extension" grep -qE '^/usr/lib/python3/dist-packages/zerkalon/_zerkalon\..*\.so$' \
  "$work/python3-zerkalon.contents"
for name in libzerkalon-dev python3-zerkalon; do
  depends="$(dpkg-deb -f "$work"/package/"${name}"_*.deb Depends)"
  check "$name depends on libzerkalon1 of its version: $depends" grep -qF "libzerkalon1 (= $version)" <<<"$depends"
done

# All four into one scratch root through dpkg (files of two packages may not
# overlap), their outside dependencies taken as given.
both="$work/together"
mkdir -p "$both/var/lib/dpkg/info" "$both/var/lib/dpkg/updates"
touch "$both/var/lib/dpkg/status" "$both/var/lib/dpkg/available"
dpkg --root="$both" --force-depends --force-not-root --no-triggers --log=/dev/null --unpack "${debs[@]}" \
  >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "the packages install together"; }
restored="$(LD_LIBRARY_PATH="$both$libdir" PYTHONPATH="$both/usr/lib/python3/dist-packages" \
  /usr/bin/python3 -c 'import zerkalon; print(zerkalon.restore("Hет"))' 2>&1)"
check "the installed module restores a word: $restored" test "$restored" = "Нет"
flags="$(PKG_CONFIG_PATH="$both$libdir/pkgconfig" pkg-config --cflags --libs zerkalon)"
printf '#include <zerkalon/zerkalon.h>\n#include <iostream>\nint main() { std::cout << zerkalon::Version(); }\n' >"$work/v.cpp"
# shellcheck disable=SC2086
c++ -o "$work/v" "$work/v.cpp" $flags >"$work/cc.log" 2>&1 || { cat "$work/cc.log"; fail "a program builds against the package"; }
check "it runs against the packaged library" test "$(LD_LIBRARY_PATH="$both$libdir" "$work/v")" = "$version"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package: all checks passed"
