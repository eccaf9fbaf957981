// RulesTable: the letter rules, one line "key=value" each, in table order. A
// thin layer over an unsorted WordList; nothing is looked up by key, every
// reader walks the lines in order. A line is split at its first "=" (no "=":
// empty key, the whole line as value).
//
// Texts are Windows-1251 bytes; Strings().Text() and SetText are the rules
// file's content.
#pragma once

#include <string_view>

#include "engine/word_list.h"

namespace zerkalon {

class RulesTable {
public:
    // Holds one empty line, as a new main window does.
    RulesTable();
    RulesTable(const RulesTable&) = delete;
    RulesTable& operator=(const RulesTable&) = delete;

    WordList& Strings() { return strings_; }
    const WordList& Strings() const { return strings_; }
    int LineCount() const { return strings_.Count(); }

    // Splits a rule line at its first "="; nothing is trimmed.
    static std::string_view KeyOf(std::string_view line);
    static std::string_view ValueOf(std::string_view line);

private:
    WordList strings_;
};

}  // namespace zerkalon
