"""Zerkalon on a Dask cluster: texts larger than one machine holds.

``find_words`` cuts the texts into shards between lines, makes each shard's
part (``zerkalon.partial``) on the workers and merges the parts in text
order on the client: the words are exactly those ``zerkalon-cli`` prints for
the same texts named at once. The workers read the files themselves, so
every worker must see them under the same paths (a shared folder).

    from distributed import Client
    import zerkalon.dask

    client = Client("tcp://scheduler-host:8786")
    words = zerkalon.dask.find_words(["corpus/a.txt", "corpus/b.txt"], client=client, uniq_only=True)

``restore`` and ``detect`` map a Dask bag of lines (``dask.bag.read_text``).
"""

import os

import dask
import dask.bag

from . import _zerkalon

__all__ = ["find_words", "restore", "detect"]

# zerkalon-cli tells the texts' encoding from the first text's first 16 MB.
_DETECTION_BYTES = 16 << 20
_UTF8_MARK = b"\xef\xbb\xbf"


def _next_cut(f, at, size):
    """The first LF at or after `at` not followed by a UTF-8 byte-order mark
    (a shard starting with one would read it as a mark), or None."""
    while at < size:
        f.seek(at)
        block = f.read(1 << 16)
        lf = block.find(b"\n")
        if lf < 0:
            at += len(block)
            continue
        f.seek(at + lf + 1)
        if f.read(3) != _UTF8_MARK:
            return at + lf
        at += lf + 1
    return None


def _shard_ends(path, size, shard_bytes, cuttable):
    """Where the shards of a file end: each interior end is an LF, which the
    shard leaves out (the merge joins the shards with a line break)."""
    ends = []
    if cuttable:
        with open(path, "rb") as f:
            at = shard_bytes
            while (cut := _next_cut(f, at, size)) is not None:
                ends.append(cut)
                at = cut + 1 + shard_bytes
    ends.append(size)
    return ends


def _shards(paths, shard_bytes, cuttable):
    """(path, start, end) for every shard, in text order."""
    shards = []
    for path in paths:
        size = os.path.getsize(path)
        start = 0
        for end in _shard_ends(path, size, shard_bytes, cuttable):
            shards.append((path, start, end))
            start = end + 1
    return shards


