// RulesGrid: the rules grid of the rules page, a view over the engine's
// RulesTable (through RulesGridRows) with the title row as header ("Кириллица", "Латиница"), the key
// column 200 pixels wide and the value column filling the rest, rows 18 pixels
// high.
//
// Editing, as a user of the rules page expects:
//  - typing into a cell (a character, Backspace, F2 or Enter opens the editor;
//    Enter again closes it) writes every change through at once; on the
//    placeholder row of an empty table an empty line is added first;
//  - "=" typed into a key is refused through the general error display and the
//    key stays as it was;
//  - Insert (current key not empty) inserts an empty rule before the current
//    row; Down on the last row (current key not empty) adds one at the end;
//  - Ctrl+Delete deletes the current rule at once; Ctrl+Up/Ctrl+Down go to the
//    first or last row;
//  - Esc in a changed editor puts back the text it had when editing began;
//    otherwise Esc deletes the current rule when it is empty;
//  - leaving an empty rule (key and value empty) for another row deletes it.
//
// Latin letters in the cells are drawn apart from Cyrillic ones (LatinColour,
// dotted underline); hovering a cell shows each character's codes, hovering
// the header what the marks mean.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "engine/rules_table.h"
#include "ui/rules_grid_rows.h"

class QLineEdit;

namespace zerkalon::ui {

// The table as rows 0.. below a header; row r shows grid row r + 1.
class RulesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RulesModel(RulesGridRows& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Structural changes, told to the views.
    void AddLineForPlaceholder();
    void DeleteLine(int line);
    // RulesGridRows::InsertRow at the cursor; returns the grid row.
    int InsertRow(bool append);
    void CellChanged(int gridRow);
    void Reload();

private:
    RulesGridRows& rows_;
};

class RulesGrid : public QTableView {
    Q_OBJECT
public:
    explicit RulesGrid(QWidget* parent = nullptr);

    RulesTable& Table() { return table_; }
    RulesModel& Model() { return model_; }
    // The table's rows as the grid shows them, and the grid's cursor.
    RulesGridRows& Rows() { return rows_; }
    // After the table was replaced as a whole (a load).
    void Refresh();

    bool IsEditing() const { return state() == EditingState; }

    // Grid row (1-based, as the table counts) of the cursor.
    int CurrentRow() const;
    void SetCurrentCell(int gridRow, int column);

    // Write-through of the open editor's text into the cell; false (text put
    // back, error shown) when a key with "=" was refused. Used by the editor.
    bool WriteThrough(int gridRow, int column, QLineEdit* editor);
    void EscapeFromEditor(QLineEdit* editor, const QModelIndex& index);
    // Ctrl+Delete, Ctrl+Up and Ctrl+Down act on rows, an open cell editor
    // or not: true when `event` was one of them (the editor is closed first).
    bool RowKeyFromEditor(QLineEdit* editor, QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool RowIsEmptyLine(int gridRow) const;
    void DeleteEmptyCurrentRow();

    RulesTable table_;
    RulesGridRows rows_{table_};
    RulesModel model_;
    bool moving_ = false;
};

// The cell editor: a plain line edit that writes through on every change.
class RulesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RulesDelegate(RulesGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Cell text with its Latin letters marked (LatinColour, dotted underline).
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Everything was written through already.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    // Closes the editor without touching the cell.
    void Close(QWidget* editor) { emit closeEditor(editor, NoHint); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    RulesGrid* grid_;
};

}  // namespace zerkalon::ui
