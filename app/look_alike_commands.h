// The window's look-alike commands on the search page's text: mirror it into
// Latin look-alikes, restore look-alike words to Cyrillic, and find them
// (the engine's look_alikes.h over the text as the window holds it).
//
// They read the rules as the grid holds them, the dictionary text and the
// search options (MinWordLength and latinAlsoAllowed; the case switches do not apply:
// a rewrite never changes letter case). The page's text is taken in Unicode,
// so a character Windows-1251 lacks stays where it is: a word holding one is
// never rewritten nor found, and every byte outside the rewritten words
// stays as it was. A rewrite replaces the whole text in one assignment (one
// Undo step in the window), and only when some word changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/window_port.h"
#include "engine/look_alikes.h"
#include "engine/search_options.h"
#include "engine/search_run.h"

namespace zerkalon::app {

struct RewriteOutcome {
    std::int64_t rewrittenWords = 0;
    // The rules made the mirror fail (as a search run would fail on the same
    // words); the text is unchanged.
    std::optional<SearchFailure> failure;
};

// Every word whose letters the rules cover, or with `knownOnly` only those
// whose Latin form the dictionary holds, rewritten with its Latin
// look-alikes. TextAreaCapacityError (text unchanged) when the result would not
// fit a text area.
RewriteOutcome MirrorSearchTextCommand(WindowPort& window, const SearchOptions& options, bool knownOnly);

// Every look-alike word back in Cyrillic, as RestoreText restores it with
// `restore` (the lexicons). Never fails.
RewriteOutcome RestoreSearchTextCommand(WindowPort& window, const RestoreOptions& restore = {});

// A word restore would change, where the window shows it.
struct FoundLookAlike {
    std::size_t begin = 0, end = 0;  // bytes of SearchTextUnicode()
    std::int64_t line = 1;           // from 1
    std::int64_t column = 1;         // from 1, in characters
    std::string restored;            // its Cyrillic form, Windows-1251
};

// Exactly the words RestoreSearchTextCommand would change, in text order.
std::vector<FoundLookAlike> DetectLookAlikesCommand(WindowPort& window, const RestoreOptions& restore = {});

}  // namespace zerkalon::app
