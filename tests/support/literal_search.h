// The search run's stages done literally, one operation at a time as they
// are described (the text split in place with insertions, each letter of
// the substitution replaced by inserting the rule's value and deleting the
// letter): the oracles the engine's tests and fuzz targets compare the run
// with.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/rules_table.h"
#include "engine/search_run.h"
#include "tests/support/cp1251.h"

namespace test {

// Rule rows written as UTF-8 "key=value" lines, split as the rules table
// splits its lines.
inline std::vector<zerkalon::RuleRow> RuleRows(std::initializer_list<const char*> utf8Lines) {
    std::vector<zerkalon::RuleRow> rows;
    for (const char* l : utf8Lines) {
        const std::string line = W(l);
        rows.push_back(
            {std::string(zerkalon::RulesTable::KeyOf(line)), std::string(zerkalon::RulesTable::ValueOf(line))});
    }
    return rows;
}

// Words written in UTF-8, in the program's code page.
inline std::vector<std::string> Ws(std::initializer_list<const char*> utf8) {
    std::vector<std::string> v;
    for (const char* s : utf8) v.push_back(W(s));
    return v;
}

// Texts that meet every delimiter, each form of line break, and the
// characters that keep a word whole (apostrophe, digit, underscore,
// typographic quotes and dash).
std::vector<std::string> SplittingTexts();

// Rule lines and how a rules table splits each at its first "=" (no "=":
// the whole line is the value).
struct RuleLineSplit {
    std::string line, key, value;
};
std::vector<RuleLineSplit> RuleLineSplits();

// The splitting: every delimiter becomes CR LF, in place. `reports` holds
// (position, length) after each delimiter: the 1-based position of the
// delimiter's CR and the text's length then. Stops after `stopAfter`
// delimiters when that is positive.
struct LiteralSplit {
    std::string text;
    std::vector<std::pair<long long, long long>> reports;
};
LiteralSplit SplitLiterally(std::string text, int stopAfter = -1);

// Whether a rule allows `letter` as the letter filter reads the rules (in
// order, the first rule whose key, or with latinAlsoAllowed whose value, starts with
// it; an empty value accepts none); nullopt when a rule with an empty key
// comes first: the run fails there, and `brokenRule` (when given) says which.
std::optional<bool> LetterAllowedLiterally(char letter, const std::vector<zerkalon::RuleRow>& rules,
                                           bool latinAlsoAllowed, int* brokenRule = nullptr);

// The substitution of one word, letter by letter, in place. Gives up
// (nullopt) once the word grows past `lengthLimit` or the characters
// scanned exceed `*budget` (rules that may never end); `budget` is
// decreased by the characters scanned.
std::optional<std::string> SubstituteLiterally(std::string word, const std::vector<zerkalon::RuleRow>& rules,
                                               std::size_t lengthLimit, long long* budget = nullptr);

// The distinct words of a text as the word pass keeps them: the text cut at
// its first NUL, lower-cased when asked, split literally, and its lines (as a
// text area reads them) kept in order of first appearance.
std::vector<std::string> DistinctWordsLiterally(std::string text, bool lowerCase = false);

// The lines a set of distinct words holds, in its order.
template <class Lines>
std::vector<std::string> LinesOf(const Lines& words) {
    std::vector<std::string> out;
    words.ForEach([&](std::string_view line) { out.emplace_back(line); });
    return out;
}

}  // namespace test
