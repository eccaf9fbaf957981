// Shard files: what one shard of a text contributes to a search run,
// written by `zerkalon-cli --partial` and joined by `zerkalon-cli --merge`.
//
// Format (bytes; lines end in LF; words in Windows-1251):
//   zerkalon-part 1
//   length N                  bytes of the shard's text, up to a NUL byte
//   ended-at-nul 0|1          a NUL byte ended the text (later shards drop out)
//   break-adds-empty-line 0|1 a line break after the shard ends an empty line
//   lower-case 0|1            the words were lower-cased
//   encoding NAME             the shard text's encoding (EncodingName), the results'
//   words N
//   then the N distinct words of the shard in order of first appearance,
//   each followed by LF (a word never holds CR, LF or NUL).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/text_encodings.h"

namespace zerkalon {

// The fields before the words.
struct ShardHead {
    std::uint64_t length = 0;        // bytes of the shard's text, up to a NUL byte
    bool endedAtNul = false;         // a NUL byte ended the text
    bool breakAddsEmptyLine = true;  // a line break after the shard would end one more, empty, line
    bool lowerCase = false;          // the words were lower-cased
    Encoding encoding = Encoding::Windows1251;
    std::uint64_t wordCount = 0;
};

// The file's bytes up to its words; the words follow, each appended with
// AppendShardWord.
std::string ShardFileHead(const ShardHead& head);
inline void AppendShardWord(std::string& file, std::string_view word) {
    file += word;
    file += '\n';
}

// A part file read back: its head, and its words as they stand in the bytes
// (each followed by LF).
struct ShardFile {
    ShardHead head;
    std::string_view words;
};

// Nothing when the bytes are not a whole part file of this format: the head,
// then exactly wordCount lines, none holding CR or NUL, and nothing after.
// (That no word is listed twice is for whoever collects the words to check.)
std::optional<ShardFile> ParseShardFile(std::string_view bytes);

// How many first bytes tell a part file (its first line), and whether the
// bytes start as one does.
std::size_t ShardFileStartSize();
bool StartsAsShardFile(std::string_view start);

}  // namespace zerkalon
