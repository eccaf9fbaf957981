"""zerkalon.dask on a local cluster of two worker processes."""

import dask.bag
import pytest
from distributed import Client, LocalCluster

import zerkalon
import zerkalon.dask
from conftest import RULES, generated_text, prose_text, run_cli, same


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as c:
        yield c


@pytest.fixture()
def texts(tmp_path):
    """Several texts: UTF-8 with a byte-order mark (lines starting with one
    inside too), more of it, and one without a line end at its end."""
    first = "\ufeff" + generated_text(30000) + "\n\ufeffHет\n"
    paths = [tmp_path / "a.txt", tmp_path / "b.txt", tmp_path / "c.txt"]
    paths[0].write_bytes(first.encode("utf-8"))
    paths[1].write_bytes(prose_text().encode("utf-8"))
    paths[2].write_bytes(generated_text(500, seed=7).rstrip("\r\n").encode("utf-8"))
    return [str(p) for p in paths]


@pytest.mark.parametrize("options, cli_options", [
    ({}, []),
    ({"uniq_only": True, "upper_case": True, "lower_case": True, "min_length": 4},
     ["--uniq-only", "--upper-case", "--lower-case", "--min-length", "4"]),
])
def test_find_words_gives_exactly_the_programs_output(client, texts, tmp_path, options, cli_options):
    dict_path = tmp_path / "dict.zkw"
    dict_path.write_bytes("мама\r\nВера\r\n".encode("cp1251"))
    expected = run_cli("--rules", RULES, "--dict", str(dict_path), *cli_options, *texts)
    words = zerkalon.dask.find_words(texts, client, rules=zerkalon.Rules.from_file(RULES),
                                     dictionary=zerkalon.Dictionary.from_file(dict_path), shard_bytes=20000,
                                     **options)
    assert len(words) > 100
    # The program writes the words in the first text's encoding, here UTF-8 with a byte-order mark.
    assert expected.startswith(b"\xef\xbb\xbf")
    assert same("".join(w + "\n" for w in words), expected.decode("utf-8-sig"))


def test_find_words_in_windows_1251_in_shards(client, tmp_path):
    path = tmp_path / "cp1251.txt"
    path.write_bytes(prose_text().encode("cp1251") * 20)
    expected = run_cli("--rules", RULES, "--dict", "/dev/null", str(path))
    words = zerkalon.dask.find_words([path], client, shard_bytes=3000)
    assert same("".join(w + "\n" for w in words).encode("cp1251"), expected)


def test_a_bag_of_lines_restored_and_detected_as_the_program_does(client, texts):
    path = texts[0]
    with open(path, "rb") as f:
        text = f.read().decode("utf-8-sig")
    # Lines as LF ends them; a CR inside one ends a line too, as for the program.
    lines = [line + "\n" for line in text.split("\n")]
    lines[-1] = lines[-1][:-1]
    bag = dask.bag.from_sequence(lines, npartitions=5)
    expected = run_cli("--restore", "--rules", RULES, "--dict", "/dev/null", path).decode("utf-8-sig")
    assert same("".join(zerkalon.dask.restore(bag).compute()), expected)
    listing = run_cli("--detect", "--rules", RULES, "--dict", "/dev/null", path).decode("utf-8-sig")
    found = zerkalon.dask.detect(bag).compute()
    assert len(found) > 100
    assert same("".join("%d:%d\t%s\t%s\n" % record for record in found), listing)