def _even_shard_bytes(paths, client):
    """Shards of at most 64 MB, one per worker thread where the texts are smaller."""
    total = sum(os.path.getsize(path) for path in paths)
    threads = sum(client.nthreads().values()) if client is not None else (os.cpu_count() or 1)
    return max(1 << 20, min(64 << 20, -(-total // max(threads, 1))))


def _part(path, start, end, encoding, lower_case):
    return _zerkalon._partial_of_range(path, start, end, lower_case=lower_case, encoding=encoding)


def _texts_encoding(first_path):
    with open(first_path, "rb") as f:
        start = f.read(_DETECTION_BYTES)
    return _zerkalon.detect_encoding(start, start=len(start) >= _DETECTION_BYTES)


def find_words(paths, client=None, *, rules=None, dictionary=None, min_length=3, upper_case=False, uniq_only=False,
               lower_case=False, lat_also=False, encoding=None, shard_bytes=None):
    """The words one search run over the files (joined by line breaks, in the order given) finds.

    The shards' parts are made on ``client``'s workers (or on the default
    client, or Dask's local scheduler when there is none); the options are
    ``zerkalon.find_words``'s. ``encoding=None`` tells the encoding from the
    first file as ``zerkalon-cli`` does. ``shard_bytes=None`` cuts the texts
    into as many shards as the cluster has worker threads (at most 64 MB
    each), so that each worker has an even share.

    >>> from distributed import Client, LocalCluster                      # doctest: +SKIP
    >>> client = Client(LocalCluster(n_workers=2, dashboard_address=None))  # doctest: +SKIP
    >>> zerkalon.dask.find_words(["a.txt", "b.txt"], client)               # doctest: +SKIP
    ['MaMa', 'paMy']
    """
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    paths = [os.fspath(p) for p in paths]
    if not paths:
        raise ValueError("no text given")
    if encoding is None:
        encoding = _texts_encoding(paths[0])
    if shard_bytes is None:
        shard_bytes = _even_shard_bytes(paths, client)
    # UTF-16 has no LF bytes to cut at: its files go whole.
    cuttable = not encoding.replace("-", "").upper().startswith("UTF16")
    tasks = [dask.delayed(_part, pure=True)(path, start, end, encoding, lower_case)
             for path, start, end in _shards(paths, shard_bytes, cuttable)]
    parts = client.gather(client.compute(tasks)) if client is not None else dask.compute(*tasks)
    return _zerkalon.merge(list(parts), rules=rules, dictionary=dictionary, min_length=min_length,
                           upper_case=upper_case, uniq_only=uniq_only, lower_case=lower_case, lat_also=lat_also)


def _whole_lines(lines):
    """Each item a line ending in its line end, and which items lacked one."""
    ends, lacked = [], []
    for line in lines:
        end = "\n" if isinstance(line, str) else b"\n"
        lacked.append(not line.endswith(end))
        ends.append(line if not lacked[-1] else line + end)
    return ends, lacked


def _started_stream(command, rules, dictionary, encoding):
    """A line filter past the start of its stream: a partition's first line
    is text like any other (U+FEFF in it a character, not a byte-order mark)."""
    stream = _zerkalon._LineFilter(command, rules, dictionary, 3, False, False, encoding)
    stream.feed("\n" if encoding is None else b"\n")
    return stream


def _restore_partition(lines, rules, dictionary, encoding):
    stream = _started_stream("restore", rules, dictionary, encoding)
    out = []
    for line, lacked in zip(*_whole_lines(lines)):
        restored = stream.feed(line)
        out.append(restored[:-1] if lacked else restored)
    return out


def restore(bag, *, rules=None, dictionary=None, encoding=None):
    """The bag of lines with every line restored (``zerkalon.restore``), lazily.

    >>> lines = dask.bag.from_sequence(["Hет\\n", "пaпa"], npartitions=2)
    >>> restore(lines).compute()
    ['Нет\\n', 'папа']
    """
    return bag.map_partitions(_restore_partition, rules, dictionary, encoding)


def _count(lines):
    """The lines the items make: each item ends one, and a CR inside one
    (not before an LF) ends one more, as for the program."""
    whole, _ = _whole_lines(lines)
    cr, lf, crlf = ("\r", "\n", "\r\n") if whole and isinstance(whole[0], str) else (b"\r", b"\n", b"\r\n")
    return sum(line.count(lf) + line.count(cr) - line.count(crlf) for line in whole)


def _detect_partition(lines, before, rules, dictionary, encoding):
    stream = _started_stream("detect", rules, dictionary, encoding)
    whole, _ = _whole_lines(lines)
    found = []
    for line in whole:
        found.extend((n - 1 + before, column, word, restored)
                     for n, column, word, restored in stream.feed_detect(line))
    return found


def _offsets(counts):
    offsets, total = [], 0
    for c in counts:
        offsets.append(total)
        total += c
    return offsets


def detect(bag, *, rules=None, dictionary=None, encoding=None):
    """A bag of the look-alikes of the bag's lines, ``(line, column, word, restored)``, lazily.

    Lines count from 1 across the whole bag in its order, as
    ``zerkalon-cli --detect`` counts them over the lines joined.

    >>> lines = dask.bag.from_sequence(["да\\n", "Hет\\n"], npartitions=2)
    >>> detect(lines).compute()
    [(2, 1, 'Hет', 'Нет')]
    """
    partitions = bag.to_delayed()
    counts = [dask.delayed(_count, pure=True)(p) for p in partitions]
    offsets = dask.delayed(_offsets, pure=True, nout=len(partitions))(counts)
    found = [dask.delayed(_detect_partition, pure=True)(p, offsets[i], rules, dictionary, encoding)
             for i, p in enumerate(partitions)]
    return dask.bag.from_delayed(found)
