// A shard's collected words as a part file (`--partial`) and back
// (`--merge`), over storage's part-file format.
#pragma once

#include <functional>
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

// The part file of `words`, handed to `write` in pieces of about a megabyte
// (it stops when `write` returns false). The words are consumed: their
// lookup table is freed first, so a shard's words are never held twice.
void WriteShard(CollectedWords&& words, bool lowerCase, Encoding encoding,
                const std::function<bool(std::string_view)>& write);
// The same part file whole.
std::string ShardText(CollectedWords&& words, bool lowerCase, Encoding encoding);

// Nothing when the bytes are not a whole part file, or list a word twice.
std::optional<CollectedShard> ParseShard(std::string_view bytes);

}  // namespace zerkalon
