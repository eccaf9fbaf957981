/*
 * Converts text between Windows-1251 and UTF-8 and checks UTF-8 for well-formedness. The mapping
 * tables are computed at compile time from kHigh: ToUnicode fills kUnicode, and both the UTF-8
 * forms and the reverse table kBytes come from that, so the two directions cannot drift apart.
 * Convert serves both decoding functions and reports whether anything was lost. DecodeUtf8 holds
 * the rules for a single character and is shared by Convert and IsValidUtf8.
 */
#include "storage/cp1251_utf8.h"

#include <array>
#include <cstdint>

#include "storage/utf8_fast_paths.h"

namespace zerkalon {
namespace {

// Unicode of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Three ranges: 0x41 stays U+0041, 0x88 reads kHigh[8] and gives U+20AC, and 0xFF gives 0x0410 +
// 0x3F = U+044F.
constexpr char32_t ToUnicode(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return kHigh[b - 0x80];
}

constexpr std::array<char16_t, 256> kUnicode = [] {
    std::array<char16_t, 256> u{};
    for (int b = 0; b < 256; ++b)
        u[static_cast<std::size_t>(b)] = static_cast<char16_t>(ToUnicode(static_cast<unsigned char>(b)));
    return u;
}();

constexpr utf8fast::ByteForms kForms = utf8fast::MakeByteForms(kUnicode);

// The byte of every code point up to the code page's highest (U+2122); -1
// where it has none.
constexpr char32_t kTableEnd = 0x2123;
// The inverse works because the 256 values in kUnicode are distinct; with a duplicate, the later
// byte would overwrite the earlier. The elements are 16 bits wide to hold -1 beside 0..255. A
// value in kUnicode at or past kTableEnd would index outside the array and stop compilation.
constexpr std::array<std::int16_t, kTableEnd> kBytes = [] {
    std::array<std::int16_t, kTableEnd> t{};
    for (auto& b : t) b = -1;
    for (int b = 0; b < 256; ++b) t[kUnicode[static_cast<std::size_t>(b)]] = static_cast<std::int16_t>(b);
    return t;
}();

// -1 when the code page has no such character.
int FromUnicode(char32_t cp) { return cp < kTableEnd ? kBytes[cp] : -1; }

// Decodes one character at `i`; returns its length, 0 when the bytes there
// are not a well-formed character.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    // The caller must pass an `i` inside the text, since the first byte is read unchecked. On
    // failure `cp` may hold a partial value.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t len;
    // The smallest code point that needs this length; anything lower is an overlong form.
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else
        return 0;
    // Tested before the loop, so a character cut off by the end of the text is refused without
    // reading past it.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82, then
        // 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // C1 81 decodes to 0x41, below the two-byte minimum 0x80, so it is refused. The upper limit
    // matters for four-byte leads, whose three bits can reach past U+10FFFF.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Converts; returns false when some character became '?'.
bool Convert(std::string_view utf8, std::string& out) {
    // A real '?' in the input leaves this true, so loss has to be read from the flag and not by
    // searching the output.
    bool exact = true;
    const auto byteOf = [&exact](char32_t cp) {
        const int b = FromUnicode(cp);
        if (b >= 0) [[likely]]
            return static_cast<char>(b);
        exact = false;
        return '?';
    };
    out = utf8fast::FromUtf8(
        utf8, byteOf,
        [&](std::size_t i) {
            char32_t cp = 0;
            const std::size_t len = DecodeUtf8(utf8, i, cp);
            // A malformed sequence gives up one byte, so decoding can resume at the next. A
            // cut-off E2 82 fails at E2 and again at 82, while a well-formed character the code
            // page lacks is taken whole.
            if (len == 0) {
                exact = false;
                return utf8fast::Taken{'?', 1};
            }
            return utf8fast::Taken{byteOf(cp), len};
        },
        true);
    return exact;
}

}  // namespace

char32_t Cp1251ToUnicode(unsigned char byte) { return ToUnicode(byte); }

std::string Cp1251ToUtf8(std::string_view cp1251) { return utf8fast::ToUtf8(cp1251, kForms, true); }

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    Convert(utf8, out);
    return out;
}

bool Utf8ToCp1251Exact(std::string_view utf8, std::string& out) { return Convert(utf8, out); }

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // ASCII bytes are complete characters, so skipping eight of them leaves `i` on a character
        // boundary. The size test keeps the load inside the text.
        if (i + 8 <= bytes.size() && utf8fast::AllAscii(utf8fast::Load8(bytes.data() + i))) {
            i += 8;
            continue;
        }
#if defined(__SSE2__)
        if (i + 16 <= bytes.size()) {
            const utf8fast::Block block = utf8fast::ScanBlock(reinterpret_cast<const unsigned char*>(bytes.data()) + i);
            // A block not reported well formed is no verdict yet: DecodeUtf8 judges the character
            // at `i`, and the fast paths are tried again after it.
            if (block.wellFormed) {
                i += block.length;
                continue;
            }
        }
#endif
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(bytes, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

}  // namespace zerkalon
