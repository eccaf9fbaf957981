// The lexicons restore and detect consult, as the CLI and the window choose
// them: the installed Russian and English hunspell dictionaries where found,
// another Russian one by its path, or none.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/lexicon.h"
#include "engine/look_alikes.h"

namespace zerkalon::app {

// The word that turns the lexicons off where a path is asked for.
inline constexpr std::string_view kNoLexicon = "none";

struct Lexicons {
    std::shared_ptr<const Lexicon> russian;
    std::shared_ptr<const Lexicon> english;

    RestoreOptions Options() const {
        RestoreOptions o;
        o.russian = russian.get();
        o.english = english.get();
        return o;
    }
};

// `russianPath` empty: the installed ru_RU and en_US, each where both its
// files are found; kNoLexicon: none; else the Russian dictionary PATH
// ("DIR/NAME", NAME.aff or NAME.dic) and the installed en_US. Throws
// FileOpenError when a named dictionary cannot be read.
Lexicons LoadLexicons(std::string_view russianPath);

// The same, but the installed dictionaries are read only when first asked
// (a dictionary named by its path is read at once, so that a file that
// cannot be read is told before anything is done): a command over texts
// that never ask does not wait for them.
Lexicons LoadLexiconsWhenAsked(std::string_view russianPath);

// What a command says of a lexicon it cannot read: "cannot read the lexicon
// 'PATH'", naming the installed dictionaries' folder when no path was given.
std::string UnreadableLexiconMessage(std::string_view russianPath);

}  // namespace zerkalon::app
