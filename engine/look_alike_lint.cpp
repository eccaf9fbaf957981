#include "engine/look_alike_lint.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/delimiter_scan.h"
#include "engine/high_byte_scan.h"
#include "engine/word_breaks.h"

namespace zerkalon {

std::string_view NameOf(LookAlikeDirection direction) {
    return direction == LookAlikeDirection::LatinInCyrillic ? "latin-in-cyrillic" : "cyrillic-in-latin";
}

std::string_view NameOf(LookAlikeRule rule) {
    switch (rule) {
        case LookAlikeRule::MixedScript:
            return "mixed-script";
        case LookAlikeRule::Dictionary:
            return "dictionary";
        case LookAlikeRule::MostlyLatin:
            return "mostly-latin";
        case LookAlikeRule::EnglishWord:
            return "english-word";
    }
    return {};
}

namespace {

// What a byte is to the word scan, all decided at once.
constexpr unsigned kBreak = 1, kCyrillic = 2, kNotCyrillic = 4;
// A letter, digit or control byte of no rule's value: a word holding one
// and no Cyrillic letter is none restore changes (its bytes are Cyrillic
// letters, values and marks only), nor one of the other direction.
constexpr unsigned kInNoValue = 8;

const std::array<unsigned char, 256> kByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        kinds[b] = IsWordBreak(c) ? kBreak : IsCyrillicLetter(c) ? kCyrillic : kNotCyrillic;
    }
    return kinds;
}();

// More than half of a word's bytes are ASCII (its letters, in a run of letters).
bool MostlyAscii(std::string_view word) {
    const auto ascii =
        std::count_if(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return static_cast<std::size_t>(ascii) * 2 > word.size();
}

// Where the next word that may hold a look-alike has a byte: the first byte
// at or after `i` that is neither a word break nor surely a Cyrillic letter;
// `to` when there is none. Words of Cyrillic letters only are passed over a
// block at a time, without a branch per word.
std::size_t NextCandidate(const char* t, std::size_t i, std::size_t to) {
    // In text of other letters the next word is a few bytes on.
    for (const std::size_t near = std::min(to, i + 16); i < near; ++i)
        if (!(kByteKinds[static_cast<unsigned char>(t[i])] & (kBreak | kCyrillic))) return i;
#if defined(__SSE2__)
    for (; i + 64 <= to; i += 64) {
        std::uint64_t cyrillicOrLineEnd = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 16 * k));
            // а..я, А..Я (0xC0 and above), Ё, ё; CR and LF.
            const __m128i high = _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(static_cast<char>(0xC0))), x);
            const __m128i yo = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xA8))),
                                            _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xB8))));
            const __m128i ends =
                _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')));
            const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(high, yo), ends)));
            cyrillicOrLineEnd |= static_cast<std::uint64_t>(bits) << (16 * k);
        }
        const std::uint64_t candidates = ~(cyrillicOrLineEnd | SearchDelimiterMask64(t + i));
        if (candidates != 0) return i + static_cast<std::size_t>(__builtin_ctzll(candidates));
    }
#endif
    while (i < to && (kByteKinds[static_cast<unsigned char>(t[i])] & (kBreak | kCyrillic))) ++i;
    return i;
}

}  // namespace

namespace {

WordCheck EnglishCheck(const Lexicon* english) {
    if (english == nullptr) return {};
    return [english](std::string_view word) { return english->Knows(word); };
}

}  // namespace

LookAlikeLinter::LookAlikeLinter(const std::vector<RuleRow>& rules, const WordSet& dictionary,
                                 const RestoreOptions& restore)
    : restorer_(rules, restore),
      russian_(restore.russian),
      onlyWithCyrillic_(restore.contextWords > 0),
      valuesAreAscii_(std::all_of(rules.begin(), rules.end(),
                                  [](const RuleRow& r) {
                                      return std::all_of(r.value.begin(), r.value.end(),
                                                         [](char c) { return static_cast<unsigned char>(c) < 0x80; });
                                  })),
      dictionary_(dictionary),
      latin_(rules, EnglishCheck(restore.english)) {
    std::array<bool, 256> keeps{};  // in a value, or a mark restore copies
    for (const RuleRow& r : rules)
        for (char c : r.value) keeps[static_cast<unsigned char>(c)] = true;
    for (int b = 0; b < 256; ++b) {
        if (IsRestoreMark(static_cast<char>(b))) keeps[b] = true;
        kinds_[b] =
            static_cast<unsigned char>(kByteKinds[b] | (kByteKinds[b] == kNotCyrillic && !keeps[b] ? kInNoValue : 0));
    }
}

