"""The Python module as a program calls it, against zerkalon-cli."""

import ast
import doctest
import os
import threading

import pytest

import zerkalon
import zerkalon.dask
from conftest import CLI, RULES, generated_text, prose_text, run_cli, same


def test_restores_with_rules_from_a_file():
    assert zerkalon.restore("Hет", rules=zerkalon.Rules.from_file(RULES)) == "Нет"


def test_finds_the_words_of_one_text_and_of_several():
    assert zerkalon.find_words("Мама мыла раму") == ["MaMa", "paMy"]
    assert zerkalon.find_words(["Мам", "ама"]) == ["aMa", "MaM"]  # joined by a line break
    assert zerkalon.find_words(("мама кот раму",), upper_case=True, uniq_only=True, min_length=4,
                               dictionary=zerkalon.Dictionary.from_words(["MAMA"])) == ["PaMy"]
    # bytes are Windows-1251 unless named; the words come back as str.
    assert zerkalon.find_words("мама".encode("cp1251")) == ["MaMa"]
    assert zerkalon.find_words("мама".encode("koi8-r"), encoding="koi8-r") == ["MaMa"]
    assert zerkalon.find_words("") == []
    # rules=None: the shipped rules.
    assert zerkalon.find_words("Мама", rules=None) == zerkalon.find_words("Мама", rules=zerkalon.Rules.from_file(RULES))


def test_rewrites_in_the_kind_of_text_given():
    assert zerkalon.mirror("Мама 🙂 пришла") == "MaMa 🙂 пришла"
    assert zerkalon.mirror("мама".encode("cp1251")) == b"MaMa"
    assert zerkalon.mirror("мама раму", known_only=True, dictionary=zerkalon.Dictionary.from_words(["mama"])) \
        == "MaMa раму"
    assert zerkalon.restore("Hет, пaпa".encode("utf-8"), encoding="utf-8") == "Нет, папа".encode("utf-8")
    assert zerkalon.detect("да\r\nHет пaпa") == [(2, 1, "Hет", "Нет"), (2, 5, "пaпa", "папа")]
    assert zerkalon.detect("Hет".encode("cp1251")) == [(1, 1, "Hет".encode("cp1251"), "Нет".encode("cp1251"))]


