#include "app/search_start.h"

#include <utility>

#include "engine/rules_table.h"

namespace zerkalon::app {

std::optional<StartProblem> SearchStartRefusal(const SearchSources& sources) {
    return CheckStart(sources.Rules().LineCount(), sources.HasText() ? 1 : 0);
}

SearchStart StartSearch(SearchSources& sources, SearchObserver& observer) {
    SearchStart start;
    start.refused = SearchStartRefusal(sources);
    if (start.refused) return start;
    SearchInput input;
    // The text first: in the window the longest read, and the one the
    // progress window shows itself for.
    sources.ReadText(input);
    input.rules = RuleRowsOf(sources.Rules());
    input.options = sources.Options();
    if (input.options.onlyNewWords) input.dictionaryText = sources.ReadDictionary();
    start.result = RunSearch(std::move(input), observer);
    return start;
}

}  // namespace zerkalon::app
