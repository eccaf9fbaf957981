#!/usr/bin/env bash
# The speed and scale figures of zerkalon-cli, each measured side by side
# with what it is held against, in one run:
#  1. a search run on a large Russian text against `LC_ALL=C wc -w` (one
#     tokenising pass) and the coreutils pipeline (bench/cli_vs_coreutils.sh);
#  2. peak memory on that text and on a 1 GB one (streaming: memory follows
#     the vocabulary), and on a text of almost only distinct words;
#  3. four shards through --partial and --merge against the whole run (the
#     output compared byte for byte);
#  4. --add of a small text into a dictionary of 1.5 M words, and the
#     window's merge of found words into it, against `LC_ALL=C sort -u` of
#     that dictionary.
# Best of N runs (wall clock); the load average is printed with the figures,
# since other work on the machine slows every figure.
#
# Usage: bench/scale_figures.sh [SIZE_MB] [BIG_MB]   (defaults 100 and 1024)
#        bench/scale_figures.sh --distinct   (only the text of distinct words)
# Needs a Release build (tools/build.sh) and GNU time.
set -euo pipefail
only_distinct=0
if [ "${1:-}" = "--distinct" ]; then
  only_distinct=1
  shift
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
cli="$bin/zerkalon-cli"
rules="$bin/default.zkp"
runs="${N:-3}"
size="${1:-100}"
big="${2:-1024}"
[ -x "$cli" ] || { echo "build first: tools/build.sh" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "install GNU time (apt-get install time)" >&2; exit 2; }

work="$(mktemp -d /tmp/zerkalon-scale-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# Best wall time of $runs runs of a command line, in seconds.
best() {
  local b=1e9 t
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$work/time" -f '%e' bash -c "$1" >/dev/null 2>&1
    t=$(tail -n 1 "$work/time")
    b=$(echo "$t $b" | awk '{print ($1 < $2) ? $1 : $2}')
  done
  echo "$b"
}
# Peak resident set size of a command line, in MB.
peak() {
  /usr/bin/time -o "$work/time" -f '%M' bash -c "$1" >/dev/null 2>&1
  tail -n 1 "$work/time" | awk '{printf "%.0f", $1 / 1024}'
}
ratio() { echo "$1 $2" | awk '{printf "%.2f", $1 / $2}'; }

# Peak memory on a text of almost only distinct words against its size.
distinct_figure() {
  local distinct="$work/distinct.txt"
  # Eight-letter words, every one a new one (digits made Cyrillic letters).
  seq -w 10000000 19000000 | tr '0-9' '\340-\351' > "$distinct"
  d_mb=$(stat -c %s "$distinct" | awk '{printf "%.0f", $1 / 1048576}')
  m_distinct=$(peak "'$cli' --quiet --rules '$rules' '$distinct'")
  rm -f "$distinct"
}
if [ "$only_distinct" = 1 ]; then
  echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  distinct_figure
  echo "memory         $d_mb MB of distinct words: ${m_distinct} MB peak = $(ratio "$m_distinct" "$d_mb")x the text (goal <= 3x)"
  exit 0
fi

text="$work/text.txt"
"$root/build/bench/make_russian_text" "$size" "$text"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "text:    $size MB of Russian prose (bench/make_russian_text), Windows-1251"

# 1. Speed.
t_cli=$(best "'$cli' --quiet --rules '$rules' '$text'")
t_wc=$(best "wc -w '$text'")
keys="$(cut -d= -f1 "$rules" | tr -d '\r\n')"
values="$(cut -d= -f2 "$rules" | tr -d '\r\n')"
t_pipe=$(best "tr ' \t.,!?:;\"()[]{}*\\\\/\r-' '\n' < '$text' | sort -f -u | awk 'length(\$0) >= 3' \
  | grep -a -x '[$keys]*' | sed 'y/$keys/$values/'")
echo
echo "run            zerkalon-cli ${t_cli} s | wc -w ${t_wc} s | coreutils pipeline ${t_pipe} s"
echo "               cli / wc -w = $(ratio "$t_cli" "$t_wc")x (goal <= 1.2x); pipeline / cli = $(ratio "$t_pipe" "$t_cli")x (goal >= 8x)"

