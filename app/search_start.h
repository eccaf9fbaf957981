// The start of a search run, one sequence for the window's "Запустить поиск
// слов" and for zerkalon-cli's search: the refusals (no rules, no text),
// reading the inputs, then RunSearch.
#pragma once

#include <optional>
#include <string>

#include "engine/search_options.h"
#include "engine/search_run.h"

namespace zerkalon {

class RulesTable;

namespace app {

// Where a run's inputs come from: the window's pages or zerkalon-cli's
// files. The start asks the cheap questions first and reads the text and the
// dictionary only once the run may begin.
class SearchSources {
public:
    virtual ~SearchSources() = default;
    virtual const RulesTable& Rules() const = 0;
    virtual bool HasText() const = 0;
    virtual SearchOptions Options() const = 0;
    // Fills the run's text: SearchInput::text, or the distinct lines already
    // split (SearchInput::splitText).
    virtual void ReadText(SearchInput& input) = 0;
    // The dictionary's working text; asked only when the run drops the words
    // it holds (onlyNewWords).
    virtual std::string ReadDictionary() = 0;
};

// Why a start is refused, rules before text, reading nothing; nothing when
// the run may begin.
std::optional<StartProblem> SearchStartRefusal(const SearchSources& sources);

// A run that began and ended, or the refusal that kept it from beginning
// (then nothing was read and the observer heard nothing).
struct SearchStart {
    std::optional<StartProblem> refused;
    SearchResult result;
};
SearchStart StartSearch(SearchSources& sources, SearchObserver& observer);

}  // namespace app
}  // namespace zerkalon
