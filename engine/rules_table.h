// RulesTable: the letter rules, one line "key=value" each, seen as the rows of
// a two-column grid below a title row. A thin layer over an unsorted WordList;
// nothing is looked up by key, every reader walks the rows by number.
//
// Row 0 is the title row ("Кириллица", "Латиница"); row r (1-based) shows line
// r-1 split at its first "=" (no "=": empty key, the whole line as value).
// With no lines, row 1 is an empty placeholder row. RowCount is
// 1 + max(lines, 1).
//
// Texts are Windows-1251 bytes; Strings().Text() and SetText are the rules
// file's content (storage's LoadRules and SaveRules read and write it).
#pragma once

#include <string>
#include <string_view>

#include "word_list.h"

namespace zerkalon {

class RulesTable {
public:
    // Holds one empty line, as a new main window does.
    RulesTable();
    RulesTable(const RulesTable&) = delete;
    RulesTable& operator=(const RulesTable&) = delete;

    // The rule lines; changing them keeps the cursor on a real row.
    WordList& Strings() { return strings_; }
    const WordList& Strings() const { return strings_; }
    int LineCount() const { return strings_.Count(); }
    int RowCount() const { return 1 + (LineCount() > 1 ? LineCount() : 1); }

    static std::string_view TitleCaption(int column);

    // Row 0: title captions. With no lines: "". Otherwise the key (column 0)
    // or value (any other column) of line row-1; EStringListError past the
    // last line.
    std::string Cells(int column, int row) const;
    // Column 0 stores text "=" value, other columns key "=" text; replaces
    // line row-1 or adds a line at the end. A key with "=" raises EKeyError.
    void SetCells(int column, int row, std::string_view text);

    // See the rules table editing: fills an empty current row, else adds at
    // the end (append) or inserts before the current row. Returns the row.
    int InsertRow(std::string_view key, std::string_view value, bool append);
    void DeleteRow(int row);

    // The grid cursor. Never on the title row, never past the last row.
    int Row() const { return row_; }
    int Col() const { return col_; }
    void SetCursor(int row, int col);

    // Splits a rule line at its first "="; nothing is trimmed.
    static std::string_view KeyOf(std::string_view line);
    static std::string_view ValueOf(std::string_view line);

private:
    void ClampCursor();

    WordList strings_;
    int row_ = 1;
    int col_ = 0;
};

}  // namespace zerkalon
