// The fast paths shared by the single-byte <-> UTF-8 converters. A text
// area converts a whole text each time it loads, shows or saves one, so
// the common characters never take a general decoder:
//  - to UTF-8, every byte of a code page has its UTF-8 form precomputed
//    (one to three bytes), the output is sized exactly first and written
//    four bytes per byte, and runs of ASCII are copied eight bytes at a time;
//  - from UTF-8, runs of ASCII are copied eight bytes at a time and a
//    well-formed two-byte character (all of Cyrillic) is decoded inline;
//    anything else goes to the converter's own careful decoder, so the
//    result is the same as that decoder's alone.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>

namespace zerkalon::utf8fast {

// The UTF-8 form of each byte of a single-byte code page: its bytes (the
// rest zero) and how many there are.
struct ByteForms {
    std::array<std::array<char, 4>, 256> form{};
    std::array<std::uint8_t, 256> length{};
};

// `unicode[b]` is the character of byte b, below U+10000.
constexpr ByteForms MakeByteForms(const std::array<char16_t, 256>& unicode) {
    ByteForms f;
    for (std::size_t b = 0; b < 256; ++b) {
        const char32_t c = unicode[b];
        auto& out = f.form[b];
        if (c < 0x80) {
            out[0] = static_cast<char>(c);
            f.length[b] = 1;
        } else if (c < 0x800) {
            out[0] = static_cast<char>(0xC0 | (c >> 6));
            out[1] = static_cast<char>(0x80 | (c & 0x3F));
            f.length[b] = 2;
        } else {
            out[0] = static_cast<char>(0xE0 | (c >> 12));
            out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (c & 0x3F));
            f.length[b] = 3;
        }
    }
    return f;
}

inline std::uint64_t Load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline bool AllAscii(std::uint64_t eightBytes) { return (eightBytes & 0x8080808080808080ull) == 0; }

// The characters (code points) of well-formed UTF-8: every byte but the
// continuation bytes starts one. Sixteen bytes at a time.
inline std::size_t CountCharacters(std::string_view utf8) {
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t continuations = 0, i = 0;
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i continuation = _mm_set1_epi8(static_cast<char>(0x80));
    while (i + 16 <= n) {
        // Up to 255 blocks in byte-wide counters, then their sum.
        __m128i counts = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_and_si128(v, top), continuation));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        continuations +=
            static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < n; ++i) continuations += (in[i] & 0xC0) == 0x80;
    return n - continuations;
}

// The UTF-8 text of single-byte text.
std::string ToUtf8(std::string_view bytes, const ByteForms& forms);

// The character of an ASCII byte `c0`, or of a well-formed two-byte
// character `c0 c1`, without a branch between the two.
inline char32_t Character(unsigned c0, unsigned c1) {
    const unsigned ascii = c0 < 0x80u;
    const unsigned twoByte = ((c0 & 0x1Fu) << 6) | (c1 & 0x3Fu);
    return static_cast<char32_t>(twoByte ^ ((twoByte ^ c0) & (0u - ascii)));
}

#if defined(__SSE2__)
// Sixteen bytes of UTF-8 as a block of ASCII and two-byte characters: where
// the characters start, and how many bytes they take (15 when the last byte
// starts a character: it is left for the next block). Not well-formed when
// any byte is anything else or a trail byte is out of place.
struct Block {
    bool wellFormed;
    unsigned starts;
    std::size_t length;
};
inline Block ScanBlock(const unsigned char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const unsigned high = mask(v);
    const unsigned trails =
        mask(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80))));
    const unsigned leads = mask(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xE0))), _mm_set1_epi8(char(0xC0))));
    // C0 and C1 would start overlong forms.
    const unsigned overlong =
        mask(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(char(0xC0))));
    const unsigned lastLead = leads >> 15;
    const bool wellFormed = (high & ~(trails | leads)) == 0 && overlong == 0 && trails == ((leads << 1) & 0xFFFFu);
    return {wellFormed, ~trails & (lastLead ? 0x7FFFu : 0xFFFFu), 16 - lastLead};
}
#endif

