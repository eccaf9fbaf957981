#include "text_encoding.h"

#include <array>
#include <unordered_map>

#include "cp1251_utf8.h"

namespace zerkalon::cli {
namespace {

// Code point -> Windows-1251 byte, taken from the shared conversion so both
// directions agree.
const std::unordered_map<char32_t, char>& FromUnicode() {
    static const std::unordered_map<char32_t, char> map = [] {
        std::unordered_map<char32_t, char> m;
        for (int b = 0x80; b < 0x100; ++b) {
            const std::string u = Cp1251ToUtf8(std::string(1, static_cast<char>(b)));
            char32_t cp = 0;
            const auto* p = reinterpret_cast<const unsigned char*>(u.data());
            if (u.size() == 2)
                cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            else if (u.size() == 3)
                cp = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            m.emplace(cp, static_cast<char>(b));
        }
        return m;
    }();
    return map;
}

// Length of the well-formed sequence at p (1-4), or 0 when it is not one.
std::size_t SequenceLength(const unsigned char* p, std::size_t left, char32_t& cp) {
    const unsigned char c = p[0];
    std::size_t n;
    char32_t min;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1Fu;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0Fu;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07u;
        min = 0x10000;
    } else
        return 0;
    if (left < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((p[k] & 0xC0u) != 0x80) return 0;
        cp = (cp << 6) | (p[k] & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Appends the conversion of `utf8` (no byte-order mark handling).
void AppendCp1251(std::string_view utf8, std::string& out) {
    const auto& map = FromUnicode();
    out.reserve(out.size() + utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            out += static_cast<char>(p[i++]);
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = SequenceLength(p + i, n - i, cp);
        if (len == 0) {  // a stray byte stands for itself as unmappable
            out += kUnmappable;
            ++i;
            continue;
        }
        const auto it = map.find(cp);
        out += it == map.end() ? kUnmappable : it->second;
        i += len;
    }
}

// Where a piece's complete sequences end: before a lead byte near the end
// whose sequence runs past it. A lead byte is never a continuation byte, so
// the whole text's reading passes through the same place.
std::size_t CompleteEnd(std::string_view s) {
    for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const unsigned char c = static_cast<unsigned char>(s[s.size() - back]);
        if ((c & 0xC0u) == 0x80) continue;  // continuation byte: look further back
        const std::size_t need = c >= 0xC2 && c <= 0xDF   ? 2
                                 : c >= 0xE0 && c <= 0xEF ? 3
                                 : c >= 0xF0 && c <= 0xF4 ? 4
                                                          : 1;
        return need > back ? s.size() - back : s.size();
    }
    return s.size();
}

}  // namespace

std::string Utf8TextToCp1251(std::string_view utf8) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::string out;
    AppendCp1251(utf8, out);
    return out;
}

void Utf8PieceDecoder::Decode(std::string_view piece, bool last, std::string& out) {
    std::string joined;
    if (!held_.empty()) {
        joined = std::move(held_);
        joined.append(piece);
        piece = joined;
    }
    if (!started_) {
        // The byte-order mark may itself be cut.
        if (!last && piece.size() < 3 && std::string_view("\xEF\xBB\xBF").substr(0, piece.size()) == piece) {
            held_ = std::string(piece);
            return;
        }
        started_ = true;
        if (piece.substr(0, 3) == "\xEF\xBB\xBF") piece.remove_prefix(3);
    }
    const std::size_t end = last ? piece.size() : CompleteEnd(piece);
    AppendCp1251(piece.substr(0, end), out);
    held_ = std::string(piece.substr(end));
}

}  // namespace zerkalon::cli
