#include "app/lexicons.h"

#include <optional>

#include "lexicon/hunspell_lexicon.h"

namespace zerkalon::app {

Lexicons LoadLexicons(std::string_view russianPath) {
    Lexicons l;
    if (russianPath == kNoLexicon) return l;
    const std::optional<HunspellFiles> russian =
        russianPath.empty() ? FindHunspellDictionary("ru_RU") : HunspellFilesOf(russianPath);
    if (russian) l.russian = LoadHunspellLexicon(*russian);
    if (const std::optional<HunspellFiles> english = FindHunspellDictionary("en_US"))
        l.english = LoadHunspellLexicon(*english);
    return l;
}

}  // namespace zerkalon::app
