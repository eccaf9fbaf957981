// The conversion a rules table defines, letter by letter: which letters a
// rule allows (LetterFilter) and a word's Latin form (Substitution). The
// search run's stages and the look-alike commands (mirror, restore,
// detect) convert through these, so both read the rules alike.
//
// Texts are Windows-1251 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zerkalon {

class RulesTable;

// A rule as a run reads it: the key's first byte is the letter it is for.
struct RuleRow {
    std::string key;
    std::string value;
    friend bool operator==(const RuleRow&, const RuleRow&) = default;
};
// The rules of a rules table in line order; one empty rule when it has no
// lines.
std::vector<RuleRow> RuleRowsOf(const RulesTable& rules);

// Upper limit of one converted word in the substitution stage.
inline constexpr std::size_t kMaxConvertedWordLength = 1u << 20;

// Why a conversion failed, and with it the search run or look-alike command
// that made it.
struct SearchFailure {
    enum class Cause {
        EmptyKey,     // a rule with an empty key, met by the letter filter
        LoopingRule,  // the rule's substitution leads back to itself
        TooLongWord,  // the rule's substitution grows a word past the limit
                      // (ruleIndex -1: the word itself is longer)
        EmptyWord,    // an empty word reached the capitalising
        OutOfMemory,
    };
    Cause cause = Cause::OutOfMemory;
    // The broken rule for the causes that have one: its index in
    // SearchInput::rules (for rules read from a rules table, RuleRowsOf,
    // the index of its line, 0 for the first), its key and value; -1 and
    // empty otherwise.
    int ruleIndex = -1;
    std::string key;
    std::string value;
    friend bool operator==(const SearchFailure&, const SearchFailure&) = default;
};

// The letter filter's verdict on every byte: the rules in order, the first
// whose key starts with the byte (or, with latinAlsoAllowed, whose value does)
// allows it; a rule with an empty key (or, with latinAlsoAllowed, an empty value)
// reached first makes the letter an error naming that rule.
class LetterFilter {
public:
    enum class Verdict : std::uint8_t { Reject, Accept, BrokenRule };

    LetterFilter(const std::vector<RuleRow>& rules, bool latinAlsoAllowed);

    Verdict Of(char letter) const { return verdict_[static_cast<unsigned char>(letter)]; }
    // For a BrokenRule verdict: the rule's index.
    int BrokenRuleOf(char letter) const { return broken_[static_cast<unsigned char>(letter)]; }

private:
    Verdict verdict_[256];
    std::int16_t broken_[256];
};

// The Latin substitution of one word, letter by letter: a letter with a
// rule is replaced by the rule's value and the scan goes on at the value's
// second character (so later characters of a value are looked up as keys);
// an empty value removes its letter and passes over the one after it. Only
// keys of exactly one character apply; of several, the first.
class Substitution {
public:
    // Keeps a reference to `rules`.
    explicit Substitution(const std::vector<RuleRow>& rules);

    // Converts `word` into `out`. Returns false for a rule that loops or
    // grows the word too long, and says which in `failure`.
    bool Convert(std::string_view word, std::string& out, SearchFailure& failure);

private:
    // The letters whose expansions a piece of text is part of.
    struct Keys {
        std::uint64_t bits[4] = {};
        bool Has(unsigned char b) const { return (bits[b >> 6] >> (b & 63)) & 1u; }
        void Set(unsigned char b) { bits[b >> 6] |= std::uint64_t{1} << (b & 63); }
        bool None() const { return (bits[0] | bits[1] | bits[2] | bits[3]) == 0; }
    };
    // Text still to scan: the rest of the word under the rests of the
    // values being expanded.
    // `rule` is the word-level rule whose expansion the frame is part of
    // (-1: the word itself), the one a too long word is blamed on.
    struct Frame {
        const char* p;
        const char* end;
        Keys within;
        int rule;
    };
    bool Next(const char*& c, Keys& within, int& rule);
    bool Fail(SearchFailure::Cause cause, int rule, SearchFailure& failure) const;

    const std::vector<RuleRow>& rules_;
    int first_[256];  // the first rule of each one-character key, or -1
    std::vector<Frame> frames_;
};

}  // namespace zerkalon