def test_parts_merged_give_the_whole_texts_words():
    text = generated_text(3000)
    cut = text.index("\n", len(text) // 2)
    parts = [zerkalon.partial(text[:cut]), zerkalon.partial([text[cut + 1:]])]
    assert zerkalon.merge(parts, lower_case=True) == zerkalon.find_words(text, lower_case=True)
    with pytest.raises(ValueError, match="--lower-case"):
        zerkalon.merge([zerkalon.partial("мама", lower_case=True)])


def test_errors_are_python_exceptions():
    looping = zerkalon.Rules.from_text("е=e\nс=c\nт=xт\n")
    with pytest.raises(ValueError, match='Правило в строке 3: "т=xт"') as caught:
        zerkalon.find_words("тест", rules=looping)
    assert isinstance(caught.value, zerkalon.RuleError)
    assert (caught.value.line, caught.value.key, caught.value.value) == (3, "т", "xт")
    with pytest.raises(zerkalon.RuleError):
        zerkalon.mirror("тест", rules=looping)
    with pytest.raises(OSError, match="cannot read '/nonexistent.zkp': No such file"):
        zerkalon.Rules.from_file("/nonexistent.zkp")
    with pytest.raises(ValueError, match="--min-length must be a whole number from 3 to 100, not '2'"):
        zerkalon.find_words("мама", min_length=2)
    with pytest.raises(ValueError, match="Правила не загружены"):
        zerkalon.find_words("мама", rules=zerkalon.Rules.from_text(""))
    with pytest.raises(ValueError, match="unknown encoding"):
        zerkalon.restore(b"x", encoding="latin-9")
    with pytest.raises(TypeError):
        zerkalon.find_words(["мама", b"x"])
    with pytest.raises(TypeError):
        zerkalon.restore(42)


def test_rules_and_dictionaries_travel_by_pickle():
    import pickle
    rules = zerkalon.Rules.from_text("а=a\nм=M\n")
    dictionary = zerkalon.Dictionary.from_words(["Мама", "mama"])
    assert pickle.loads(pickle.dumps(rules)).text == "а=a\nм=M\n"
    copy = pickle.loads(pickle.dumps(dictionary))
    assert len(copy) == 2 and "МАМА" in copy and "папа" not in copy


def test_long_calls_let_other_threads_run():
    text = generated_text(150000).encode("utf-8")
    ticks = 0
    done = threading.Event()

    def search():
        for _ in range(2):
            zerkalon.find_words(text, encoding="utf-8")
            zerkalon.restore(text, encoding="utf-8")
        done.set()

    worker = threading.Thread(target=search)
    worker.start()
    while not done.is_set():
        ticks += 1
    worker.join()
    # With the GIL held through the calls this loop would hardly run at all.
    assert ticks > 10000


def test_lines_one_at_a_time_give_the_whole_texts_results():
    text = generated_text(5000)
    lines = text.splitlines(keepends=True)
    assert same("".join(zerkalon.restore_lines(lines)), zerkalon.restore(text))
    assert same("".join(zerkalon.mirror_lines(iter(lines))), zerkalon.mirror(text))
    assert list(zerkalon.detect_lines(lines)) == zerkalon.detect(text)
    # Lines without their ends are lines all the same.
    assert list(zerkalon.restore_lines(["Hет", "пaпa"])) == ["Нет", "папа"]
    assert list(zerkalon.detect_lines(["да", "Hет"])) == [(2, 1, "Hет", "Нет")]
    assert list(zerkalon.restore_lines([b"H\xe5\xf2\n"], encoding="cp1251")) == [b"\xcd\xe5\xf2\n"]


@pytest.mark.parametrize("name", ["generated", "prose"])
@pytest.mark.parametrize("encoding", ["utf-8", "cp1251"])
def test_gives_what_the_program_gives(tmp_path, name, encoding):
    text = generated_text(20000) if name == "generated" else prose_text()
    data = text.encode(encoding, errors="replace" if encoding == "cp1251" else "strict")
    path = tmp_path / "text.txt"
    path.write_bytes(data)
    dict_path = tmp_path / "dict.zkw"
    dict_path.write_bytes("мама\r\nВера\r\nсон\r\n".encode("cp1251"))
    dictionary = zerkalon.Dictionary.from_file(dict_path)
    files = ["--rules", RULES, "--dict", str(dict_path), "--encoding", encoding, str(path)]
    options = dict(dictionary=dictionary, encoding=encoding)

    words = zerkalon.find_words(data, **options)
    assert len(words) > 10
    assert "".join(w + "\n" for w in words).encode(encoding) == run_cli(*files)
    assert "".join(w + "\n" for w in zerkalon.find_words(data, uniq_only=True, upper_case=True, **options)) \
        .encode(encoding) == run_cli("--uniq-only", "--upper-case", *files)
    mirrored = zerkalon.mirror(data, **options)
    assert mirrored != data and same(mirrored, run_cli("--mirror", *files))
    restored = zerkalon.restore(data, **options)
    assert restored != data and same(restored, run_cli("--restore", *files))
    found = zerkalon.detect(data, **options)
    assert len(found) > 10
    listing = b"".join(b"%d:%d\t%s\t%s\n" % record for record in found)
    assert same(listing, run_cli("--detect", *files))
    # A path: the file read as the program reads it, its encoding told.
    assert zerkalon.find_words([path], dictionary=dictionary) == words
    assert zerkalon.restore(path, dictionary=dictionary) == restored
    assert zerkalon.detect(path, dictionary=dictionary) == found
    # str in, str out: the same results.
    if encoding == "utf-8":
        assert zerkalon.restore(text, dictionary=dictionary) == restored.decode("utf-8")
        assert zerkalon.find_words(text, dictionary=dictionary) == words


def test_paths_in_different_encodings_need_one_named(tmp_path):
    utf8, cp1251 = tmp_path / "a.txt", tmp_path / "b.txt"
    utf8.write_text("Мама мыла раму", encoding="utf-8")
    cp1251.write_text("Мама мыла раму", encoding="cp1251")
    # Files alone are each read in their own encoding, as the program reads them.
    assert zerkalon.find_words([utf8, cp1251]) == ["MaMa", "paMy"]
    with pytest.raises(ValueError, match="different encodings"):
        zerkalon.partial([utf8, cp1251])
    assert zerkalon.mirror(utf8) == "MaMa мыла paMy".encode("utf-8")
    with pytest.raises(OSError, match="cannot read"):
        zerkalon.restore(tmp_path / "missing.txt")


def test_detects_encodings_as_the_program_does():
    assert zerkalon.detect_encoding(b"plain") == "Windows-1251"
    assert zerkalon.detect_encoding("мама".encode("utf-8")) == "UTF-8"
    assert zerkalon.detect_encoding(b"\xef\xbb\xbfx") == "UTF-8 BOM"
    assert zerkalon.detect_encoding("Привет, как дела у тебя?".encode("koi8-r") * 20) == "KOI8-R"


def test_the_docstrings_examples_hold():
    for module in (zerkalon, zerkalon.dask):
        result = doctest.testmod(module, optionflags=doctest.ELLIPSIS)
        assert result.failed == 0, module.__name__


def test_the_stubs_name_every_function_and_class():
    stubs = os.path.join(os.path.dirname(zerkalon.__file__), "__init__.pyi")
    with open(stubs, encoding="utf-8") as f:
        tree = ast.parse(f.read())
    named = {node.name for node in tree.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    assert set(zerkalon.__all__) <= named
    assert os.path.exists(os.path.join(os.path.dirname(zerkalon.__file__), "py.typed"))
