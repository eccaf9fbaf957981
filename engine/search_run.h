// RunSearch: one search run as a function of values.
//
// A run turns a source text into the list of converted candidate words,
// through these stages, each under its condition:
//   Splitting (LowerCase: the whole text lower-cased first): every delimiter
//     (space tab . , ! ? : ; " ( ) [ ] { } * \ / -) becomes CR LF
//                                                        -> publication 1
//   Sorting: sorted, case-insensitive build of the word list (repeats
//     dropped, the first form met stays);
//   ShortWordRemoval: words shorter than MinWordLength go -> publication 2
//   Capitalising (UpperCase): first letter of every word upper-cased
//                                                        -> publication 3
//   LetterFilter: words with a letter no rule allows go  -> publication 4
//   Substitution: Latin substitution of every letter with a rule
//                                                        -> publication 5
//   DictionaryRemoval (onlyNewWords): the words the dictionary holds go
//                                                        -> publication 6
// and the run completes.
//
// Stopping. The run asks the observer ShouldStop() after every item, before
// every stage, and every few thousand comparisons of the sorting (which has
// no items). A stop during the sorting leaves the word list empty. Once the answer is yes it calls Stopping() (once),
// no later stage begins, but every later publication still takes place, and the result says Stopped.
//
// Failure. An empty key met by the letter filter before the letter's own
// rule (an empty value only accepts no letter), a rule whose substitution
// never ends or grows a word beyond kMaxConvertedWordLength (a word longer
// than that with no rule to blame fails too), an empty word reaching
// the capitalising, and memory exhaustion end the run at once: no further
// stage or publication; the result says Failed and why.
//
// Bound of the substitution. A rule whose value leads, through the keys of
// its later characters, back to itself while it is being expanded (simplest:
// "а=xа") would grow the word forever. The run detects that exactly, at the
// first repeat. Every other rule set converts exactly letter by letter as
// the stage describes.
//
// Speed: one pass per stage, no stage quadratic in words or characters; the
// split text is built only if the observer builds publication 1.
//
// Memory: once split, the text is held only as its distinct lines in one
// arena, and the working list is that arena and an index of 8 bytes a word
// (CompactWordList); each stage's input goes as soon as the next has what it
// needs. So a text of only distinct words takes about twice its size.
//
// Texts are Windows-1251 bytes; line breaks are CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compact_word_list.h"
#include "engine/counts_text.h"
#include "engine/rule_conversion.h"
#include "engine/search_options.h"
#include "engine/word_arena.h"

