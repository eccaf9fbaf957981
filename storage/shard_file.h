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

#include <optional>
#include <string>
#include <string_view>

#include "engine/word_collector.h"
#include "storage/text_encodings.h"

namespace zerkalon {

struct ShardFile {
    CollectedWords words;
    bool lowerCase = false;
    Encoding encoding = Encoding::Windows1251;
};

std::string ShardFileText(const CollectedWords& words, bool lowerCase, Encoding encoding);

// Nothing when the bytes are not a whole part file of this format.
std::optional<ShardFile> ParseShardFile(std::string_view bytes);

// How many first bytes tell a part file (its first line), and whether the
// bytes start as one does.
std::size_t ShardFileStartSize();
bool StartsAsShardFile(std::string_view start);

}  // namespace zerkalon