# 2. Memory.
m_text=$(peak "'$cli' --quiet --rules '$rules' '$text'")
bigtext="$work/big.txt"
"$root/build/bench/make_russian_text" "$big" "$bigtext"
m_big=$(peak "'$cli' --quiet --rules '$rules' '$bigtext'")
rm -f "$bigtext"
distinct_figure
echo
echo "memory         $size MB text: ${m_text} MB peak | $big MB text: ${m_big} MB peak (goal <= 300 MB)"
echo "               $d_mb MB of distinct words: ${m_distinct} MB peak = $(ratio "$m_distinct" "$d_mb")x the text (goal <= 3x)"

# 3. Shards.
split -n l/4 -d "$text" "$work/shard-"
"$cli" --quiet --rules "$rules" "$text" > "$work/whole.out"
t_parts=$(best "for s in '$work'/shard-0?; do '$cli' --partial \"\$s\" > \"\$s.part\"; done")
t_merge=$(best "'$cli' --quiet --rules '$rules' --merge '$work'/shard-0?.part")
"$cli" --quiet --rules "$rules" --merge "$work"/shard-0?.part > "$work/merged.out"
"$cli" --quiet --rules "$rules" "$work"/shard-0? > "$work/several.out"
same_merge=$(cmp -s "$work/whole.out" "$work/merged.out" && echo identical || echo DIFFERENT)
same_several=$(cmp -s "$work/whole.out" "$work/several.out" && echo identical || echo DIFFERENT)
echo
echo "shards         4 x --partial ${t_parts} s (one after another here) | --merge ${t_merge} s | whole run ${t_cli} s"
echo "               --merge output vs whole run: $same_merge; four texts named at once vs whole: $same_several"

# 4. A big dictionary.
dict="$work/dict.zkw"
python3 - "$dict" <<'PY'
import random, sys
rnd = random.Random(3)
letters = bytes(range(0xE0, 0x100))
words = set()
while len(words) < 1500000:
    words.add(bytes(rnd.choices(letters, k=rnd.randint(4, 12))))
# As the program saves a dictionary: in its order (Cyrillic letters sort
# as their bytes here, ё aside, which the words lack).
open(sys.argv[1], "wb").write(b"".join(w + b"\r\n" for w in sorted(words)))
PY
printf '\xea\xee\xf2 \xf2\xee\xea \xf1\xee\xea\r\n' > "$work/small.txt"
t_add=$(best "cp '$dict' '$work/d.zkw' && '$cli' --quiet --rules '$rules' --dict '$work/d.zkw' --add '$work/small.txt'")
t_copy=$(best "cp '$dict' '$work/d.zkw'")
t_sort=$(best "sort -u '$dict'")
t_add_only=$(echo "$t_add $t_copy" | awk '{printf "%.2f", $1 - $2}')
echo
echo "--add          into 1.5 M words: ${t_add_only} s | LC_ALL=C sort -u of the dictionary: ${t_sort} s"
echo "               --add / sort -u = $(ratio "$t_add_only" "$t_sort")x (goal <= 1x)"
# The window's merge of found words into the same dictionary, from the
# button press to the dictionary page showing the result.
merge_bench="$root/build/bench/window_merge_bench"
if [ -x "$merge_bench" ]; then
  printf 'kot\r\ntok\r\nsok\r\n' > "$work/found.txt"
  t_window=1e9
  for _ in $(seq "$runs"); do
    t=$("$merge_bench" "$dict" "$work/found.txt" 2>/dev/null | awk '{print $1}')
    t_window=$(echo "$t $t_window" | awk '{print ($1 < $2) ? $1 : $2}')
  done
  echo "window merge   into 1.5 M words: ${t_window} s | LC_ALL=C sort -u of the dictionary: ${t_sort} s"
  echo "               merge / sort -u = $(ratio "$t_window" "$t_sort")x (goal <= 1x)"
fi
