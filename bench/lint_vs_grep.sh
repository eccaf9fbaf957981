#!/usr/bin/env bash
# zerkalon-cli --detect -r against grep -rc . over the same tree of small
# files: prints both times (best of N runs, wall clock and CPU) side by side
# and their ratio (goal: the linter within 1.5x of grep).
#
# The tree: FILES files (default 10000) of about 10 KB each (about 100 MB),
# half Russian (the benchmarks' generated text, in UTF-8), half English
# (the texts of /usr/share/common-licenses), one file in fifty with a
# look-alike of each direction. Measured once as a plain folder and once
# as a git work tree (the walk then asks git for its files).
#
# Usage: bench/lint_vs_grep.sh [BUILD_DIR]   (default: build)
# N=3 runs each unless N is set; FILES sets the number of files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
cli="$build/bin/zerkalon-cli"
runs="${N:-3}"
files="${FILES:-10000}"
[ -x "$cli" ] && [ -x "$build/bench/make_russian_text" ] || {
  echo "build zerkalon-cli and make_russian_text first" >&2
  exit 2
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
"$build/bench/make_russian_text" 30 "$work/ru.cp1251"
iconv -f cp1251 -t utf-8 "$work/ru.cp1251" >"$work/ru.txt"
cat /usr/share/common-licenses/* >"$work/en.txt"
/usr/bin/python3 - "$work" "$tree" "$files" <<'PY'
import os, sys
work, tree, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
ru = open(os.path.join(work, "ru.txt"), encoding="utf-8").read()
en = open(os.path.join(work, "en.txt"), encoding="utf-8", errors="replace").read()
size = 10 * 1024
for i in range(count):
    folder = os.path.join(tree, "d%02d" % (i % 100), "e%d" % (i % 7))
    os.makedirs(folder, exist_ok=True)
    source = ru if i % 2 == 0 else en
    # Each file a different stretch of its source, in characters.
    start = (i * 7919 * 3) % (len(source) - size)
    text = source[start:start + size // (2 if source is ru else 1)]
    if i % 50 == 0:
        text = "Boт сontain\n" + text
    with open(os.path.join(folder, "f%05d.txt" % i), "w", encoding="utf-8") as f:
        f.write(text)
PY

export LC_ALL=C
# Best of $runs runs of the function $1: "wall cpu" in seconds, cpu being
# user + system time of all its processes (the machine may be shared).
best() {
  local bw=1e9 bc=1e9 t
  for _ in $(seq "$runs"); do
    t=$( { TIMEFORMAT='%R %U %S'; time "$1"; } 2>&1 )
    bw=$(echo "$t $bw" | awk '{print ($1 < $4) ? $1 : $4}')
    bc=$(echo "$t $bc" | awk '{c = $2 + $3; print (c < $4) ? c : $4}')
  done
  echo "$bw $bc"
}
lint() { "$cli" --detect -r --format=gnu --rules "$build/bin/default.zkp" --dict "$build/bin/default.zkw" "$tree" >"$work/lint.out" || [ $? -eq 1 ]; }
scan() { grep -rc . "$tree" >"$work/grep.out"; }

bytes=$(du -sb "$tree" | cut -f1)
printf 'tree:      %d files, %.1f MB\n' "$(find "$tree" -type f | wc -l)" "$(echo "$bytes" | awk '{print $1 / 1048576}')"
printf 'machine:   %s cores, load average %s\n' "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
cat "$tree"/*/*/* >/dev/null  # both read from the page cache
for kind in folder git; do
  if [ "$kind" = git ]; then
    git -C "$tree" init -q
    git -C "$tree" add -A
  fi
  read -r w_lint c_lint <<<"$(best lint)"
  read -r w_grep c_grep <<<"$(best scan)"
  printf '%-7s   zerkalon-cli --detect -r: %.3f s wall, %.3f s cpu (%d findings) | grep -rc .: %.3f s wall, %.3f s cpu | ratio %.2fx wall, %.2fx cpu (goal <= 1.5x)\n' \
    "$kind" "$w_lint" "$c_lint" "$(wc -l <"$work/lint.out")" "$w_grep" "$c_grep" \
    "$(echo "$w_lint $w_grep" | awk '{print $1 / $2}')" "$(echo "$c_lint $c_grep" | awk '{print $1 / $2}')"
done
