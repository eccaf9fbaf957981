/*
 * Ranks bytes through one 256-entry weight table, filled at start-up from the lower-casing table,
 * so static initialisers elsewhere must not compare lines. CompareStrings walks both lines past
 * hyphens and apostrophes, then compares whole lines if that left them level. FoldedEqual reads
 * the same weights while FoldedHash mixes lower-cased bytes; the two agree because distinct
 * lower-cased bytes weigh differently.
 */
#include "engine/collation.h"

#include <array>
#include <cstdint>

#include "engine/cp1251_case.h"

namespace zerkalon {
namespace {

// Position here sets the weight. A lower-case letter left out would keep weight 0 and tie with the
// first byte numbered.
constexpr std::uint8_t kCyrillicOrder[] = {
    0xE0, 0xE1, 0xE2, 0xE3, 0xB4, 0xE4, 0x90, 0x83, 0xE5, 0xB8, 0xBA, 0xE6, 0xE7, 0xBE, 0xE8, 0xB3,
    0xBF, 0xE9, 0xBC, 0xEA, 0xEB, 0x9A, 0xEC, 0xED, 0x9C, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0x9E, 0x9D,
    0xF3, 0xA2, 0xF4, 0xF5, 0xF6, 0xF7, 0x9F, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

// Weight of every byte after folding; distinct folded bytes get distinct
// weights, which makes the second level a total order on folded lines.
std::array<std::uint8_t, 256> MakeWeights() {
    std::array<std::uint8_t, 256> byFolded{};
    int next = 0;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (!IsLetterByte(c) && !(b >= '0' && b <= '9')) byFolded[b] = static_cast<std::uint8_t>(next++);
    }
    for (int b = '0'; b <= '9'; ++b) byFolded[b] = static_cast<std::uint8_t>(next++);
    for (int b = 'a'; b <= 'z'; ++b) byFolded[b] = static_cast<std::uint8_t>(next++);
    for (std::uint8_t b : kCyrillicOrder) byFolded[b] = static_cast<std::uint8_t>(next++);
    std::array<std::uint8_t, 256> weights{};
    for (int b = 0; b < 256; ++b) weights[b] = byFolded[LowerTable()[b]];
    return weights;
}

const std::array<std::uint8_t, 256> kWeight = MakeWeights();

inline std::uint8_t W(char c) { return kWeight[static_cast<std::uint8_t>(c)]; }
inline bool Ignorable(char c) { return c == '-' || c == '\''; }

}  // namespace

int CompareStrings(std::string_view a, std::string_view b) {
    const std::size_t na = a.size(), nb = b.size();
    bool sawIgnorable = false;
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < na && Ignorable(a[i])) {
            ++i;
            sawIgnorable = true;
        }
        while (j < nb && Ignorable(b[j])) {
            ++j;
            sawIgnorable = true;
        }
        // Tested after the skipping, so trailing hyphens don't count as text left over: "ab-" and
        // "ab" both end here and go on to the second level.
        if (i == na || j == nb) {
            if (i != na) return 1;
            if (j != nb) return -1;
            break;
        }
        const std::uint8_t wa = W(a[i]), wb = W(b[j]);
        if (wa != wb) return wa < wb ? -1 : 1;
        ++i;
        ++j;
    }
    // With nothing skipped, i and j moved in step and ended together, so the lengths match and the
    // result is 0.
    if (!sawIgnorable) return na == nb ? 0 : (na < nb ? -1 : 1);
    const std::size_t n = na < nb ? na : nb;
    // For "a-b" and "ab", k = 1 sets '-' against 'b'; punctuation weighs less, so the result is
    // -1.
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint8_t wa = W(a[k]), wb = W(b[k]);
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

std::size_t FoldedHash(std::string_view s) {
    // FNV-1a over the folded bytes.
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= LowerTable()[static_cast<std::uint8_t>(c)];
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
}

bool FoldedEqual(std::string_view a, std::string_view b) {
    // Folding maps byte to byte, so lines of different lengths can't be equal.
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (W(a[k]) != W(b[k])) return false;
    }
    return true;
}

}  // namespace zerkalon
