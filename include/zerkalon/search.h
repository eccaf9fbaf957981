// Finding the words: the search run over one text or many, and the
// part/merge steps that split it over machines (zerkalon-cli --partial and
// --merge). Texts are in options.encoding (UTF-8 unless set), and so are
// the words returned.
//
//   auto rules = zerkalon::Rules::FromFile("default.zkp");
//   std::vector<std::string> words = zerkalon::FindWords("Мама мыла раму", rules);
//   // words == {"MaMa", "paMy"}: the words written only with letters the rules allow, converted
//
//   // The same words from two machines: each makes the part of its shard ...
//   std::string a = zerkalon::Partial({shard1});
//   std::string b = zerkalon::Partial({shard2});
//   // ... and one merges them in text order.
//   auto same = zerkalon::Merge({a, b}, rules);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zerkalon/data.h"
#include "zerkalon/errors.h"
#include "zerkalon/export.h"
#include "zerkalon/options.h"

namespace zerkalon {

// The words a completed search run over `text` leaves, in the run's order,
// exactly as zerkalon-cli prints them; RuleError when a rule breaks the run,
// TextError when `rules` has no rules, OptionError for a minLength outside
// 3..100. An empty text has no words. A NUL character ends the text.
ZERKALON_API std::vector<std::string> FindWords(std::string_view text, const Rules& rules,
                                                const Dictionary& dictionary = {}, const Options& options = {});

// The same for several texts searched as one, as if joined by line breaks
// (zerkalon-cli TEXT1 TEXT2 ...).
ZERKALON_API std::vector<std::string> FindWords(const std::vector<std::string_view>& texts, const Rules& rules,
                                                const Dictionary& dictionary = {}, const Options& options = {});

// The words a search run over the files finds, each file read as
// zerkalon-cli reads its TEXTs: in pieces (no file is held whole), its
// encoding the one named in `encoding`, else told from its own bytes
// (options.encoding is not read). The words are exactly what
// `zerkalon-cli FILE...` prints, in the encoding it prints them in, given
// beside them. FileError for a file that cannot be read; errors otherwise
// as FindWords.
//
//   const zerkalon::FoundWords found = zerkalon::FindWordsInFiles({"a.txt", "b.txt"}, rules);
//   // found.words in found.encoding, the first file's that showed one
struct FoundWords {
    std::vector<std::string> words;
    TextEncoding encoding = TextEncoding::Windows1251;
};
ZERKALON_API FoundWords FindWordsInFiles(const std::vector<std::string>& paths, const Rules& rules,
                                         const Dictionary& dictionary = {}, const Options& options = {},
                                         std::optional<TextEncoding> encoding = std::nullopt);

// The part file (bytes) of the texts, joined as FindWords joins them: what
// they contribute to a search run (their distinct words in order of first
// appearance), as zerkalon-cli --partial writes it. Reads only
// options.lowerCase and options.encoding.
ZERKALON_API std::string Partial(const std::vector<std::string_view>& texts, const Options& options = {});

// The words of one search run over the texts of the parts in the order
// given, exactly what FindWords over those texts gives (zerkalon-cli
// --merge); TextError for bytes that are no part file, or a part made with
// lowerCase when options.lowerCase is not set; errors otherwise as FindWords.
ZERKALON_API std::vector<std::string> Merge(const std::vector<std::string_view>& parts, const Rules& rules,
                                            const Dictionary& dictionary = {}, const Options& options = {});

}  // namespace zerkalon
