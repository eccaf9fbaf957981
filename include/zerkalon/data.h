// The rules table and the dictionary, each read once and then shared by any
// number of calls (copies are cheap and share the data; every call only
// reads it, so threads may share one too).
//
//   auto rules = zerkalon::Rules::FromFile("/usr/lib/zerkalon/default.zkp");
//   auto mine = zerkalon::Rules::FromText("а=a\nе=e\nо=o\n");
//   auto dict = zerkalon::Dictionary::FromWords({"Hello", "mama"});
//   bool known = dict.Holds("MAMA");  // true: letter case is ignored
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zerkalon/export.h"

namespace zerkalon {

// The letter rules, one "Cyrillic=Latin" line each, in line order.
class ZERKALON_API Rules {
public:
    // The rules of a file in any encoding the file shows, as zerkalon-cli
    // --rules reads it; FileError when it cannot be read, TextError when it
    // is not valid in its encoding, holds a NUL or a character Windows-1251
    // lacks.
    static Rules FromFile(const std::string& path);
    // The rules of a UTF-8 text of "key=value" lines (CR LF, CR or LF);
    // TextError as for FromFile.
    static Rules FromText(std::string_view utf8);
    // The rules of a rules file's bytes, their encoding detected as for a
    // file; TextError as for FromFile.
    static Rules FromBytes(std::string_view bytes);

    // The number of rule lines.
    std::size_t Size() const;
    // The rules as a rules file holds them: "key=value" lines ending in LF, UTF-8.
    std::string Text() const;

    struct Data;
    const Data& Internal() const { return *data_; }

private:
    explicit Rules(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    std::shared_ptr<const Data> data_;
};

// The dictionary of collected words (letter case ignored when asked).
class ZERKALON_API Dictionary {
public:
    // An empty dictionary: every word is new.
    Dictionary();
    // The words of a dictionary file in any encoding it shows, as
    // zerkalon-cli --dict reads it; FileError and TextError as for Rules.
    static Dictionary FromFile(const std::string& path);
    // The words of a UTF-8 text, one per line; TextError as for Rules.
    static Dictionary FromText(std::string_view utf8);
    // The given UTF-8 words; TextError for a word holding a line break or a
    // character Windows-1251 lacks.
    static Dictionary FromWords(const std::vector<std::string>& utf8Words);

    // The number of distinct words (letter case ignored).
    std::size_t Size() const;
    // Whether the dictionary holds the UTF-8 word, letter case ignored.
    bool Holds(std::string_view utf8Word) const;
    // The dictionary as its text was given: one word a line, each ending in LF, UTF-8.
    std::string Text() const;

    struct Data;
    const Data& Internal() const { return *data_; }

private:
    explicit Dictionary(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    std::shared_ptr<const Data> data_;
};

}  // namespace zerkalon
