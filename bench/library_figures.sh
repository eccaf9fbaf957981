#!/usr/bin/env bash
# The library's figures beside zerkalon-cli's, in one run, on the benchmarks'
# Russian text (bench/make_russian_text, Windows-1251):
#  1. zerkalon.find_words against zerkalon-cli, given the bytes Python read
#     and given the file's path (read by the library, as the CLI reads it);
#  2. zerkalon.restore against zerkalon-cli --restore, the same two ways;
#  3. zerkalon.dask.find_words on a local cluster of two worker processes
#     against zerkalon-cli (the cluster's start-up shown apart), the words
#     compared;
#  4. --restore --line-buffered through standard input against the
#     whole-text --restore through standard input.
# Every figure is the wall clock of the whole process (start-up, reading,
# writing the result to /dev/null), best of N runs; for the Path calls also
# the call alone, the Python interpreter's own start-up and the import
# (about 50 ms, a tenth of the CLI's whole run on 100 MB) apart. The load
# average is printed, since other work on the machine slows every figure.
#
# Usage: bench/library_figures.sh [SIZE_MB]   (default 100)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
cli="$build/bin/zerkalon-cli"
rules="$build/bin/default.zkp"
runs="${N:-3}"
size="${1:-100}"
[ -x "$cli" ] && [ -d "$build/python/zerkalon" ] || { echo "build first: tools/build.sh" >&2; exit 2; }
work="$(mktemp -d /tmp/zerkalon-library-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export PYTHONPATH="$build/python"
py=/usr/bin/python3

# Best of N of what a measure prints for a command: `wall`, the wall clock of
# the whole process; `call_alone`, the seconds of the call alone, each in a
# fresh interpreter (as fresh as the CLI's process, whose memory is new too),
# which the Python script prints on standard error.
best_of() {
  local measure="$1" best_time="" t
  for _ in $(seq "$runs"); do
    t="$("$measure" "$2")"
    if [ -z "$best_time" ] || awk "BEGIN { exit !($t < $best_time) }"; then best_time="$t"; fi
  done
  echo "$best_time"
}
wall() { { /usr/bin/time -f %e bash -c "$1" >/dev/null; } 2>&1 | tail -n1; }
call_alone() { $py -c "$1" 2>&1 >/dev/null | tail -n1; }
best() { best_of wall "$1"; }
best_call() { best_of call_alone "$1"; }
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }

text="$work/text.txt"
"$build/bench/make_russian_text" "$size" "$text"
echo "text: $size MB of Russian prose, Windows-1251; best of $runs; load $(cut -d' ' -f1-3 /proc/loadavg)"

