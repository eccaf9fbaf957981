/*
 * Supplies the wording around a search run: stage titles, refusals to start, the completion
 * summary and failure messages. Fixed texts come from the shared constants, while those with
 * numbers or rules are put together here. A failure message is made of two parts, the explanation
 * chosen by cause and a note naming the rule when there is one. The Russian literals are
 * Windows-1251 bytes written as escapes.
 */
#include "app/run_texts.h"

#include "app/search_texts.h"

namespace zerkalon {
namespace {

std::string RuleLine(std::string_view key, std::string_view value) {
    std::string s(key);
    s += '=';
    s += value;
    return s;
}

}  // namespace

// The presenter passes these titles to LineText::Fixed, which keeps just a view, so each must be a
// constant of static storage.
std::string_view StageTitle(SearchStage stage) {
    switch (stage) {
        case SearchStage::Splitting:
            return texts::kSplitTitle;
        case SearchStage::Sorting:
            return texts::kSortTitle;
        case SearchStage::ShortWordRemoval:
            return texts::kShortTitle;
        case SearchStage::Capitalising:
            return texts::kCapitalTitle;
        case SearchStage::LetterFilter:
            return texts::kFilterTitle;
        case SearchStage::Substitution:
            return texts::kSubstTitle;
        case SearchStage::DictionaryRemoval:
            return texts::kDictTitle;
    }
    return {};
}

std::string StartRefusalText(StartProblem problem) {
    // Any problem other than NoRules is told as a missing text, so a new StartProblem needs its
    // own branch.
    return std::string(problem == StartProblem::NoRules ? texts::kNoRules : texts::kNoText);
}

std::string StartRefusalCaption() { return std::string(texts::kAttention); }

CompletionLines CompletionLinesOf(std::int64_t found, std::optional<std::int64_t> repeats) {
    CompletionLines lines;
    lines.found = std::string(texts::kDoneFound) + std::to_string(found);
    // The presence of the count decides, not its value: with 0 repeats the found words are still
    // called new and the repeats line is still made. Without a count that line stays empty.
    if (repeats) {
        lines.found += texts::kDoneNewWords;
        lines.repeats = std::string(texts::kDoneRepeats) + std::to_string(*repeats);
        lines.repeats += texts::kDoneRemoved;
    } else {
        lines.found += texts::kDoneWords;
    }
    return lines;
}

std::string FailureCaption() { return std::string(texts::kErrorCaption); }

namespace {

// The second line under a failure's message: the rule and its line in the
// rules table, so the user finds it.
std::string RuleLineNote(const SearchFailure& failure) {
    if (failure.ruleIndex < 0) return {};
    // Правило в строке N: "key=value"
    return "\n\xCF\xF0\xE0\xE2\xE8\xEB\xEE \xE2 \xF1\xF2\xF0\xEE\xEA\xE5 " + std::to_string(failure.ruleIndex + 1) +
           ": \"" + RuleLine(failure.key, failure.value) + "\"";
}

std::string FailureLines(const SearchFailure& failure) {
    switch (failure.cause) {
        case SearchFailure::Cause::LoopingRule: {
            // Правило "<key=value>" зацикливается: подстановка снова и снова
            // приводит к той же букве. Исправь правила.
            std::string s("\xCF\xF0\xE0\xE2\xE8\xEB\xEE \"");
            s += RuleLine(failure.key, failure.value);
            s += "\" \xE7\xE0\xF6\xE8\xEA\xEB\xE8\xE2\xE0\xE5\xF2\xF1\xFF: "
                 "\xEF\xEE\xE4\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE0 \xF1\xED\xEE\xE2\xE0 \xE8 \xF1\xED\xEE\xE2\xE0 "
                 "\xEF\xF0\xE8\xE2\xEE\xE4\xE8\xF2 \xEA \xF2\xEE\xE9 \xE6\xE5 \xE1\xF3\xEA\xE2\xE5. "
                 "\xC8\xF1\xEF\xF0\xE0\xE2\xFC \xEF\xF0\xE0\xE2\xE8\xEB\xE0.";
            return s;
        }
        case SearchFailure::Cause::TooLongWord: {
            // The same cause covers two cases: without a rule the user's own word is too long,
            // with one the rule produced the long word. Both name the same limit.
            if (failure.ruleIndex < 0) {
                // Слово текста длиннее N символов. Раздели его или убери из текста.
                return "\xD1\xEB\xEE\xE2\xEE \xF2\xE5\xEA\xF1\xF2\xE0 \xE4\xEB\xE8\xED\xED\xE5\xE5 " +
                       std::to_string(kMaxConvertedWordLength) +
                       " \xF1\xE8\xEC\xE2\xEE\xEB\xEE\xE2. \xD0\xE0\xE7\xE4\xE5\xEB\xE8 \xE5\xE3\xEE "
                       "\xE8\xEB\xE8 \xF3\xE1\xE5\xF0\xE8 \xE8\xE7 \xF2\xE5\xEA\xF1\xF2\xE0.";
            }
            // Правило "<key=value>" даёт слишком длинное слово (больше N
            // символов). Исправь правила.
            std::string s("\xCF\xF0\xE0\xE2\xE8\xEB\xEE \"");
            s += RuleLine(failure.key, failure.value);
            s += "\" \xE4\xE0\xB8\xF2 \xF1\xEB\xE8\xF8\xEA\xEE\xEC \xE4\xEB\xE8\xED\xED\xEE\xE5 \xF1\xEB\xEE\xE2\xEE "
                 "(\xE1\xEE\xEB\xFC\xF8\xE5 ";
            s += std::to_string(kMaxConvertedWordLength);
            s += " \xF1\xE8\xEC\xE2\xEE\xEB\xEE\xE2). \xC8\xF1\xEF\xF0\xE0\xE2\xFC \xEF\xF0\xE0\xE2\xE8\xEB\xE0.";
            return s;
        }
        // These causes share the general error text; a rule index of 0 or more still adds the
        // rule's line in FailureMessage.
        case SearchFailure::Cause::EmptyKey:
        case SearchFailure::Cause::EmptyWord:
        case SearchFailure::Cause::OutOfMemory:
            break;
    }
    return std::string(texts::kRunError);
}

}  // namespace

std::string FailureMessage(const SearchFailure& failure) { return FailureLines(failure) + RuleLineNote(failure); }

}  // namespace zerkalon