namespace zerkalon {

// ---- Inputs.

struct SearchInput {
    std::string text;            // the source text
    std::vector<RuleRow> rules;  // in line order
    std::string dictionaryText;  // CR LF lines; read only by DictionaryRemoval
    SearchOptions options;
    // Instead of `text` (then ignored): the text already split, as its
    // distinct lines in order of first appearance (WordCollector: a text
    // read in pieces, never held whole). The run gives the same words as
    // from the text: LowerCase lower-cases these lines, the splitting stage
    // begins with the lines' bytes as items and has none, and publication 1
    // is the lines, each followed by CR LF.
    std::optional<WordArena> splitText = std::nullopt;
};

// ---- What a run tells while it goes.

enum class SearchStage : std::uint8_t {
    Splitting,
    Sorting,
    ShortWordRemoval,
    Capitalising,
    LetterFilter,
    Substitution,
    DictionaryRemoval,
};

// Where a stage is. `index` and `count` are what the stage counts (see
// SearchObserver); `removed` is the number of words the stage has removed.
struct ItemProgress {
    std::int64_t index = 0;
    std::int64_t count = 0;
    std::int64_t removed = 0;
};

// One publication: the text the run has reached after a stage.
class Publication {
public:
    virtual ~Publication() = default;
    // 1 to 6; publication 1 is the split text, the others the word list.
    virtual int Number() const = 0;
    // Builds the whole text (publication 1: the split text; later ones: the
    // list's lines each followed by CR LF). May be large; call only to show it.
    virtual std::string Build() const = 0;
    // CountText(Build()), computed without building the text.
    virtual TextCounts Counts() const = 0;
    // The working list behind publications 2-6 (sorted); null for
    // publication 1. Valid only during the call.
    virtual const CompactWordList* List() const = 0;
};

// Hears a run. All calls come from the thread that runs RunSearch, in this
// order: RunBegins; for each stage that runs, StageBegins, then its items;
// after each stage its publication (see the list above), whether or not the
// stage ran. Every call but ShouldStop is a notification.
//
// Items per stage (index / count / removed of ItemProgress):
//   Splitting: ItemDone per delimiter (or per SplitReportEvery-th): index = the split text's characters
//     up to and including this delimiter's CR LF, count = the split text's
//     length so far (the text's length plus one per delimiter met).
//   ShortWordRemoval: ItemDone per word after its decision: index = the
//     word's index after it (one less after a removal: -1 when the first
//     word goes), count = words in the list as it stands.
//   Capitalising: ItemDone per word, count = the words.
//   LetterFilter: ItemBegins per word (index = its position in the list as
//     it stands, count = that list's length), then ItemAdvances for each of
//     its letters that a rule allows, until one is not allowed.
//   Substitution: ItemBegins per word, before it is converted.
//   DictionaryRemoval: ItemBegins per word; ItemDone after the decision,
//     count = words left (one less when the word went).
// Sorting has no items. `items` of StageBegins is what the stage starts
// with: the text's length, or the number of words.
//
// Cost: a large text makes millions of item calls; each should be cheap.
class SearchObserver {
public:
    virtual ~SearchObserver() = default;
    // The options say which stages will run.
    virtual void RunBegins(const SearchOptions& options) { (void)options; }
    virtual void StageBegins(SearchStage stage, std::int64_t items) {
        (void)stage;
        (void)items;
    }
    virtual void ItemBegins(const ItemProgress& progress) { (void)progress; }
    virtual void ItemAdvances(const ItemProgress& progress) { (void)progress; }
    virtual void ItemDone(const ItemProgress& progress) { (void)progress; }
    virtual void Published(const Publication& publication) { (void)publication; }
    // Asked after every item and between stages (in the splitting, after
    // every item reported).
    virtual bool ShouldStop() { return false; }
    // The splitting reports the first delimiter, then every n-th, and the
    // last (before anything else is heard), so an observer that shows the
    // progress only now and then is spared millions of calls it would drop.
    // 1: every delimiter. The reports keep pace with the words collected
    // on the other threads, so they run on evenly until the splitting ends.
    virtual std::int64_t SplitReportEvery() const { return 1; }
    // The run honours a stop: the stage in progress (if any) ends here.
    virtual void Stopping() {}
};

// ---- The result.

enum class SearchEnd {
    Completed,
    Stopped,  // ShouldStop said yes; later publications done
    Failed,   // later stages and publications skipped
};

struct SearchResult {
    SearchEnd end = SearchEnd::Completed;
    // The last published list (empty when the run failed before
    // publication 6).
    std::vector<std::string> words;
    // For a completed run: words found, and the words the dictionary held
    // (only when DictionaryRemoval ran).
    std::int64_t found = 0;
    std::optional<std::int64_t> repeats;
    std::optional<SearchFailure> failure;  // set when Failed
};

// Runs every stage to its end. Never throws: a failure is in the result.
SearchResult RunSearch(SearchInput input, SearchObserver& observer);

// ---- Start command.

enum class StartProblem {
    NoRules,  // the rules table has no lines (its title row does not count)
    NoText,   // the source text is empty (blanks are not empty)
};
// The start checks, rules before text. Nothing when a run may start.
std::optional<StartProblem> CheckStart(int ruleLineCount, std::size_t sourceTextLength);

}  // namespace zerkalon
