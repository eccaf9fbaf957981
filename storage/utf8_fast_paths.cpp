#include "storage/utf8_fast_paths.h"

#include <atomic>

#include "storage/cp1251_utf8.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZERKALON_X86 1
#endif

namespace zerkalon::utf8fast {
namespace {

std::atomic<bool> forcePlain{false};

#if defined(ZERKALON_X86)
// What the block path needs beyond the code page's linear Cyrillic ranges
// (U+0410..U+043F are C0..EF, U+0440..U+044F F0..FF), drawn from the code
// page's own table: 0 where it has no such character.
struct Cp1251BlockTables {
    alignas(16) std::uint8_t d0Low[16];   // D0 80..8F: U+0400..U+040F
    alignas(16) std::uint8_t d1High[16];  // D1 90..9F: U+0450..U+045F
    alignas(16) std::uint8_t d2High[16];  // D2 90..9F: U+0490..U+049F
    // C2 80..BF (U+0080..U+00BF) are their own bytes where the code page
    // has them: per low nibble, a bit for each high nibble 8..B that has.
    alignas(16) std::uint8_t c2Nibbles[16];
    alignas(16) std::uint8_t highNibbleBit[16];
    // E2 80 80..BF (U+2000..U+203F, the dashes, quotes and dots), by the
    // last byte's high nibble 8..B.
    alignas(16) std::uint8_t punctuation[4][16];
    // The code page's other three-byte characters (the euro, numero and
    // trade mark signs): their UTF-8 bytes and their byte.
    struct Other {
        std::uint8_t utf8[3];
        std::uint8_t byte;
    };
    Other others[4] = {};
    int otherCount = 0;
    // Per eight-bit mask: the positions of its set bits, then 0x80 (a
    // shuffle that packs the bytes it marks).
    alignas(16) std::uint8_t pack[256][8];

    Cp1251BlockTables() {
        int byteOf[0x500] = {};
        for (int b = 0x80; b < 0x100; ++b) {
            const char32_t c = Cp1251ToUnicode(static_cast<unsigned char>(b));
            if (c < 0x500) byteOf[c] = b;
            const bool inPunctuation = c >= 0x2000 && c < 0x2040;
            if (inPunctuation) punctuation[(c >> 4) & 3][c & 15] = static_cast<std::uint8_t>(b);
            if (c >= 0x800 && !inPunctuation && otherCount < 4)
                others[otherCount++] = {
                    {static_cast<std::uint8_t>(0xE0 | (c >> 12)), static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<std::uint8_t>(0x80 | (c & 0x3F))},
                    static_cast<std::uint8_t>(b)};
        }
        for (int k = 0; k < 16; ++k) {
            d0Low[k] = static_cast<std::uint8_t>(byteOf[0x400 + k]);
            d1High[k] = static_cast<std::uint8_t>(byteOf[0x450 + k]);
            d2High[k] = static_cast<std::uint8_t>(byteOf[0x490 + k]);
            c2Nibbles[k] = 0;
            for (int h = 8; h < 12; ++h)
                if (byteOf[h * 16 + k] == h * 16 + k) c2Nibbles[k] |= static_cast<std::uint8_t>(1 << (h - 8));
            highNibbleBit[k] = k >= 8 && k < 12 ? static_cast<std::uint8_t>(1 << (k - 8)) : 0;
        }
        for (int mask = 0; mask < 256; ++mask) {
            int n = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (mask & (1 << bit)) pack[mask][n++] = static_cast<std::uint8_t>(bit);
            while (n < 8) pack[mask][n++] = 0x80;
        }
    }
};

const Cp1251BlockTables& BlockTables() {
    static const Cp1251BlockTables tables;
    return tables;
}

bool HasBlockInstructions() {
    static const bool has = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return has;
}

#define ZERKALON_SSSE3 __attribute__((target("ssse3,popcnt")))

ZERKALON_SSSE3 inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
ZERKALON_SSSE3 inline __m128i Bytes(int b) { return _mm_set1_epi8(static_cast<char>(b)); }
ZERKALON_SSSE3 inline unsigned Mask(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
ZERKALON_SSSE3 inline __m128i HighNibble(__m128i v) { return _mm_and_si128(_mm_srli_epi16(v, 4), Bytes(0x0F)); }

// The byte of each two-byte character, at its lead `v`, its trail `t1`
// following; 0 where the code page lacks it (and anywhere else).
ZERKALON_SSSE3 inline __m128i TwoByteCharacters(const Cp1251BlockTables& t, __m128i v, __m128i t1) {
    const __m128i low = _mm_and_si128(t1, Bytes(0x0F)), high = HighNibble(t1);
    const __m128i in8 = _mm_cmpeq_epi8(high, Bytes(0x08)), in9 = _mm_cmpeq_epi8(high, Bytes(0x09));
    const __m128i d0 = _mm_or_si128(_mm_and_si128(in8, _mm_shuffle_epi8(Load(t.d0Low), low)),
                                    _mm_andnot_si128(in8, _mm_add_epi8(t1, Bytes(0x30))));
    const __m128i d1 = _mm_or_si128(_mm_and_si128(in8, _mm_add_epi8(t1, Bytes(0x70))),
                                    _mm_and_si128(in9, _mm_shuffle_epi8(Load(t.d1High), low)));
    const __m128i d2 = _mm_and_si128(in9, _mm_shuffle_epi8(Load(t.d2High), low));
    const __m128i c2Missing = _mm_cmpeq_epi8(
        _mm_and_si128(_mm_shuffle_epi8(Load(t.c2Nibbles), low), _mm_shuffle_epi8(Load(t.highNibbleBit), high)),
        _mm_setzero_si128());
    const __m128i c2 = _mm_andnot_si128(c2Missing, t1);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(v, Bytes(0xD0)), d0),
                                     _mm_and_si128(_mm_cmpeq_epi8(v, Bytes(0xD1)), d1)),
                        _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(v, Bytes(0xD2)), d2),
                                     _mm_and_si128(_mm_cmpeq_epi8(v, Bytes(0xC2)), c2)));
}

