#include "engine/latin_words.h"

#include <algorithm>
#include <utility>

#include "engine/look_alikes.h"

namespace zerkalon {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

LatinWords::LatinWords(const std::vector<RuleRow>& rules, WordCheck isEnglishWord)
    : isEnglishWord_(std::move(isEnglishWord)) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (IsAsciiLetter(c)) {
            kind_[b] = Kind::Latin;
        } else if (IsCyrillicLetter(c)) {
            kind_[b] = Kind::Cyrillic;
            const auto rule = std::find_if(rules.begin(), rules.end(),
                                           [c](const RuleRow& r) { return r.key.size() == 1 && r.key[0] == c; });
            if (rule != rules.end() && rule->value.size() == 1 && IsAsciiLetter(rule->value[0])) {
                kind_[b] = Kind::Mapped;
                latin_[b] = rule->value[0];
            }
        }
    }
}

bool LatinWords::WrittenAsAWord(std::string_view latin) {
    const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    const std::size_t capitals = static_cast<std::size_t>(std::count_if(latin.begin(), latin.end(), capital));
    return capitals == 0 || capitals == latin.size() || (capitals == 1 && capital(latin.front()));
}

LatinWordRule LatinWords::Fix(std::string_view run, std::string& fixed) const {
    fixed.resize(run.size());
    std::size_t latin = 0, mapped = 0;
    for (std::size_t k = 0; k < run.size(); ++k) {
        const unsigned char b = static_cast<unsigned char>(run[k]);
        switch (kind_[b]) {
            case Kind::Latin:
                ++latin;
                fixed[k] = run[k];
                break;
            case Kind::Mapped:
                ++mapped;
                fixed[k] = latin_[b];
                break;
            case Kind::Other:
            case Kind::Cyrillic:
                return LatinWordRule::None;
        }
    }
    if (latin == 0 || mapped == 0) return LatinWordRule::None;
    // Cyrillic letters only after all the Latin ones are a Russian ending
    // on a Latin word (UIDов, Linuxе) unless an English word comes out: two
    // letters or more, or one of the one-letter endings а, е, у. A single
    // other letter there is rather a slip of the keyboard (greр, ftр).
    const bool latinFirst = std::all_of(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(latin),
                                        [this](char c) { return kind_[static_cast<unsigned char>(c)] == Kind::Latin; });
    const char last = run.back();
    const bool ending = latinFirst && (mapped >= 2 || last == '\xE0' || last == '\xE5' || last == '\xF3');
    if (latin > mapped && !ending) return LatinWordRule::MostlyLatin;
    if (IsEnglishWord(fixed)) return LatinWordRule::EnglishWord;
    return LatinWordRule::None;
}

}  // namespace zerkalon
