// A source text read in pieces: each piece's working text (Windows-1251),
// such that the pieces' results one after another are the whole text's
// (ToWorkingText). A character cut between two pieces waits for the rest.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "storage/text_encodings.h"

namespace zerkalon::cli {

class PieceDecoder {
public:
    explicit PieceDecoder(Encoding encoding) : encoding_(encoding) {}

    // Appends the working text of the next piece to `out`; `last` marks the
    // text's final piece (it may be empty).
    void Decode(std::string_view piece, bool last, std::string& out);

private:
    Encoding encoding_;
    std::string held_;  // bytes of a character the piece before cut off
    bool first_ = true;
};

// Where the first NUL character of `bytes` (a text's bytes from a character
// start) begins, or npos: a zero byte, or in UTF-16 a whole zero unit.
std::size_t NulCharacterAt(std::string_view bytes, Encoding encoding);

}  // namespace zerkalon::cli
