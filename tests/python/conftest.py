"""Shared helpers of the Python suites: the program, its data and texts."""

import os
import random
import subprocess

import pytest

CLI = os.environ.get("ZERKALON_CLI", "build/bin/zerkalon-cli")
DATA_DIR = os.environ.get("ZERKALON_DATA_DIR", "build/bin")
SAMPLE = os.environ.get("ZERKALON_SAMPLE", "data/sample.txt")
RULES = os.path.join(DATA_DIR, "default.zkp")


def run_cli(*args, stdin=None):
    """zerkalon-cli's standard output (bytes); it must succeed (--detect exits 1 when it found something)."""
    done = subprocess.run([CLI, "--quiet", *args], input=stdin, capture_output=True, check=False)
    succeeded = (0, 1) if "--detect" in args and "--line-buffered" not in args else (0,)
    assert done.returncode in succeeded, done.stderr.decode(errors="replace")
    return done.stdout


def generated_text(words, seed=20261217):
    """Look-alike words in every mix: mapped Cyrillic letters, Latin values,
    other Cyrillic letters, capitals, delimiters, all three line ends, and
    characters Windows-1251 lacks."""
    pieces = list("аеорсухмтнквАЕОРСМНТaeopcyxMHTBKжилпяёЁ")
    gaps = [" ", " ", " ", ", ", ". ", "\n", "\r\n", "\r", "\t", " - ", " (", ") ", " 🙂 ", "«", "»", " €"]
    rnd = random.Random(seed)
    return "".join("".join(rnd.choice(pieces) for _ in range(rnd.randint(1, 8))) + rnd.choice(gaps)
                   for _ in range(words))


def prose_text():
    """Real Russian prose with look-alikes: each line of the sample, then it
    with Latin a, o, e for the Cyrillic ones (str)."""
    with open(SAMPLE, encoding="cp1251", newline="") as f:
        lines = f.read().splitlines(keepends=True)
    mixed = str.maketrans("аоe", "aoe")
    return "".join(line + line.translate(mixed) for line in lines)


@pytest.fixture(scope="session")
def rules_path():
    return RULES


def same(a, b):
    """a == b, saying where they first differ (pytest's own diff of long texts takes minutes)."""
    if a == b:
        return True
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    raise AssertionError("differ at %d (lengths %d, %d): %r vs %r" % (at, len(a), len(b), a[at:at + 40], b[at:at + 40]))