// The same for three-byte characters, at their lead `v`, `t1` and `t2`
// following.
ZERKALON_SSSE3 inline __m128i ThreeByteCharacters(const Cp1251BlockTables& t, __m128i v, __m128i t1, __m128i t2) {
    const __m128i low = _mm_and_si128(t2, Bytes(0x0F)), high = HighNibble(t2);
    __m128i punctuation = _mm_setzero_si128();
    for (int h = 0; h < 4; ++h)
        punctuation = _mm_or_si128(punctuation, _mm_and_si128(_mm_cmpeq_epi8(high, Bytes(8 + h)),
                                                              _mm_shuffle_epi8(Load(t.punctuation[h]), low)));
    __m128i out =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(v, Bytes(0xE2)), _mm_cmpeq_epi8(t1, Bytes(0x80))), punctuation);
    for (int k = 0; k < t.otherCount; ++k) {
        const auto& o = t.others[k];
        const __m128i here =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(v, Bytes(o.utf8[0])), _mm_cmpeq_epi8(t1, Bytes(o.utf8[1]))),
                          _mm_cmpeq_epi8(t2, Bytes(o.utf8[2])));
        out = _mm_or_si128(out, _mm_and_si128(here, Bytes(o.byte)));
    }
    return out;
}

ZERKALON_SSSE3 BlockRun Cp1251BlocksSsse3(const char* in, std::size_t n, char* out, std::size_t room) {
    const Cp1251BlockTables& t = BlockTables();
    std::size_t i = 0, w = 0;
    while (i + 18 <= n && room - w >= 16) {
        const __m128i v = Load(in + i);
        const unsigned high = Mask(v);
        if (high == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), v);
            i += 16;
            w += 16;
            continue;
        }
        // Every high byte a lead of two or three, or a trail where one
        // belongs; a character that does not end inside the block is left
        // for the next one.
        const unsigned trails = Mask(_mm_cmpeq_epi8(_mm_and_si128(v, Bytes(0xC0)), Bytes(0x80)));
        const unsigned leads2 = Mask(_mm_cmpeq_epi8(_mm_and_si128(v, Bytes(0xE0)), Bytes(0xC0)));
        const unsigned leads3 = Mask(_mm_cmpeq_epi8(_mm_and_si128(v, Bytes(0xF0)), Bytes(0xE0)));
        const unsigned leads = leads2 | leads3;
        if ((high & ~(trails | leads)) != 0 || trails != (((leads << 1) | (leads3 << 2)) & 0xFFFFu)) break;
        const unsigned cut = (leads3 >> 14) & 1u ? 2u : leads >> 15;
        const unsigned whole = 0xFFFFu >> cut;
        const __m128i t1 = Load(in + i + 1);
        __m128i mapped = TwoByteCharacters(t, v, t1);
        if ((leads3 & whole) != 0) mapped = _mm_or_si128(mapped, ThreeByteCharacters(t, v, t1, Load(in + i + 2)));
        // A character the code page lacks (or any other lead) is for the
        // careful path.
        if ((Mask(_mm_cmpeq_epi8(mapped, _mm_setzero_si128())) & leads & whole) != 0) break;
        // ASCII as it is, each character's byte at its lead; then the
        // character starts packed together.
        const __m128i result = _mm_or_si128(_mm_andnot_si128(_mm_cmplt_epi8(v, _mm_setzero_si128()), v), mapped);
        const unsigned starts = ~trails & whole;
        const unsigned lowStarts = starts & 0xFFu, highStarts = starts >> 8;
        const __m128i packLow = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.pack[lowStarts]));
        const __m128i packHigh =
            _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.pack[highStarts])), Bytes(8));
        const auto lowCount = static_cast<std::size_t>(__builtin_popcount(lowStarts));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + w), _mm_shuffle_epi8(result, packLow));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + w + lowCount), _mm_shuffle_epi8(result, packHigh));
        w += lowCount + static_cast<std::size_t>(__builtin_popcount(highStarts));
        i += 16 - cut;
    }
    return {i, w};
}

