// Lexicons read from hunspell dictionaries (a NAME.aff and a NAME.dic side
// by side), for restore's Russian words and the English ones beside them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/lexicon.h"

namespace zerkalon {

// The folder the installed hunspell dictionaries are looked for in.
inline constexpr std::string_view kHunspellFolder = "/usr/share/hunspell";

struct HunspellFiles {
    std::string aff;
    std::string dic;
};

// The two files a path names: "DIR/NAME" or either "DIR/NAME.aff" or
// "DIR/NAME.dic".
HunspellFiles HunspellFilesOf(std::string_view path);

// The installed dictionary of a language ("ru_RU", "en_US") in
// kHunspellFolder, when both its files are there.
std::optional<HunspellFiles> FindHunspellDictionary(std::string_view language);

// Loads a dictionary. Its words are in the encoding its .aff file names on
// its SET line (UTF-8, KOI8-R, ...); words are converted from Windows-1251
// on the way in. Throws FileOpenError when a file cannot be read.
std::unique_ptr<Lexicon> LoadHunspellLexicon(const HunspellFiles& files);

}  // namespace zerkalon
