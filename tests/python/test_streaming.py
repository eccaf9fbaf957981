"""zerkalon-cli --line-buffered: each line's result before the input ends."""

import os
import select
import subprocess

import pytest

from conftest import CLI, RULES, generated_text, run_cli, same


def read_line(stream, timeout=20):
    """One line of the pipe, or what came before `timeout` seconds passed."""
    fd = stream.fileno()
    got = b""
    while not got.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            break
        more = os.read(fd, 1)
        if not more:
            break
        got += more
    return got


@pytest.mark.parametrize("command, lines, expected", [
    ("--restore", ["Hет, пaпa\n", "да MaMa\n"], [b"\xd0\x9d\xd0\xb5\xd1\x82, \xd0\xbf\xd0\xb0\xd0\xbf\xd0\xb0\n",
                                                 "да мама\n".encode()]),
    ("--mirror", ["Мама пришла\n", "раму\n"], ["MaMa пришла\n".encode(), "paMy\n".encode()]),
    # Line numbers count on across the lines.
    ("--detect", ["да\n", "ну Hет\n"], [None, "2:4\tHет\tНет\n".encode()]),
])
def test_each_lines_result_comes_while_the_input_is_still_open(tmp_path, command, lines, expected):
    empty = tmp_path / "empty.zkw"
    empty.write_bytes(b"")
    program = subprocess.Popen([CLI, command, "--line-buffered", "--encoding", "utf-8", "--rules", RULES,
                                "--dict", str(empty), "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        for line, result in zip(lines, expected):
            program.stdin.write(line.encode())
            program.stdin.flush()
            if result is not None:
                assert read_line(program.stdout) == result
                assert program.poll() is None  # still reading: the input is open
        program.stdin.close()
        assert program.wait(timeout=20) == 0, program.stderr.read()
    finally:
        program.kill()
        program.wait()


def test_a_stream_gives_the_whole_texts_result(tmp_path):
    text = generated_text(20000).encode("utf-8")
    path = tmp_path / "text.txt"
    path.write_bytes(text)
    for command in ("--restore", "--mirror", "--detect"):
        whole = run_cli(command, "--rules", RULES, "--dict", os.devnull, "--encoding", "utf-8", str(path))
        streamed = run_cli(command, "--line-buffered", "--rules", RULES, "--dict", os.devnull, "-", stdin=text)
        assert same(streamed, whole), command


@pytest.mark.parametrize("args, message", [
    (["--line-buffered", "-"], "--line-buffered goes with --mirror, --restore or --detect"),
    (["--restore", "--line-buffered", "--output", "out.txt", "-"], "writes to standard output"),
])
def test_refused_uses(args, message):
    done = subprocess.run([CLI, "--rules", RULES, *args], input=b"", capture_output=True)
    assert done.returncode == 2 and message in done.stderr.decode()