template <typename Found>
void LookAlikeLinter::Findings(std::string_view text, std::size_t from, std::size_t to, LineStart at,
                               Found&& found) const {
    LineCounter lines(text, from, at);
    std::string restored, fixed;
    LintFinding f;
    auto report = [&](std::size_t wordBegin, std::size_t begin, std::size_t end, std::string_view fix) {
        const LineStart line = lines.At(begin);
        f.wordOffset = wordBegin;
        f.offset = begin;
        f.length = end - begin;
        f.line = line.line;
        f.column = static_cast<std::int64_t>(begin - line.offset) + 1;
        f.fixed = fix;
        found(f);
    };
    const char* t = text.data();
    std::size_t i = from;
    for (;;) {
        // A word of Cyrillic letters only holds no look-alike of either
        // direction: only words with another byte are looked at.
        const std::size_t candidate = NextCandidate(t, i, to);
        if (candidate == to) return;
        std::size_t begin = candidate;
        while (begin > i && !IsWordBreak(t[begin - 1])) --begin;
        unsigned seen = 0;
        i = begin;
        for (unsigned k; i < to && !((k = kinds_[static_cast<unsigned char>(t[i])]) & kBreak); ++i) seen |= k;
        // The candidate may still be a rarer Cyrillic letter.
        if (!(seen & kNotCyrillic) || (seen & (kInNoValue | kCyrillic)) == kInNoValue) continue;
        const std::string_view word(t + begin, i - begin);

        if (restored.size() < word.size()) restored.resize(std::max(word.size(), 2 * restored.size()));
        const std::size_t n = restorer_.RestoreInText(text, begin, i, dictionary_, restored.data());
        if (n != std::string_view::npos) {
            // A whole word of letters whose Latin form is English stays Latin,
            // unless it is as well a Russian word written mostly in Cyrillic.
            if (latin_.ChecksEnglish()) {
                bool wholeRun = false;
                latin_.ForEachMixedRun(word,
                                       [&](std::size_t b, std::size_t e) { wholeRun = b == 0 && e == word.size(); });
                const LatinWordRule rule = wholeRun ? latin_.Fix(word, fixed) : LatinWordRule::None;
                if (rule != LatinWordRule::None && latin_.IsEnglishWord(fixed) &&
                    (MostlyAscii(word) || russian_ == nullptr ||
                     !russian_->Knows(std::string_view(restored.data(), n)))) {
                    f.direction = LookAlikeDirection::CyrillicInLatin;
                    f.rule = LookAlikeRule::EnglishWord;
                    report(begin, begin, i, fixed);
                    continue;
                }
            }
            f.direction = LookAlikeDirection::LatinInCyrillic;
            f.rule = std::any_of(word.begin(), word.end(), IsCyrillicLetter) ? LookAlikeRule::MixedScript
                                                                             : LookAlikeRule::Dictionary;
            report(begin, begin, i, std::string_view(restored.data(), n));
            continue;
        }
        if (!(seen & kCyrillic)) continue;
        latin_.ForEachMixedRun(word, [&](std::size_t b, std::size_t e) {
            const LatinWordRule rule = latin_.Fix(word.substr(b, e - b), fixed);
            if (rule == LatinWordRule::None) return;
            f.direction = LookAlikeDirection::CyrillicInLatin;
            f.rule = rule == LatinWordRule::MostlyLatin ? LookAlikeRule::MostlyLatin : LookAlikeRule::EnglishWord;
            report(begin, begin + b, begin + e, fixed);
        });
    }
}

bool LookAlikeLinter::HoldsCyrillic(std::string_view text) {
    return AnyHighByte(text, [](char c) { return IsCyrillicLetter(c); });
}

bool LookAlikeLinter::HoldsAsciiInWords(std::string_view text) {
    const char* t = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 64 <= n; i += 64) {
        std::uint64_t high = 0, lineEnds = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 16 * k));
            high |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(x))) << (16 * k);
            const __m128i ends =
                _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')));
            lineEnds |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(ends))) << (16 * k);
        }
        if (~(high | lineEnds | SearchDelimiterMask64(t + i)) != 0) return true;
    }
#endif
    for (; i < n; ++i)
        if (static_cast<unsigned char>(t[i]) < 0x80 && !IsWordBreak(t[i])) return true;
    return false;
}

void LookAlikeLinter::ForEachFinding(std::string_view text,
                                     const std::function<void(const LintFinding&)>& found) const {
    Findings(text, 0, text.size(), LineStart{}, found);
}

std::string LookAlikeLinter::Listing(std::string_view text, std::string_view lineEnd, unsigned pieces) const {
    const std::vector<std::size_t> bounds = PieceBounds(text, PiecesFor(text.size(), pieces));
    const std::size_t count = bounds.size() - 1;
    const std::vector<LineStart> starts = PieceLineStarts(text, bounds);
    std::vector<std::string> listings(count);
    OnThreads(count, [&](std::size_t i) {
        std::string& out = listings[i];
        Findings(text, bounds[i], bounds[i + 1], starts[i], [&](const LintFinding& f) {
            char number[20];
            out.append(number, std::to_chars(number, number + sizeof number, f.line).ptr);
            out += ':';
            out.append(number, std::to_chars(number, number + sizeof number, f.column).ptr);
            out += '\t';
            out += text.substr(f.offset, f.length);
            out += '\t';
            out += f.fixed;
            out += lineEnd;
        });
    });
    std::string out = std::move(listings[0]);
    for (std::size_t i = 1; i < count; ++i) {
        out += listings[i];
        std::string().swap(listings[i]);
    }
    return out;
}

}  // namespace zerkalon
