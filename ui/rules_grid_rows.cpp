/*
 * Maps grid rows onto the lines of a rules table, splitting a line into key and value on read and
 * joining them again on write. No cell text is kept here. Edits go through the table's word list,
 * whose change callback pulls the cursor back into range.
 */
#include "ui/rules_grid_rows.h"

#include "engine/errors.h"

namespace zerkalon::ui {

RulesGridRows::RulesGridRows(RulesTable& table) : table_(table) {
    table_.Strings().SetOnChange([this](WordList&) { ClampCursor(); });
}

std::string_view RulesGridRows::TitleCaption(int column) {
    if (column == 0) return "\xCA\xE8\xF0\xE8\xEB\xEB\xE8\xF6\xE0";  // Кириллица
    if (column == 1) return "\xCB\xE0\xF2\xE8\xED\xE8\xF6\xE0";      // Латиница
    return {};
}

std::string RulesGridRows::Cells(int column, int row) const {
    if (row == 0) return std::string(TitleCaption(column));
    if (LineCount() == 0) return {};
    const std::string& line = table_.Strings().Get(row - 1);
    return std::string(column == 0 ? RulesTable::KeyOf(line) : RulesTable::ValueOf(line));
}

void RulesGridRows::SetCells(int column, int row, std::string_view text) {
    std::string line;
    if (column == 0) {
        // Refused before anything is stored: key "a=b" with value "c" would read back as "a" and
        // "b=c".
        if (text.find('=') != std::string_view::npos) throw RuleKeyError(kKeyEqualsMessage);
        line.append(text).append("=").append(Cells(1, row));
    } else {
        line.append(Cells(0, row)).append("=").append(text);
    }
    if (row - 1 < LineCount()) {
        table_.Strings().Put(row - 1, std::move(line));
    } else {
        table_.Strings().Add(std::move(line));
    }
}

int RulesGridRows::InsertRow(std::string_view key, std::string_view value, bool append) {
    // False on the placeholder of an empty table (1 - 1 < 0 fails), so a line is added there, not
    // filled.
    const bool rowHoldsLine = row_ - 1 < LineCount();
    if (rowHoldsLine && Cells(0, row_).empty() && Cells(1, row_).empty()) {
        const int row = row_;
        SetCells(0, row, key);
        SetCells(1, row, value);
        return row;
    }
    std::string line = std::string(key) + "=" + std::string(value);
    if (append) return table_.Strings().Add(std::move(line)) + 1;
    const int row = row_;
    table_.Strings().Insert(row - 1, std::move(line));
    return row;
}

void RulesGridRows::DeleteRow(int row) { table_.Strings().Delete(row - 1); }

void RulesGridRows::SetCursor(int row, int col) {
    row_ = row;
    col_ = col;
    ClampCursor();
}

void RulesGridRows::ClampCursor() {
    // When 5 lines shrink to 3, RowCount is 4 and a cursor on 5 moves to 3.
    if (row_ > RowCount() - 1) row_ = RowCount() - 1;
    if (row_ < 1) row_ = 1;
}

}  // namespace zerkalon::ui
