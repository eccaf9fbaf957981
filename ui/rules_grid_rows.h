// RulesGridRows: the rules table as the grid shows and edits it, in plain C++.
//
// Row 0 is the title row ("Кириллица", "Латиница"); row r (1-based) shows line
// r-1 split at its first "=" (no "=": empty key, the whole line as value).
// With no lines, row 1 is an empty placeholder row. RowCount is
// 1 + max(lines, 1). The grid's cursor stays on a real row whatever happens
// to the lines.
//
// Texts are Windows-1251 bytes.
#pragma once

#include <string>
#include <string_view>

#include "engine/rules_table.h"

namespace zerkalon::ui {

class RulesGridRows {
public:
    // Follows every change of the table's lines to keep the cursor on a row.
    explicit RulesGridRows(RulesTable& table);
    RulesGridRows(const RulesGridRows&) = delete;
    RulesGridRows& operator=(const RulesGridRows&) = delete;

    RulesTable& Table() { return table_; }
    WordList& Strings() { return table_.Strings(); }
    int LineCount() const { return table_.LineCount(); }
    int RowCount() const { return 1 + (LineCount() > 1 ? LineCount() : 1); }

    static std::string_view TitleCaption(int column);

    // Row 0: title captions. With no lines: "". Otherwise the key (column 0)
    // or value (any other column) of line row-1; WordListError past the
    // last line.
    std::string Cells(int column, int row) const;
    // Column 0 stores text "=" value, other columns key "=" text; replaces
    // line row-1 or adds a line at the end. A key with "=" raises RuleKeyError.
    void SetCells(int column, int row, std::string_view text);

    // Fills an empty current row, else adds at the end (append) or inserts
    // before the current row. Returns the row.
    int InsertRow(std::string_view key, std::string_view value, bool append);
    void DeleteRow(int row);

    // The cursor. Never on the title row, never past the last row.
    int Row() const { return row_; }
    int Col() const { return col_; }
    void SetCursor(int row, int col);

private:
    void ClampCursor();

    RulesTable& table_;
    int row_ = 1;
    int col_ = 0;
};

}  // namespace zerkalon::ui