// A well-formed two-byte character at `p` (U+0080..U+07FF), with `left`
// bytes from `p` on; false for anything else.
inline bool TwoByteCharacter(const unsigned char* p, std::size_t left, char32_t& c) {
    if (left < 2 || p[0] < 0xC2 || p[0] > 0xDF || (p[1] & 0xC0) != 0x80) return false;
    c = (static_cast<char32_t>(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    return true;
}

// Windows-1251 of whole sixteen-byte blocks of UTF-8 that hold only ASCII
// and two-byte characters the code page has (Cyrillic, "«»", no-break
// space...): each block is classified, mapped and packed with vector
// instructions. Starts at `in` and stops before the first block holding
// anything else, when fewer than 17 input bytes are left (the byte after a
// block is read) or fewer than 16 bytes of room. A block ending in a lead
// byte is taken without it. Nothing is done (0, 0) on a processor without
// SSSE3 and POPCNT, or while plain paths are forced.
struct BlockRun {
    std::size_t read;
    std::size_t written;
};
BlockRun Cp1251Blocks(const char* in, std::size_t n, char* out, std::size_t room);

// For tests and fuzzing: true makes every conversion take its portable path,
// as on a processor without the vector instructions.
void ForcePlainPaths(bool plain);

// Single-byte text of UTF-8: `twoByte(c)` gives the byte of a well-formed
// two-byte character or of an ASCII one (below U+0800, then); `other(position)` handles whatever starts at any other
// non-ASCII byte and returns its byte and how many input bytes it took
// (at least one). `windows1251`: the bytes are Windows-1251 for every
// character the code page has, so whole blocks may take Cp1251Blocks.
struct Taken {
    char byte;
    std::size_t length;
};
template <typename TwoByte, typename Other>
std::string FromUtf8(std::string_view utf8, TwoByte&& twoByte, Other&& other, bool windows1251 = false) {
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    // One byte per character: exact for well-formed UTF-8 (every byte but
    // the continuation bytes starts one); an ill-formed text may need more,
    // which the careful tail below makes room for.
    std::string out(CountCharacters(utf8), '\0');
    char* w = out.data();
    std::size_t i = 0;
    // Eight input bytes at a time while there is room for what they make
    // (one byte per character, the last may run past the eight; the byte
    // after them is read too).
    while (i + 9 <= n && out.data() + out.size() - w >= 16) {
        if (windows1251) {
            const BlockRun run =
                Cp1251Blocks(utf8.data() + i, n - i, w, static_cast<std::size_t>(out.data() + out.size() - w));
            i += run.read;
            w += run.written;
            if (i + 9 > n || out.data() + out.size() - w < 16) break;
        }
        const std::uint64_t v = Load8(utf8.data() + i);
        if (AllAscii(v)) {
            std::memcpy(w, &v, 8);
            w += 8;
            i += 8;
            continue;
        }
#if defined(__SSE2__)
        if (i + 17 <= n) {
            // Sixteen bytes of ASCII and two-byte characters: the character
            // starts are known at once, so converting them waits on no
            // decoding of the one before.
            const Block b = ScanBlock(in + i);
            if (b.wellFormed) {
                const std::size_t at = i;
                for (unsigned starts = b.starts; starts != 0; starts &= starts - 1) {
                    const auto p = static_cast<std::size_t>(__builtin_ctz(starts));
                    *w++ = twoByte(Character(in[at + p], in[at + p + 1]));
                }
                i += b.length;
                continue;
            }
        }
#endif
        // ASCII and two-byte characters without a branch between them: a
        // text mixes them at every word.
        for (const std::size_t stop = i + 8; i < stop;) {
            const unsigned c0 = in[i], c1 = in[i + 1];
            const unsigned ascii = c0 < 0x80u;
            // Plain arithmetic, not && , which compilers turn into branches.
            const unsigned two = unsigned{c0 - 0xC2u <= 0xDFu - 0xC2u} & unsigned{(c1 & 0xC0u) == 0x80u};
            if ((ascii | two) != 0) [[likely]] {
                *w++ = twoByte(Character(c0, c1));
                i += 2 - ascii;
            } else {
                const Taken t = other(i);
                *w++ = t.byte;
                i += t.length;
            }
        }
    }
    std::size_t written = static_cast<std::size_t>(w - out.data());
    while (i < n) {
        if (written == out.size()) out.resize(written + (n - i));
        char32_t c;
        if (in[i] < 0x80) {
            out[written++] = static_cast<char>(in[i++]);
        } else if (TwoByteCharacter(in + i, n - i, c)) {
            out[written++] = twoByte(c);
            i += 2;
        } else {
            const Taken t = other(i);
            out[written++] = t.byte;
            i += t.length;
        }
    }
    out.resize(written);
    return out;
}

}  // namespace zerkalon::utf8fast
