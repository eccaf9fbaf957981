/*
 * Rebuilds the search stages as plain edits of a string, walking it by 1-based positions while it
 * grows or shrinks under the loop. DistinctWordsLiterally runs its text through SplitLiterally and
 * collects the resulting lines; the letter check and the substitution each stand alone and read
 * the rules in row order. No state is kept between calls.
 */
#include "tests/support/literal_search.h"

#include <set>
#include <string_view>

#include "engine/cp1251_case.h"
#include "engine/text_ops.h"
#include "engine/word_list.h"

namespace test {

LiteralSplit SplitLiterally(std::string t, int stopAfter) {
    LiteralSplit r;
    const std::string_view delimiters = " \t.,!?:;\"()[]{}*\\/-";
    for (long long i = 1; i <= static_cast<long long>(t.size()); ++i) {
        if (delimiters.find(zerkalon::CharAt(t, i)) == std::string_view::npos) continue;
        t[static_cast<std::size_t>(i - 1)] = '\r';
        // The LF lands right after the CR and is the next character visited; it is no delimiter,
        // so it is not split again. "a-b" becomes "a\r\nb" and reports (2, 4).
        zerkalon::InsertText("\n", t, i + 1);
        r.reports.push_back({i, static_cast<long long>(t.size())});
        // The count is at least 1 here, so a stopAfter of 0 or -1 never matches and the whole text
        // is split.
        if (static_cast<int>(r.reports.size()) == stopAfter) break;
    }
    r.text = std::move(t);
    return r;
}

std::optional<bool> LetterAllowedLiterally(char letter, const std::vector<zerkalon::RuleRow>& rules,
                                           bool latinAlsoAllowed, int* brokenRule) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const zerkalon::RuleRow& r = rules[i];
        if (r.key.empty()) {
            if (brokenRule) *brokenRule = static_cast<int>(i);
            return std::nullopt;
        }
        if (r.key[0] == letter) return true;
        // An empty value (a deletion rule) accepts no letter.
        if (latinAlsoAllowed && !r.value.empty() && r.value[0] == letter) return true;
    }
    return false;
}

std::optional<std::string> SubstituteLiterally(std::string word, const std::vector<zerkalon::RuleRow>& rules,
                                               std::size_t lengthLimit, long long* budget) {
    for (long long k = 1; k <= static_cast<long long>(word.size()); ++k) {
        for (const zerkalon::RuleRow& r : rules) {
            if (zerkalon::SameBytes(r.key, zerkalon::OneChar(zerkalon::CharAt(word, k)))) {
                zerkalon::InsertText(r.value, word, k);
                // The inserted value has pushed the letter to k + its size. Only the value's first
                // character is then passed over: with a=bc, "a" becomes "bc" and "c" is looked up
                // next. After an empty value the following letter slides into k and is skipped.
                zerkalon::DeleteText(word, k + static_cast<long long>(r.value.size()), 1);
                break;
            }
        }
        // Each step is charged the word's whole present length, so a growing word uses up the
        // budget faster than its letter count suggests.
        if (budget) *budget -= static_cast<long long>(word.size());
        if (word.size() > lengthLimit || (budget && *budget < 0)) return std::nullopt;
    }
    return word;
}

std::vector<std::string> DistinctWordsLiterally(std::string text, bool lowerCase) {
    text = text.substr(0, text.find('\0'));
    if (lowerCase) zerkalon::LowerCaseInPlace(text);
    std::vector<std::string> words;
    std::set<std::string> seen;
    zerkalon::ForEachTextLine(SplitLiterally(std::move(text)).text, [&](std::string_view line) {
        // The set only answers whether a line is new; the vector keeps the order of first
        // appearance, which the set would lose to sorting.
        if (seen.insert(std::string(line)).second) words.emplace_back(line);
    });
    return words;
}

std::vector<std::string> SplittingTexts() {
    return {
        W("мама, мыла раму."),
        "a-b/c\\d",
        "\r\n \r\n",
        "x\r y\n\rz",
        "...",
        W("слово"),
        " ",
        "l'apostrophe 1_2 \xAB" + W("кавычки") + "\xBB \x97 " + W("тире"),
        "(a)[b]{c}*d\"e\tf!g?h:i;j",
    };
}

std::vector<RuleLineSplit> RuleLineSplits() {
    return {{W("а"), "", W("а")},
            {"=x", "", "x"},
            {W("а=="), W("а"), "="},
            {"ab=cd=ef", "ab", "cd=ef"},
            {W(" а = a "), W(" а "), " a "},
            {"", "", ""}};
}

}  // namespace test
