#!/usr/bin/env bash
# Peak memory of zerkalon-cli on a large source text.
#   bench/memory_500mb.sh [megabytes] [kind] [zerkalon-cli option...]
# kind: "natural" (default) draws words from a vocabulary of a million
# Cyrillic words with a Zipf law, as a long book or corpus would; "distinct"
# makes almost every word a new one (the worst case for the word list).
# Further arguments go to zerkalon-cli before the text (--partial measures
# the writing of a part file instead of the search run).
# Prints the text size, the peak resident set size and their ratio. Needs
# a Release build (tools/build.sh) and GNU time (package "time").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
megabytes="${1:-500}"
kind="${2:-natural}"
shift $(($# < 2 ? $# : 2))
cli="$root/build/bin/zerkalon-cli"
[ -x "$cli" ] || { echo "build zerkalon-cli first (tools/build.sh)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "install GNU time (apt-get install time)" >&2; exit 1; }

work="$(mktemp -d /tmp/zerkalon-memory-XXXXXX)"
trap 'rm -rf "$work"' EXIT
text="$work/text.txt"

python3 - "$text" "$megabytes" "$kind" <<'PY'
import itertools, random, sys
path, megabytes, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rnd = random.Random(20261215)
# Cyrillic look-alike letters (а е о р с у х к м т н в) and others, Windows-1251.
look = bytes([0xE0, 0xE5, 0xEE, 0xF0, 0xF1, 0xF3, 0xF5, 0xEA, 0xEC, 0xF2, 0xED, 0xE2])
other = bytes(range(0xE0, 0x100))
def word():
    w = bytes(rnd.choices(look if rnd.random() < 0.3 else other, k=rnd.randint(2, 12)))
    return w.capitalize() if rnd.random() < 0.1 else w
seps = [b" "] * 12 + [b", ", b". ", b"\r\n", b" - ", b"; ", b"!\r\n"]
target = megabytes << 20
with open(path, "wb") as out:
    written = 0
    if kind == "natural":
        vocab = [word() for _ in range(1_000_000)]
        cumulative = list(itertools.accumulate(1.0 / (r + 1) for r in range(len(vocab))))
        while written < target:
            words = rnd.choices(vocab, cum_weights=cumulative, k=200_000)
            gaps = rnd.choices(seps, k=200_000)
            chunk = b"".join(w + g for w, g in zip(words, gaps))
            out.write(chunk)
            written += len(chunk)
    else:
        # Every word a new one: a counter in 7 hexadecimal digits, the digits
        # written as Cyrillic letters.
        table = bytes.maketrans(b"0123456789abcdef", bytes(range(0xE0, 0xF0)))
        counter = 0
        while written < target:
            chunk = " ".join(f"{n:07x}" for n in range(counter, counter + 500_000)).encode().translate(table) + b" "
            counter += 500_000
            out.write(chunk)
            written += len(chunk)
    out.truncate(target)
PY

bytes=$(stat -c %s "$text")
/usr/bin/time -v "$cli" --quiet "$@" --output "$work/out.txt" "$text" 2>"$work/time.txt" || { cat "$work/time.txt" >&2; exit 1; }
peak_kb=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$work/time.txt")
elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
words=$(wc -l <"$work/out.txt")
out_bytes=$(stat -c %s "$work/out.txt")
awk -v b="$bytes" -v k="$peak_kb" -v e="$elapsed" -v w="$words" -v o="$out_bytes" -v kind="$kind" 'BEGIN {
    printf "text: %s, %.0f MiB\npeak RSS: %.0f MiB\nratio: %.2f x text size\nwall time: %s\noutput: %d lines, %.0f MiB\n",
           kind, b / 1048576, k / 1024, k * 1024 / b, e, w, o / 1048576 }'
