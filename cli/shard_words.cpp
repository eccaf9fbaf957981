/*
 * Turns collected words into part-file bytes and back. Writing sends a head with the text's
 * length, flags and word count, then the words in pieces; reading refills a word collection from
 * such bytes and accepts it only if its count matches the head's.
 */
#include "cli/shard_words.h"

#include "storage/shard_file.h"

namespace zerkalon {

void WriteShard(CollectedWords&& words, bool lowerCase, Encoding encoding,
                const std::function<bool(std::string_view)>& write) {
    // The head states the word count ahead of the first word, so the arena is taken before
    // anything is written.
    const WordArena arena = words.words.TakeArena();
    std::string piece = ShardFileHead({.length = words.length,
                                       .endedAtNul = words.endedAtNul,
                                       .breakAddsEmptyLine = words.breakAddsEmptyLine,
                                       .lowerCase = lowerCase,
                                       .encoding = encoding,
                                       .wordCount = arena.Count()});
    constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
    piece.reserve(kPieceBytes + 256);
    bool going = true;
    arena.ForEach([&](std::uint64_t, std::string_view word) {
        // ForEach runs on to the last word even after `write` returns false, so the remaining
        // words are skipped here.
        if (!going) return;
        AppendShardWord(piece, word);
        if (piece.size() >= kPieceBytes) {
            going = write(piece);
            piece.clear();
        }
    });
    if (going && !piece.empty()) write(piece);
}

std::string ShardText(CollectedWords&& words, bool lowerCase, Encoding encoding) {
    std::string out;
    // Sized before WriteShard takes the words out.
    out.reserve(words.words.LineBytes() + words.words.Count() + 256);
    WriteShard(std::move(words), lowerCase, encoding, [&out](std::string_view piece) {
        out += piece;
        return true;
    });
    return out;
}

std::optional<CollectedShard> ParseShard(std::string_view bytes) {
    const std::optional<ShardFile> file = ParseShardFile(bytes);
    if (!file) return std::nullopt;
    CollectedShard shard;
    shard.words.length = file->head.length;
    shard.words.endedAtNul = file->head.endedAtNul;
    shard.words.breakAddsEmptyLine = file->head.breakAddsEmptyLine;
    shard.lowerCase = file->head.lowerCase;
    shard.encoding = file->head.encoding;
    const char* end = bytes.data() + bytes.size();
    std::string_view rest = file->words;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        shard.words.words.Offer(rest.substr(0, eol), end);
        // Relies on a line break after every word, the last included: without one, eol + 1 wraps
        // to 0 and `rest` never shrinks.
        rest.remove_prefix(eol + 1);
    }
    shard.words.words.Flush();
    // Every word listed once.
    if (shard.words.words.Count() != file->head.wordCount) return std::nullopt;
    return shard;
}

}  // namespace zerkalon
