"""Zerkalon: Russian words written with Latin look-alike letters.

Finds Russian words written only with Cyrillic letters that look like Latin
ones and rewrites them into their Latin look-alikes (``mirror``), back
(``restore``), and lists them (``detect``), exactly as ``zerkalon-cli`` does.

Texts are ``str``, or ``bytes`` in Windows-1251 unless ``encoding=`` names
another (``"utf-8"``, ``"koi8-r"``, ...); results come back in the same kind.
A path (``pathlib.Path``) names a file, read as ``zerkalon-cli`` reads one
(its encoding told from its bytes unless named): results come back as bytes
in that encoding, and a large file is read faster than ``open().read()``.
``rules=None`` means the rules Zerkalon ships (``default.zkp``);
``dictionary=None`` an empty dictionary. A broken rule raises ``RuleError``
(a ``ValueError`` naming the rule's line), an unreadable file ``OSError``.

>>> import zerkalon
>>> zerkalon.restore("Hет")
'Нет'
>>> zerkalon.find_words("Мама мыла раму")
['MaMa', 'paMy']
"""

import os as _os

from . import _zerkalon
from ._zerkalon import Dictionary, RuleError, Rules

__all__ = [
    "Dictionary", "RuleError", "Rules", "detect", "detect_encoding", "detect_lines", "find_words", "merge",
    "mirror", "mirror_lines", "partial", "restore", "restore_lines",
]
__version__ = _zerkalon.__version__

_zerkalon._set_default_rules(Rules.from_file(_os.path.join(_os.path.dirname(__file__), "default.zkp")))


def find_words(text_or_texts, *, rules=None, dictionary=None, min_length=3, upper_case=False, uniq_only=False,
               lower_case=False, lat_also=False, encoding=None):
    """The words a search run over the text (or the texts, joined by line breaks) finds.

    Exactly the words ``zerkalon-cli`` prints, in its order.

    >>> find_words("Мама мыла раму")
    ['MaMa', 'paMy']
    >>> find_words(["Мама", "мама"], upper_case=True)
    ['MaMa']
    """
    return _zerkalon.find_words(text_or_texts, rules=rules, dictionary=dictionary, min_length=min_length,
                                upper_case=upper_case, uniq_only=uniq_only, lower_case=lower_case,
                                lat_also=lat_also, encoding=encoding)


def mirror(text, *, rules=None, dictionary=None, min_length=3, lat_also=False, known_only=False, encoding=None):
    """The text with each word the rules can write in Latin look-alikes so written (``--mirror``).

    >>> mirror("Мама пришла")
    'MaMa пришла'
    """
    return _zerkalon.mirror(text, rules=rules, dictionary=dictionary, min_length=min_length, lat_also=lat_also,
                            known_only=known_only, encoding=encoding)


def restore(text, *, rules=None, dictionary=None, encoding=None, lexicon=""):
    """The text with each look-alike word written back in Cyrillic (``--restore``).

    Letter case follows the word; ``lexicon`` is ``zerkalon-cli --lexicon``:
    "" for the installed hunspell ru_RU and en_US, "none", or a Russian
    dictionary's path.

    >>> restore("Hет, пaпa")
    'Нет, папа'
    """
    return _zerkalon.restore(text, rules=rules, dictionary=dictionary, encoding=encoding, lexicon=lexicon)


def detect(text, *, rules=None, dictionary=None, encoding=None, lexicon=""):
    """The look-alikes ``--detect`` finds: ``(line, column, word, fixed)``, from 1. A word ``restore``
    would change, or Cyrillic letters hiding in a Latin word (``сontain``, fixed to Latin).

    >>> detect("да\\nHет")
    [(2, 1, 'Hет', 'Нет')]
    """
    return _zerkalon.detect(text, rules=rules, dictionary=dictionary, encoding=encoding, lexicon=lexicon)


def partial(texts, *, lower_case=False, encoding=None):
    """The part file (bytes) of the texts: what they add to one search run (``--partial``).

    >>> parts = [partial("Мама"), partial("раму")]
    >>> merge(parts) == find_words(["Мама", "раму"])
    True
    """
    return _zerkalon.partial(texts, lower_case=lower_case, encoding=encoding)


def merge(parts, *, rules=None, dictionary=None, min_length=3, upper_case=False, uniq_only=False, lower_case=False,
          lat_also=False):
    """The words of one search run over the parts' texts in the order given (``--merge``).

    >>> merge([partial("Мама"), partial("мама раму")])
    ['MaMa', 'paMy']
    """
    return _zerkalon.merge(parts, rules=rules, dictionary=dictionary, min_length=min_length, upper_case=upper_case,
                           uniq_only=uniq_only, lower_case=lower_case, lat_also=lat_also)


def detect_encoding(data, *, start=False):
    """The encoding of the bytes as ``zerkalon-cli`` tells it: "UTF-8", "Windows-1251", "KOI8-R", ...

    With ``start=True`` the bytes are the beginning of a longer text.

    >>> detect_encoding("Привет".encode("koi8-r") * 20)
    'KOI8-R'
    """
    return _zerkalon.detect_encoding(data, start=start)


def _lines(command, lines, rules, dictionary, min_length, lat_also, known_only, encoding, lexicon=""):
    stream = _zerkalon._LineFilter(command, rules, dictionary, min_length, lat_also, known_only, encoding, lexicon)
    for line in lines:
        end = "\n" if isinstance(line, str) else b"\n"
        whole = line.endswith(end)
        if command == "detect":
            yield from stream.feed_detect(line if whole else line + end)
        else:
            out = stream.feed(line if whole else line + end)
            yield out if whole else out[:-1]


def restore_lines(lines, *, rules=None, dictionary=None, encoding=None, lexicon=""):
    """``restore`` over an iterable of lines, one result per line as each comes (``--line-buffered``).

    A line may keep or lack its line end; the result does the same.

    >>> list(restore_lines(["Hет\\n", "пaпa"]))
    ['Нет\\n', 'папа']
    """
    return _lines("restore", lines, rules, dictionary, 3, False, False, encoding, lexicon)


def mirror_lines(lines, *, rules=None, dictionary=None, min_length=3, lat_also=False, known_only=False,
                 encoding=None):
    """``mirror`` over an iterable of lines, one result per line as each comes.

    >>> list(mirror_lines(["Мама\\n"]))
    ['MaMa\\n']
    """
    return _lines("mirror", lines, rules, dictionary, min_length, lat_also, known_only, encoding)


def detect_lines(lines, *, rules=None, dictionary=None, encoding=None, lexicon=""):
    """``detect`` over an iterable of lines: each look-alike as its line comes, lines counted on.

    >>> list(detect_lines(["да\\n", "Hет\\n"]))
    [(2, 1, 'Hет', 'Нет')]
    """
    return _lines("detect", lines, rules, dictionary, 3, False, False, encoding, lexicon)
