// A source text read in pieces: each piece's working text (Windows-1251),
// such that the pieces' results one after another are the whole text's
// (ToWorkingText). A character cut between two pieces waits for the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/text_encodings.h"

namespace zerkalon::cli {

class PieceDecoder {
public:
    // `atTextStart`: the first piece may begin with a byte-order mark (a
    // text whose encoding only a later piece told begins elsewhere).
    explicit PieceDecoder(Encoding encoding, bool atTextStart = true) : encoding_(encoding), first_(atTextStart) {}

    // Appends the working text of the next piece to `out`; `last` marks the
    // text's final piece (it may be empty).
    void Decode(std::string_view piece, bool last, std::string& out);

    // The pieces not valid in the encoding met so far (they read as no
    // letter), their offsets counted from the first byte decoded.
    const InvalidPieces& Invalid() const { return invalid_; }
    static constexpr std::size_t kKeptOffsets = 8;

private:
    Encoding encoding_;
    std::string held_;  // bytes of a character the piece before cut off
    bool first_ = true;
    std::uint64_t decoded_ = 0;  // bytes decoded before the held ones
    InvalidPieces invalid_;
};

// Where the first NUL character of `bytes` (a text's bytes from a character
// start) begins, or npos: a zero byte, or in UTF-16 a whole zero unit.
std::size_t NulCharacterAt(std::string_view bytes, Encoding encoding);

}  // namespace zerkalon::cli