cli_words="$(best "'$cli' --quiet --rules '$rules' --dict /dev/null '$text' >/dev/null")"
py_words="$(best "$py -c 'import sys, zerkalon
words = zerkalon.find_words(open(\"$text\", \"rb\").read(), rules=zerkalon.Rules.from_file(\"$rules\"))
sys.stdout.write(\"\".join(w + \"\\n\" for w in words))' >/dev/null")"
py_words_path="$(best "$py -c 'import pathlib, sys, zerkalon
words = zerkalon.find_words(pathlib.Path(\"$text\"), rules=zerkalon.Rules.from_file(\"$rules\"))
sys.stdout.write(\"\".join(w + \"\\n\" for w in words))' >/dev/null")"
printf '%-44s %8s s   %-28s %8s s   ratio %s\n' "zerkalon.find_words(bytes Python read)" "$py_words" "zerkalon-cli" \
  "$cli_words" "$(ratio "$py_words" "$cli_words")"
printf '%-44s %8s s   %-28s %8s s   ratio %s\n' "zerkalon.find_words(pathlib.Path)" "$py_words_path" "zerkalon-cli" \
  "$cli_words" "$(ratio "$py_words_path" "$cli_words")"
call_words_path="$(best_call "import pathlib, sys, time, zerkalon
rules = zerkalon.Rules.from_file('$rules')
t = time.perf_counter()
words = zerkalon.find_words(pathlib.Path('$text'), rules=rules)
sys.stdout.write(''.join(w + '\\n' for w in words))
print('%.3f' % (time.perf_counter() - t), file=sys.stderr)")"
printf '%-44s %8s s   %-28s %8s s   ratio %s\n' "  the call alone (interpreter start apart)" "$call_words_path" "zerkalon-cli" \
  "$cli_words" "$(ratio "$call_words_path" "$cli_words")"

cli_restore="$(best "'$cli' --restore --rules '$rules' --dict /dev/null '$text' >/dev/null")"
py_restore="$(best "$py -c 'import sys, zerkalon
sys.stdout.buffer.write(zerkalon.restore(open(\"$text\", \"rb\").read(), rules=zerkalon.Rules.from_file(\"$rules\")))' >/dev/null")"
py_restore_path="$(best "$py -c 'import pathlib, sys, zerkalon
sys.stdout.buffer.write(zerkalon.restore(pathlib.Path(\"$text\"), rules=zerkalon.Rules.from_file(\"$rules\")))' >/dev/null")"
printf '%-44s %8s s   %-28s %8s s   ratio %s\n' "zerkalon.restore(bytes Python read)" "$py_restore" \
  "zerkalon-cli --restore" "$cli_restore" "$(ratio "$py_restore" "$cli_restore")"
printf '%-44s %8s s   %-28s %8s s   ratio %s\n' "zerkalon.restore(pathlib.Path)" "$py_restore_path" \
  "zerkalon-cli --restore" "$cli_restore" "$(ratio "$py_restore_path" "$cli_restore")"
call_restore_path="$(best_call "import pathlib, sys, time, zerkalon
rules = zerkalon.Rules.from_file('$rules')
t = time.perf_counter()
sys.stdout.buffer.write(zerkalon.restore(pathlib.Path('$text'), rules=rules))
print('%.3f' % (time.perf_counter() - t), file=sys.stderr)")"
printf '%-44s %8s s   %-28s %8s s   ratio %s\n' "  the call alone (interpreter start apart)" "$call_restore_path" \
  "zerkalon-cli --restore" "$cli_restore" "$(ratio "$call_restore_path" "$cli_restore")"

cat >"$work/dask_run.py" <<PYEOF
import subprocess, sys, time
from distributed import Client, LocalCluster
import zerkalon, zerkalon.dask

if __name__ == "__main__":
    started = time.perf_counter()
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \\
            Client(cluster) as client:
        client.run(lambda: __import__("zerkalon"))
        up = time.perf_counter() - started
        times = []
        for _ in range($runs):
            t = time.perf_counter()
            words = zerkalon.dask.find_words(["$text"], client, rules=zerkalon.Rules.from_file("$rules"))
            times.append(time.perf_counter() - t)
    cli = subprocess.run(["$cli", "--quiet", "--rules", "$rules", "--dict", "/dev/null", "$text"],
                         capture_output=True, check=True).stdout.decode("cp1251").splitlines()
    print("%.2f %.2f %s" % (min(times), up, "same" if cli == words else "DIFFERENT"))
PYEOF
read -r dask_time dask_up same < <($py "$work/dask_run.py" 2>/dev/null)
printf '%-44s %8s s   %-28s %8s s   ratio %s (words: %s; cluster start-up %s s apart)\n' \
  "zerkalon.dask.find_words, 2 local workers" "$dask_time" "zerkalon-cli" "$cli_words" \
  "$(ratio "$dask_time" "$cli_words")" "$same" "$dask_up"

whole="$(best "cat '$text' | '$cli' --restore --rules '$rules' --dict /dev/null - >/dev/null")"
lines="$(best "cat '$text' | '$cli' --restore --line-buffered --rules '$rules' --dict /dev/null - >/dev/null")"
printf '%-44s %8s s   %-28s %8s s   throughput %s of whole-text\n' "--restore --line-buffered, stdin" "$lines" \
  "--restore, stdin" "$whole" "$(ratio "$whole" "$lines")"
