/*
 * Turns 64 bytes into a bit mask of the search delimiters among them, either byte by byte or with
 * SSSE3 table lookups. SearchDelimiterMask64 picks the routine on its first call and keeps that
 * choice. Both routines take their delimiters from IsSearchDelimiter, so they agree on every byte.
 */
#include "engine/delimiter_scan.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZERKALON_X86 1
#endif

namespace zerkalon {
namespace {

std::uint64_t PlainMask64(const char* p) {
    std::uint64_t m = 0;
    for (int k = 0; k < 64; ++k) m |= static_cast<std::uint64_t>(IsSearchDelimiter(p[k])) << k;
    return m;
}

#if defined(ZERKALON_X86)
// The delimiters are ASCII: a byte belongs when the bit of its high nibble
// (0..7) is set in the entry of its low nibble.
struct NibbleTables {
    alignas(16) std::array<std::uint8_t, 16> highBitsOfLow{};
    alignas(16) std::array<std::uint8_t, 16> bitOfHigh{};
    NibbleTables() {
        // If 0x2C is a delimiter, entry 12 gets bit 1 << 2 = 4, which matches bitOfHigh[2].
        for (int b = 0; b < 128; ++b)
            if (IsSearchDelimiter(static_cast<char>(b)))
                highBitsOfLow[b & 15] |= static_cast<std::uint8_t>(1 << (b >> 4));
        for (int h = 0; h < 8; ++h) bitOfHigh[static_cast<std::size_t>(h)] = static_cast<std::uint8_t>(1 << h);
    }
};

// Compiled for SSSE3 whatever the build targets, so it may run only after the processor check. It
// reads 64 bytes, unaligned, in four parts.
__attribute__((target("ssse3"))) std::uint64_t Ssse3Mask64(const char* p) {
    static const NibbleTables tables;
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.highBitsOfLow.data()));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.bitOfHigh.data()));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    std::uint64_t m = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::ptrdiff_t{16} * part));
        // A byte of 0x80 or more takes the high table's entry 8..15 (none).
        const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
        const __m128i bits = _mm_and_si128(_mm_shuffle_epi8(low, _mm_and_si128(v, nibble)), _mm_shuffle_epi8(high, hi));
        // The comparison marks the bytes that are not delimiters; the XOR flips those 16 bits.
        const auto found =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128()))) ^ 0xFFFFu;
        // Widened before the shift, which reaches 48 for the last part.
        m |= static_cast<std::uint64_t>(found) << (16 * part);
    }
    return m;
}
#endif

}  // namespace

DelimiterMask64 PlainSearchDelimiterMask64() { return PlainMask64; }

DelimiterMask64 Ssse3SearchDelimiterMask64() {
#if defined(ZERKALON_X86)
    if (__builtin_cpu_supports("ssse3")) return Ssse3Mask64;
#endif
    return nullptr;
}

std::uint64_t SearchDelimiterMask64(const char* p) {
    static const DelimiterMask64 mask = [] {
        const DelimiterMask64 vector = Ssse3SearchDelimiterMask64();
        return vector ? vector : PlainMask64;
    }();
    return mask(p);
}

}  // namespace zerkalon