// Which bytes of a single-byte code page take three bytes of UTF-8: per low
// nibble, a bit for each high nibble 8..F that does. Valid when ASCII takes
// one byte and every other byte two or three (as in every code page here).
struct ThreeByteNibbles {
    bool valid = true;
    alignas(16) std::uint8_t threeOfLow[16] = {};
    alignas(16) std::uint8_t bitOfHigh[16] = {};

    explicit ThreeByteNibbles(const ByteForms& forms) {
        for (int b = 0; b < 256; ++b) {
            const int length = forms.length[static_cast<std::size_t>(b)];
            if (b < 0x80 ? length != 1 : length < 2 || length > 3) valid = false;
            if (b >= 0x80 && length == 3) threeOfLow[b & 15] |= static_cast<std::uint8_t>(1 << ((b >> 4) - 8));
        }
        for (int h = 8; h < 16; ++h) bitOfHigh[h] = static_cast<std::uint8_t>(1 << (h - 8));
    }
};

// The UTF-8 length of whole 16-byte blocks: each byte one, each high byte
// one more, each three-byte one another; the rest by the table.
ZERKALON_SSSE3 std::size_t Utf8LengthSsse3(const unsigned char* in, std::size_t n, const ByteForms& forms,
                                           const ThreeByteNibbles& t) {
    std::size_t extra = 0, i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = Load(in + i);
        const unsigned high = Mask(v);
        if (high == 0) continue;
        const __m128i bits = _mm_and_si128(_mm_shuffle_epi8(Load(t.threeOfLow), _mm_and_si128(v, Bytes(0x0F))),
                                           _mm_shuffle_epi8(Load(t.bitOfHigh), HighNibble(v)));
        const unsigned three = Mask(_mm_cmpeq_epi8(bits, _mm_setzero_si128())) ^ 0xFFFFu;
        extra += static_cast<std::size_t>(__builtin_popcount(high) + __builtin_popcount(three));
    }
    std::size_t length = i + extra;
    for (; i < n; ++i) length += forms.length[in[i]];
    return length;
}

// Per eight-bit mask of the Cyrillic letters among eight bytes: where each
// output byte comes from, a letter's two places marked 0x10 on the first
// (its lead), 0x80 past the end.
struct LetterSpread {
    alignas(16) std::uint8_t from[256][16];
    LetterSpread() {
        for (int mask = 0; mask < 256; ++mask) {
            int n = 0;
            for (int k = 0; k < 8; ++k) {
                if (mask & (1 << k)) from[mask][n++] = static_cast<std::uint8_t>(0x10 | k);
                from[mask][n++] = static_cast<std::uint8_t>(k);
            }
            while (n < 16) from[mask][n++] = 0x80;
        }
    }
};

// UTF-8 of eight bytes of ASCII and the letters C0..FF (U+0410..U+044F:
// D0 90..D0 BF, D1 80..D1 8F), `letters` marking the letters.
ZERKALON_SSSE3 inline __m128i SpreadLetters(const LetterSpread& spread, __m128i eight, unsigned letters) {
    const __m128i from = Load(spread.from[letters]);
    const __m128i e = _mm_shuffle_epi8(eight, from);
    const __m128i lead = _mm_cmpeq_epi8(_mm_and_si128(from, Bytes(0x10)), Bytes(0x10));
    const __m128i letter = _mm_cmplt_epi8(e, _mm_setzero_si128());
    const __m128i upper = _mm_cmpeq_epi8(_mm_max_epu8(e, Bytes(0xF0)), e);  // F0..FF: after D1
    const __m128i leadByte = _mm_sub_epi8(Bytes(0xD0), upper);
    const __m128i trailByte = _mm_sub_epi8(e, _mm_or_si128(Bytes(0x30), _mm_and_si128(upper, Bytes(0x40))));
    return _mm_or_si128(
        _mm_and_si128(lead, leadByte),
        _mm_andnot_si128(lead, _mm_or_si128(_mm_and_si128(letter, trailByte), _mm_andnot_si128(letter, e))));
}

