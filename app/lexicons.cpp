/*
 * Gathers the Russian and English dictionaries into one Lexicons value, read either at once or on
 * the first lookup. A dictionary that is not found leaves its pointer null, and kNoLexicon leaves
 * both null.
 */
#include "app/lexicons.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "lexicon/hunspell_lexicon.h"

namespace zerkalon::app {
namespace {

// A hunspell dictionary read on the first question, by whichever thread asks
// first; the others wait for it.
class LoadedWhenAsked final : public Lexicon {
public:
    explicit LoadedWhenAsked(HunspellFiles files) : files_(std::move(files)) {}
    bool Knows(std::string_view word) const override {
        // If the load throws, the flag stays unset: the caller gets the exception and the next
        // question tries the load again.
        std::call_once(loaded_, [this] { lexicon_ = LoadHunspellLexicon(files_); });
        return lexicon_->Knows(word);
    }

private:
    HunspellFiles files_;
    // A once_flag can be neither copied nor moved, so the object has to be built in place, as
    // make_shared does below.
    mutable std::once_flag loaded_;
    mutable std::unique_ptr<Lexicon> lexicon_;
};

}  // namespace

Lexicons LoadLexicons(std::string_view russianPath) {
    Lexicons l;
    if (russianPath == kNoLexicon) return l;
    // A path that was given skips the search, so a missing file comes to light in the load.
    const std::optional<HunspellFiles> russian =
        russianPath.empty() ? FindHunspellDictionary("ru_RU") : HunspellFilesOf(russianPath);
    if (russian) l.russian = LoadHunspellLexicon(*russian);
    if (const std::optional<HunspellFiles> english = FindHunspellDictionary("en_US"))
        l.english = LoadHunspellLexicon(*english);
    return l;
}

Lexicons LoadLexiconsWhenAsked(std::string_view russianPath) {
    Lexicons l;
    if (russianPath == kNoLexicon) return l;
    if (!russianPath.empty()) {
        l.russian = LoadHunspellLexicon(HunspellFilesOf(russianPath));
    } else if (std::optional<HunspellFiles> russian = FindHunspellDictionary("ru_RU")) {
        l.russian = std::make_shared<LoadedWhenAsked>(std::move(*russian));
    }
    if (std::optional<HunspellFiles> english = FindHunspellDictionary("en_US"))
        l.english = std::make_shared<LoadedWhenAsked>(std::move(*english));
    return l;
}

std::string UnreadableLexiconMessage(std::string_view russianPath) {
    return "cannot read the lexicon '" + std::string(russianPath.empty() ? kHunspellFolder : russianPath) + "'";
}

}  // namespace zerkalon::app
