#include "cli/shard_words.h"

#include "storage/shard_file.h"

namespace zerkalon {

std::string ShardText(const CollectedWords& words, bool lowerCase, Encoding encoding) {
    std::string out = ShardFileHead({.length = words.length,
                                     .endedAtNul = words.endedAtNul,
                                     .breakAddsEmptyLine = words.breakAddsEmptyLine,
                                     .lowerCase = lowerCase,
                                     .encoding = encoding,
                                     .wordCount = words.words.Count()});
    out.reserve(out.size() + words.words.LineBytes() + words.words.Count());
    words.words.ForEach([&out](std::string_view w) { AppendShardWord(out, w); });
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
        rest.remove_prefix(eol + 1);
    }
    shard.words.words.Flush();
    // Every word listed once.
    if (shard.words.words.Count() != file->head.wordCount) return std::nullopt;
    return shard;
}

}  // namespace zerkalon
