// The search run's stages done literally, one operation at a time as they
// are described (the text split in place with insertions, each letter of
// the substitution replaced by inserting the rule's value and deleting the
// letter): the oracles the engine's tests and fuzz targets compare the run
// with.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "search_run.h"

namespace test {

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
// order, the first rule whose key, or with LatAlso whose value, starts with
// it; an empty value accepts none); nullopt when a rule with an empty key
// comes first: the run fails there, and `brokenRule` (when given) says which.
std::optional<bool> LetterAllowedLiterally(char letter, const std::vector<zerkalon::RuleRow>& rules, bool latAlso,
                                           int* brokenRule = nullptr);

// The substitution of one word, letter by letter, in place. Gives up
// (nullopt) once the word grows past `lengthLimit` or the characters
// scanned exceed `*budget` (rules that may never end); `budget` is
// decreased by the characters scanned.
std::optional<std::string> SubstituteLiterally(std::string word, const std::vector<zerkalon::RuleRow>& rules,
                                               std::size_t lengthLimit, long long* budget = nullptr);

}  // namespace test
