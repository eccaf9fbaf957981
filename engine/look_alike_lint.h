// Look-alikes of both directions in a whole text, as a linter reports them:
// Latin letters hiding in a Cyrillic word (the words restore changes,
// look_alikes.h) and Cyrillic letters hiding in a Latin word
// (latin_words.h).
//
// Each word (a run between word breaks) is looked at once, restore reading
// the text around it as it does in a whole text. When restore changes it, it
// is a Latin-in-Cyrillic finding, unless the whole word is a run of letters
// whose Latin form is an English word (RestoreOptions::english) and either
// most of its letters are Latin or the Russian lexicon does not know its
// restored form: then it is a Cyrillic-in-Latin one ("тax" is "tax", not
// "тах"; "сoр" stays "сор", "coр" is "cop"). Otherwise each run of letters
// inside it may be a Cyrillic-in-Latin finding ("x=сontain" holds
// "сontain"). Findings never overlap and come in text order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/latin_words.h"
#include "engine/lexicon.h"
#include "engine/look_alikes.h"
#include "engine/rule_conversion.h"
#include "engine/text_piece_threads.h"
#include "engine/word_set.h"

namespace zerkalon {

enum class LookAlikeDirection : std::uint8_t {
    LatinInCyrillic,  // fixed to Cyrillic by restore
    CyrillicInLatin,  // fixed to Latin by the mirror substitution
};

// The rule that decided a finding.
enum class LookAlikeRule : std::uint8_t {
    MixedScript,  // restore: the word holds Cyrillic letters and Latin look-alikes
    Dictionary,   // restore: a word of look-alikes only, which the dictionary or the Russian lexicon knows
    MostlyLatin,  // more than half of the word's letters are Latin
    EnglishWord,  // the word's Latin form is an English word
};

// "latin-in-cyrillic", "cyrillic-in-latin"; "mixed-script", "dictionary",
// "mostly-latin", "english-word".
std::string_view NameOf(LookAlikeDirection direction);
std::string_view NameOf(LookAlikeRule rule);

struct LintFinding {
    std::size_t wordOffset = 0;  // the word (between breaks) that holds it
    std::size_t offset = 0;      // of its first byte in the text
    std::size_t length = 0;
    std::int64_t line = 1;    // from 1; CR LF, CR and LF each end a line
    std::int64_t column = 1;  // from 1, in characters
    std::string_view fixed;   // valid during the call only
    LookAlikeDirection direction = LookAlikeDirection::LatinInCyrillic;
    LookAlikeRule rule = LookAlikeRule::MixedScript;
};

class LookAlikeLinter {
public:
    // The dictionary and the lexicons must outlive the linter.
    LookAlikeLinter(const std::vector<RuleRow>& rules, const WordSet& dictionary, const RestoreOptions& restore = {});

    // Calls `found` for every finding of a Windows-1251 text, in text order.
    void ForEachFinding(std::string_view text, const std::function<void(const LintFinding&)>& found) const;

    // Every finding as detect lists it: "LINE:COLUMN<TAB>WORD<TAB>FIXED" and
    // `lineEnd` per finding. The text is cut into `pieces` (0: one per core,
    // for a text of a few megabytes or more), each listed on a thread of its
    // own; the listing is the same whatever the pieces.
    std::string Listing(std::string_view text, std::string_view lineEnd, unsigned pieces = 0) const;

    // True when a text without a Cyrillic letter surely holds no finding:
    // every finding has one in its word or, for a word of Latin letters only
    // that restore changes, among the words around it; false when restore
    // was told to take such words whatever surrounds them
    // (RestoreOptions::contextWords 0).
    bool FindsOnlyWithCyrillic() const { return onlyWithCyrillic_; }
    // Whether a Windows-1251 text holds a Cyrillic letter; for a text of
    // other letters a pass far cheaper than a lint.
    static bool HoldsCyrillic(std::string_view text);

    // True when every rule's value is ASCII: then a look-alike of either
    // direction holds an ASCII letter or value, so a text where every ASCII
    // byte is a word break (Russian prose, its punctuation) holds none.
    bool ValuesAreAscii() const { return valuesAreAscii_; }
    // Whether a text (Windows-1251 or UTF-8: their ASCII bytes are the same
    // characters) holds an ASCII byte that is no word break.
    static bool HoldsAsciiInWords(std::string_view text);

private:
    template <typename Found>
    void Findings(std::string_view text, std::size_t from, std::size_t to, LineStart at, Found&& found) const;

    Restorer restorer_;
    const Lexicon* russian_;
    bool onlyWithCyrillic_;
    bool valuesAreAscii_;
    const WordSet& dictionary_;
    LatinWords latin_;
    std::array<unsigned char, 256> kinds_{};  // what each byte is to the word scan
};

}  // namespace zerkalon
