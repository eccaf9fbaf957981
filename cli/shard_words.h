// A shard's collected words as a part file (`--partial`) and back
// (`--merge`), over storage's part-file format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/word_collector.h"
#include "storage/text_encodings.h"

namespace zerkalon {

struct CollectedShard {
    CollectedWords words;
    bool lowerCase = false;
    Encoding encoding = Encoding::Windows1251;
};

std::string ShardText(const CollectedWords& words, bool lowerCase, Encoding encoding);

// Nothing when the bytes are not a whole part file, or list a word twice.
std::optional<CollectedShard> ParseShard(std::string_view bytes);

}  // namespace zerkalon
