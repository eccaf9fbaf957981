// Cyrillic letters hiding in Latin words ("сontain" with a Cyrillic с): the
// other direction of the look-alikes, fixed by the mirror substitution.
//
// Here a word is a run of letters: ASCII Latin letters and the Cyrillic
// letters of Windows-1251. A run is a candidate when it holds at least one
// Latin letter and at least one Cyrillic letter, and each of its Cyrillic
// letters is mapped to one Latin letter by the rules (the first rule whose
// key is that letter, as the mirror substitution takes it). A candidate is
// reported when more than half of its letters are Latin, or when its Latin
// form is an English word (written in small letters, with a capital first or
// in capitals). A run made only of Cyrillic letters is never a
// candidate, so Russian text gives nothing here. Nor is a run whose Cyrillic
// letters all come after its Latin ones, two or more of them or one of а, е,
// у (a Russian ending: UIDов, Linuxе), reported for most letters being
// Latin: only an English word ("cafе") is.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search_run.h"

namespace zerkalon {

// Whether a word (ASCII letters) is a word of a language; it may be asked
// from several threads at once.
using WordCheck = std::function<bool(std::string_view word)>;

// What made a Latin word with Cyrillic letters in it a finding.
enum class LatinWordRule : std::uint8_t {
    None,         // not reported
    MostlyLatin,  // more than half of its letters are Latin
    EnglishWord,  // its Latin form is an English word
};

class LatinWords {
public:
    // `isEnglishWord` may be empty: then only MostlyLatin reports.
    explicit LatinWords(const std::vector<RuleRow>& rules, WordCheck isEnglishWord = {});

    // ASCII Latin letters and Cyrillic letters: what runs are made of.
    bool IsLetter(char c) const { return kind_[static_cast<unsigned char>(c)] != Kind::Other; }
    bool ChecksEnglish() const { return static_cast<bool>(isEnglishWord_); }
    // Only a form written as English words are (small letters, a capital
    // first, or all capitals) is asked: "BoT" from "Boт" is no English word
    // however the lexicon takes it, and a lexicon not yet read is not read
    // for it.
    bool IsEnglishWord(std::string_view latin) const {
        return isEnglishWord_ && WrittenAsAWord(latin) && isEnglishWord_(latin);
    }

    // The rule that reports the run of letters `run`, with its Latin form in
    // `fixed`; None (and `fixed` meaningless) when it is not reported.
    LatinWordRule Fix(std::string_view run, std::string& fixed) const;

    // Calls found(begin, end) for each run of letters in `word` (offsets in
    // it) that may be a candidate: holding a Latin letter and a Cyrillic one
    // with a one-letter rule. Cheap enough to call on every word.
    template <typename Found>
    void ForEachMixedRun(std::string_view word, Found&& found) const {
        std::size_t begin = 0;
        bool latin = false, mapped = false;
        for (std::size_t k = 0; k <= word.size(); ++k) {
            const Kind kind = k < word.size() ? kind_[static_cast<unsigned char>(word[k])] : Kind::Other;
            if (kind == Kind::Other) {
                if (latin && mapped) found(begin, k);
                begin = k + 1;
                latin = mapped = false;
                continue;
            }
            latin |= kind == Kind::Latin;
            mapped |= kind == Kind::Mapped;
        }
    }

private:
    static bool WrittenAsAWord(std::string_view latin);
    enum class Kind : std::uint8_t {
        Other,     // no letter: ends a run
        Latin,     // an ASCII Latin letter
        Mapped,    // a Cyrillic letter a rule maps to one Latin letter
        Cyrillic,  // any other Cyrillic letter
    };
    std::array<Kind, 256> kind_{};
    std::array<char, 256> latin_{};  // Mapped: its Latin letter
    WordCheck isEnglishWord_;
};

}  // namespace zerkalon
