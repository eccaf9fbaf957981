// SearchRun: one execution of the search pipeline, and the start command's
// checks that come before it.
//
// A run turns the results text (the source) into the list of converted
// candidate words, through these stages, each under its condition:
//   0 set-up (LowerCase: the whole text lower-cased first), stage bar max
//     4 + UpperCase + UniqOnly, stepped once;
//   1 splitting: every delimiter (space tab . , ! ? : ; " ( ) [ ] { } * \ / -)
//     becomes CR LF; one report per delimiter;         -> publication 1
//   2 sorted, case-insensitive build of the word list (repeats dropped, the
//     first form met stays), 3 removal of words shorter than MinWordLength;
//                                                      -> publication 2
//   4 (UpperCase) first letter of every word upper-cased -> publication 3
//   5 removal of words with a letter no rule allows     -> publication 4
//   6 Latin substitution of every letter with a rule    -> publication 5
//   7 (UniqOnly) removal of the words the dictionary holds -> publication 6
//   8 completion: summary, bars reset, add-to-dictionary enabled.
// Every publication writes the results text and its counts, then processes
// messages. A stage runs only while Proceed() is true; once it is found
// false the abort report is written ("Процесс прерван!" and three empty
// lines) by the stage that noticed it, or right away when it was noticed
// between stages (so the window never keeps asking to wait after a stop),
// no later stage runs, but every later publication still takes place.
//
// Error path: any error inside the run (an empty key or a reached empty value
// in the letter filter, memory exhaustion, a looping substitution) ends it at
// once: no further stage or publication, one error message box (caption
// "Ошибка!", error icon); the window keeps what the last report left.
//
// Bound of the substitution. A rule whose value leads, through the keys of
// its later characters, back to itself while it is being expanded (simplest:
// "а=xа") would grow the word forever. The run detects that exactly, at the
// first repeat, and fails with LoopingRuleMessage() naming the rule. A
// converted word longer than kMaxConvertedWordLength bytes (possible only
// with rule sets whose expansions multiply) fails with
// TooLongWordMessage(). Every other rule set converts exactly letter by
// letter as the stage describes.
//
// Speed: one pass per stage, no stage quadratic in words or characters; the
// split text is built only if the host builds publication 1.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "search_host.h"

namespace zerkalon {

// ---- Start command.

// Why a start is refused: the message box to show (caption "Внимание",
// information icon).
struct StartRefusal {
    std::string text;
    std::string caption;
    MessageIcon icon;
};

// The start checks, rules before text: "Правила не загружены!" when the rules
// have no lines (the title row does not count), else "Сначала загрузи текст
// для анализа!" when the results text is empty (blanks are not empty).
// Nothing when a run may start; the caller then sets Proceed and runs.
std::optional<StartRefusal> CheckStart(int ruleLineCount, std::size_t resultsTextLength);

// ---- The run.

enum class RunOutcome {
    Completed,  // stage 8 done
    Aborted,    // Proceed found false; later publications done, no summary
    Failed,     // error path: message shown, later stages and publications skipped
};

// Upper limit of one converted word in the substitution stage.
inline constexpr std::size_t kMaxConvertedWordLength = 1u << 20;

class SearchRun {
public:
    explicit SearchRun(SearchHost& host) : host_(host) {}
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // Runs every stage to its end; returns how the run ended. Never throws:
    // errors take the error path and are reported through the host.
    RunOutcome Execute();

private:
    SearchHost& host_;
};

// The error path's texts (Windows-1251).
std::string RunErrorMessage();  // "Фигня случилась, батенька! ..."
std::string RunErrorCaption();  // "Ошибка!"
// Our own messages for substitution rules that never end, naming the rule
// as its line "key=value".
std::string LoopingRuleMessage(std::string_view key, std::string_view value);
std::string TooLongWordMessage(std::string_view key, std::string_view value);

}  // namespace zerkalon