ZERKALON_SSSE3 BlockRun Cp1251LettersToUtf8Ssse3(const char* in, std::size_t n, char* out, std::size_t room) {
    static const LetterSpread spread;
    std::size_t i = 0, w = 0;
    while (i + 16 <= n && room - w >= 32) {
        const __m128i v = Load(in + i);
        const unsigned high = Mask(v);
        if (high == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), v);
            i += 16;
            w += 16;
            continue;
        }
        if (Mask(_mm_cmpeq_epi8(_mm_and_si128(v, Bytes(0xC0)), Bytes(0xC0))) != high) break;
        const unsigned low = high & 0xFFu, upper = high >> 8;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), SpreadLetters(spread, v, low));
        w += 8 + static_cast<std::size_t>(__builtin_popcount(low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), SpreadLetters(spread, _mm_srli_si128(v, 8), upper));
        w += 8 + static_cast<std::size_t>(__builtin_popcount(upper));
        i += 16;
    }
    return {i, w};
}
#endif

// Four lookups at a time into separate sums. (GCC would otherwise build
// vectors out of the single lookups, several times slower.)
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
std::size_t
Utf8Length(const unsigned char* in, std::size_t n, const ByteForms& forms) {
    std::size_t a = 0, b = 0, c = 0, d = 0, i = 0;
    for (; i + 4 <= n; i += 4) {
        a += forms.length[in[i]];
        b += forms.length[in[i + 1]];
        c += forms.length[in[i + 2]];
        d += forms.length[in[i + 3]];
    }
    for (; i < n; ++i) a += forms.length[in[i]];
    return a + b + c + d;
}

}  // namespace

BlockRun Cp1251Blocks(const char* in, std::size_t n, char* out, std::size_t room) {
#if defined(ZERKALON_X86)
    if (HasBlockInstructions() && !forcePlain.load(std::memory_order_relaxed))
        return Cp1251BlocksSsse3(in, n, out, room);
#endif
    (void)in, (void)n, (void)out, (void)room;
    return {0, 0};
}

BlockRun Cp1251LetterBlocks(const char* in, std::size_t n, char* out, std::size_t room) {
#if defined(ZERKALON_X86)
    if (HasBlockInstructions() && !forcePlain.load(std::memory_order_relaxed))
        return Cp1251LettersToUtf8Ssse3(in, n, out, room);
#endif
    (void)in, (void)n, (void)out, (void)room;
    return {0, 0};
}

void ForcePlainPaths(bool plain) { forcePlain.store(plain, std::memory_order_relaxed); }

namespace {

std::size_t Utf8LengthOf(const unsigned char* in, std::size_t n, const ByteForms& forms) {
#if defined(ZERKALON_X86)
    // The tables cost a pass over the code page: for long texts only.
    if (n >= 4096 && HasBlockInstructions() && !forcePlain.load(std::memory_order_relaxed)) {
        const ThreeByteNibbles nibbles(forms);
        if (nibbles.valid) return Utf8LengthSsse3(in, n, forms, nibbles);
    }
#endif
    return Utf8Length(in, n, forms);
}

}  // namespace

// The UTF-8 text of single-byte text.
std::string ToUtf8(std::string_view bytes, const ByteForms& forms, bool windows1251) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    const std::size_t size = Utf8LengthOf(in, n, forms);
    std::string out(size, '\0');
    char* w = out.data();
    char* const end = w + size;
    std::size_t i = 0;
    // Eight bytes at a time while there is room for their longest forms
    // (and the fourth byte each form write spills).
    while (i + 8 <= n && end - w >= 32) {
        if (windows1251) {
            const BlockRun run = Cp1251LetterBlocks(bytes.data() + i, n - i, w, static_cast<std::size_t>(end - w));
            i += run.read;
            w += run.written;
            if (i + 8 > n || end - w < 32) break;
        }
        const std::uint64_t v = Load8(bytes.data() + i);
        if (AllAscii(v)) {
            std::memcpy(w, &v, 8);
            w += 8;
        } else {
            for (std::size_t k = 0; k < 8; ++k) {
                const unsigned char b = in[i + k];
                std::memcpy(w, forms.form[b].data(), 4);
                w += forms.length[b];
            }
        }
        i += 8;
    }
    for (; i < n; ++i) {
        const unsigned char b = in[i];
        std::memcpy(w, forms.form[b].data(), forms.length[b]);
        w += forms.length[b];
    }
    return out;
}

}  // namespace zerkalon::utf8fast
