#include "cli/text_pieces.h"

#include <cstring>

namespace zerkalon::cli {
namespace {

// Where the characters a piece holds whole end, so that reading on from
// there meets every character as the whole text's reading does.
std::size_t WholeCharactersEnd(std::string_view s, Encoding encoding) {
    if (encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom) {
        // Before a lead byte near the end whose sequence runs past it. A lead
        // byte is never a continuation byte, so no sequence read before it
        // reaches into it.
        for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
            const unsigned char c = static_cast<unsigned char>(s[s.size() - back]);
            if ((c & 0xC0u) == 0x80) continue;
            const std::size_t need = c >= 0xC2 && c <= 0xDF   ? 2
                                     : c >= 0xE0 && c <= 0xEF ? 3
                                     : c >= 0xF0 && c <= 0xF4 ? 4
                                                              : 1;
            return need > back ? s.size() - back : s.size();
        }
        return s.size();
    }
    if (IsUtf16(encoding)) {
        // Whole units, and a leading surrogate waits for what follows it.
        std::size_t end = s.size() - s.size() % 2;
        if (end >= 2) {
            const unsigned char high = static_cast<unsigned char>(s[IsUtf16BigEndian(encoding) ? end - 2 : end - 1]);
            if (high >= 0xD8 && high <= 0xDB) end -= 2;
        }
        return end;
    }
    return s.size();  // one byte, one character
}

}  // namespace

void PieceDecoder::Decode(std::string_view piece, bool last, std::string& out) {
    std::string joined;
    if (!held_.empty()) {
        joined = std::move(held_);
        held_.clear();
        joined.append(piece);
        piece = joined;
    }
    if (first_ && !last && piece.size() < 4) {  // a byte-order mark may still be cut
        held_ = std::string(piece);
        return;
    }
    const std::size_t end = last ? piece.size() : WholeCharactersEnd(piece, encoding_);
    const std::string_view whole = piece.substr(0, end);
    const InvalidPieces invalid = FindInvalidPieces(whole, encoding_, kKeptOffsets);
    for (std::uint64_t at : invalid.offsets)
        if (invalid_.offsets.size() < kKeptOffsets) invalid_.offsets.push_back(decoded_ + at);
    invalid_.count += invalid.count;
    decoded_ += end;
    if (first_) {
        out += ToWorkingText(whole, encoding_);
    } else {
        // The conversion drops a byte-order mark at the start of what it is
        // given: give it one, so a mark inside the text stays a character.
        std::string marked(encoding_ == Encoding::Utf8 ? std::string_view("\xEF\xBB\xBF") : ByteOrderMark(encoding_));
        marked.append(whole);
        out += ToWorkingText(marked, encoding_);
    }
    first_ = first_ && end == 0;
    held_ = std::string(piece.substr(end));
}

std::size_t NulCharacterAt(std::string_view bytes, Encoding encoding) {
    const bool utf16 = IsUtf16(encoding);
    for (std::size_t from = 0; from < bytes.size();) {
        const void* zero = std::memchr(bytes.data() + from, '\0', bytes.size() - from);
        if (!zero) break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data());
        if (!utf16) return at;
        const std::size_t unit = at - at % 2;
        if (unit + 1 < bytes.size() && bytes[unit] == '\0' && bytes[unit + 1] == '\0') return unit;
        from = unit + 2;
    }
    return std::string_view::npos;
}

}  // namespace zerkalon::cli
