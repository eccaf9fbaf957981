/*
 * Shows the rules as an editable two-column Qt table. The model, the delegate and the grid all
 * work on one shared set of rows, rows_; a keystroke in a cell editor reaches it at once through
 * WriteThrough. Grid rows count from 1, model rows and lines from 0, hence the many conversions by
 * one. With no lines the table still shows one placeholder row. Lines are added and deleted
 * through the model so that the view hears of it, and moving_ keeps the selection changes a
 * deletion causes from deleting more.
 */
#include "ui/rules_grid.h"

#include <stdexcept>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "engine/errors.h"
#include "storage/cp1251_utf8.h"
#include "ui/error_display.h"
#include "ui/latin_marks.h"
#include "ui/qt_text.h"

namespace zerkalon::ui {
namespace {

// Both are dynamic properties of a cell's line editor: the text it opened with, which Escape
// brings back, and the mark that it has been filled.
constexpr const char* kOriginal = "zerkalonOriginalText";
constexpr const char* kStarted = "zerkalonEditStarted";
constexpr const char* kNoCodePageFormMessage = "Rules may hold only characters that Windows-1251 has";

}  // namespace

// ---------------------------------------------------------------- model

RulesModel::RulesModel(RulesGridRows& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {}

// The title row of the grid is no model row: three grid rows give model rows 0 and 1. Cells have
// no children, so a valid parent has no rows.
int RulesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.RowCount() - 1; }

int RulesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant RulesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::ToolTipRole) {
        // The codes of each character, so a Latin "a" and a Cyrillic "а"
        // can be told apart for certain.
        const QString text = ToQString(rows_.Cells(index.column(), index.row() + 1));
        return text.isEmpty() ? QVariant() : QVariant(CharacterCodes(text));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return ToQString(rows_.Cells(index.column(), index.row() + 1));
}

QVariant RulesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal) return LatinLegendText();
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return ToQString(RulesGridRows::TitleCaption(section));
    return section + 1;
}

Qt::ItemFlags RulesModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Call it only while there are no lines. The line count goes from 0 to 1 but the view keeps its
// one row, so announcing an inserted row would make the view count two.
void RulesModel::AddLineForPlaceholder() {
    // The placeholder row stays the same row: only its content is now a line.
    rows_.Strings().Add("");
    CellChanged(1);
}

// Takes a line number from 0, which is also the model row. The view loses a row only while another
// line remains; deleting the sole line is announced as changed content.
void RulesModel::DeleteLine(int line) {
    if (rows_.LineCount() > 1) {
        beginRemoveRows({}, line, line);
        rows_.Strings().Delete(line);
        endRemoveRows();
    } else {
        rows_.Strings().Delete(line);  // the row stays, as the placeholder
        CellChanged(1);
    }
}

// Works at the cursor kept in rows_, so callers set that first, and returns the grid row of the
// line to edit. The first two cases keep the number of rows and announce changed cells; only the
// last one adds a row to the view.
int RulesModel::InsertRow(bool append) {
    const int lines = rows_.LineCount();
    const int current = rows_.Row();
    // The line check keeps the placeholder out of this case: with no lines and the cursor on row
    // 1, 0 < 0 is false.
    const bool fillsEmptyRow =
        current - 1 < lines && rows_.Cells(0, current).empty() && rows_.Cells(1, current).empty();
    if (fillsEmptyRow) {
        const int row = rows_.InsertRow("", "", append);
        CellChanged(row);
        return row;
    }
    if (lines == 0) {  // the placeholder row becomes the new line
        const int row = rows_.InsertRow("", "", append);
        CellChanged(1);
        return row;
    }
    // The view must be told the new model row before the rows change. With three lines and the
    // cursor on grid row 2, appending gives 3, and inserting gives 1, above the current line.
    const int at = append ? lines : current - 1;
    beginInsertRows({}, at, at);
    const int row = rows_.InsertRow("", "", append);
    endInsertRows();
    return row;
}

void RulesModel::CellChanged(int gridRow) { emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, 1)); }

void RulesModel::Reload() {
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- delegate

RulesDelegate::RulesDelegate(RulesGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* RulesDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    const int row = index.row() + 1;
    const int column = index.column();
    RulesGrid* grid = grid_;
    // textEdited comes only from the user's typing, so the setText calls that fill or restore the
    // editor do not come back here. Row and column are fixed when the editor opens, so it must be
    // closed before its row is deleted or moved.
    connect(editor, &QLineEdit::textEdited, editor,
            [grid, editor, row, column](const QString&) { grid->WriteThrough(row, column, editor); });
    return editor;
}

void RulesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem look = option;
    initStyleOption(&look, index);
    if (LatinRuns(look.text).empty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell without its text (background, selection, focus), then the
    // text with its Latin letters marked, where the style puts cell text.
    const QString text = look.text;
    look.text.clear();
    const QWidget* widget = look.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &look, painter, widget);
    look.text = text;
    // The same margin Qt's common style leaves beside item text, so marked and unmarked cells line
    // up.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area =
        style->subElementRect(QStyle::SE_ItemViewItemText, &look, widget).adjusted(margin, 0, -margin, 0);
    const bool selected = look.state & QStyle::State_Selected;
    // The view paints its cells with one painter, so the font set here must not carry over to the
    // next cell.
    painter->save();
    painter->setFont(look.font);
    PaintMarkedText(*painter, area, text, look.palette.color(selected ? QPalette::HighlightedText : QPalette::Text),
                    selected);
    painter->restore();
}

void RulesDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Qt calls this again whenever the row changes; the write-through changes
    // it at every keystroke, so only the first call fills the editor.
    if (editor->property(kStarted).toBool()) return;
    auto* edit = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    edit->setText(text);
    edit->setProperty(kOriginal, text);
    edit->setProperty(kStarted, true);
}

// Sees the editor's keys before the editor does. Returning true ends the event there, so Qt's own
// Escape handling, which would merely close the editor, does not run.
bool RulesDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (editor && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        grid_->EscapeFromEditor(editor, grid_->currentIndex());
        return true;
    }
    if (editor && event->type() == QEvent::KeyPress && grid_->RowKeyFromEditor(editor, static_cast<QKeyEvent*>(event)))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------- grid

RulesGrid::RulesGrid(QWidget* parent) : QTableView(parent), model_(rows_) {
    setModel(&model_);
    setItemDelegate(new RulesDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    setTabKeyNavigation(false);  // Tab leaves the grid
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(18);
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    setColumnWidth(0, 200);
    setColumnWidth(1, 278);
    // The placeholder gives even an empty table a row, so this index is valid.
    setCurrentIndex(model_.index(0, 0));
}

// For rows changed behind the view's back. The reset loses the view's current cell, but
// currentChanged ignores an invalid cell, so the cursor in rows_ survives and is used to restore
// it.
void RulesGrid::Refresh() {
    model_.Reload();
    SetCurrentCell(rows_.Row(), rows_.Col());
}

int RulesGrid::CurrentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : rows_.Row();
}

// Out-of-range positions are pulled in: with three grid rows, row 5 and column 7 select row 2 and
// column 1. The lower bound of 1 keeps the cursor off the title row.
void RulesGrid::SetCurrentCell(int gridRow, int column) {
    const int row = std::clamp(gridRow, 1, rows_.RowCount() - 1);
    setCurrentIndex(model_.index(row - 1, std::clamp(column, 0, 1)));
    rows_.SetCursor(row, std::clamp(column, 0, 1));
}

// False for the placeholder, which has empty cells but no line behind it to delete.
bool RulesGrid::RowIsEmptyLine(int gridRow) const {
    return gridRow >= 1 && gridRow - 1 < rows_.LineCount() && rows_.Cells(0, gridRow).empty() &&
           rows_.Cells(1, gridRow).empty();
}

bool RulesGrid::RowKeyFromEditor(QLineEdit* editor, QKeyEvent* event) {
    // The keypad flag is left out of the mask, so the keypad's arrows and Delete count as well.
    // Shift or Alt held together with Ctrl leaves the key to the editor.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (mods != Qt::ControlModifier || (key != Qt::Key_Delete && key != Qt::Key_Up && key != Qt::Key_Down))
        return false;
    // The editor has written every keystroke through already: closing it
    // loses nothing, and the key then goes to the rows.
    static_cast<RulesDelegate*>(itemDelegate())->Close(editor);
    keyPressEvent(event);
    return true;
}

// Stores the editor's text in its cell. On a refusal it puts the stored text back into the editor,
// shows the error and returns false.
bool RulesGrid::WriteThrough(int gridRow, int column, QLineEdit* editor) {
    std::string text;
    // A character the code page lacks would be stored as "?": refused, as an
    // "=" in a key is.
    if (!zerkalon::Utf8ToCp1251Exact(editor->text().toStdString(), text)) {
        // The refused character stands just before the cursor, so the cursor goes one back: from 4
        // to 3, and never below 0.
        const int cursor = std::max(0, editor->cursorPosition() - 1);
        editor->setText(ToQString(rows_.Cells(column, gridRow)));
        editor->setCursorPosition(cursor);
        ShowError(this, std::runtime_error(kNoCodePageFormMessage));
        return false;
    }
    try {
        // Typing into the placeholder makes a real line first; only then does the line check below
        // hold for row 1. Empty text leaves the placeholder as it is.
        if (rows_.LineCount() == 0 && !text.empty()) model_.AddLineForPlaceholder();
        if (gridRow - 1 < rows_.LineCount() && text != rows_.Cells(column, gridRow)) {
            rows_.SetCells(column, gridRow, text);
            model_.CellChanged(gridRow);
        }
        return true;
    } catch (const std::exception& e) {
        // The line keeps its key; so does the editor, the cursor where it was.
        const int cursor = std::max(0, editor->cursorPosition() - 1);
        editor->setText(ToQString(rows_.Cells(column, gridRow)));
        editor->setCursorPosition(cursor);
        ShowError(this, e);
        return false;
    }
}

// Works in two steps: with changed text, Escape restores the text and keeps the row; with
// unchanged text, it closes the editor and also drops the row if both its cells are empty.
void RulesGrid::EscapeFromEditor(QLineEdit* editor, const QModelIndex& index) {
    auto* delegate = static_cast<RulesDelegate*>(itemDelegate());
    const QString original = editor->property(kOriginal).toString();
    if (editor->text() != original) {
        editor->setText(original);
        // The typed text is already in the rows, and setText does not trigger the write-through,
        // so the original has to be stored explicitly.
        WriteThrough(index.row() + 1, index.column(), editor);
        delegate->Close(editor);
        return;
    }
    delegate->Close(editor);
    DeleteEmptyCurrentRow();
}

void RulesGrid::DeleteEmptyCurrentRow() {
    const int row = CurrentRow();
    if (!RowIsEmptyLine(row)) return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // Removing the current row makes Qt pick another one. Without the flag, currentChanged would
    // take that for the user leaving a row and could delete a second line.
    moving_ = true;
    model_.DeleteLine(row - 1);
    moving_ = false;
    // The line below has moved up into this row; if the last one was deleted, the clamp selects
    // the new last row.
    SetCurrentCell(row, column);
}

void RulesGrid::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int row = CurrentRow();
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const int lastRow = rows_.RowCount() - 1;
    // A return inside the lambda uses the key up, while a break passes it on to QTableView at the
    // end.
    Guarded(this, [&] {
        switch (event->key()) {
            case Qt::Key_Insert:
                if (mods == Qt::NoModifier) {
                    // With an empty first cell the key does nothing, so blank rules cannot be
                    // piled up.
                    if (!rows_.Cells(0, row).empty()) {
                        rows_.SetCursor(row, column);
                        const int at = model_.InsertRow(false);
                        SetCurrentCell(at, column);
                    }
                    return;
                }
                break;
            case Qt::Key_Down:
                // Only on the last row does Down append a line; elsewhere it moves as usual.
                if (mods == Qt::NoModifier && row == lastRow) {
                    if (!rows_.Cells(0, row).empty()) {
                        rows_.SetCursor(row, column);
                        const int at = model_.InsertRow(true);
                        SetCurrentCell(at, column);
                    }
                    return;
                }
                if (mods == Qt::ControlModifier) {
                    SetCurrentCell(lastRow, column);
                    return;
                }
                break;
            case Qt::Key_Up:
                if (mods == Qt::ControlModifier) {
                    SetCurrentCell(1, column);
                    return;
                }
                break;
            case Qt::Key_Delete:
                if (mods == Qt::ControlModifier) {
                    if (rows_.LineCount() == 0) return;  // the placeholder row
                    moving_ = true;
                    model_.DeleteLine(row - 1);
                    moving_ = false;
                    // With three lines, deleting row 3 leaves rows 1 and 2, so row 2 is selected;
                    // deleting row 1 stays on row 1, now the former second line.
                    SetCurrentCell(std::min(row, rows_.RowCount() - 1), column);
                    return;
                }
                break;
            case Qt::Key_Escape:
                DeleteEmptyCurrentRow();
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (state() != EditingState && currentIndex().isValid()) {
                    edit(currentIndex());
                    return;
                }
                break;
            case Qt::Key_Backspace:
                // Like a typed character: the editor opens and takes the key.
                // Qt's views ignore Backspace.
                if (mods == Qt::NoModifier && state() != EditingState && currentIndex().isValid() &&
                    edit(currentIndex(), AnyKeyPressed, event))
                    return;
                break;
            default:
                break;
        }
        QTableView::keyPressEvent(event);
    });
}

// Runs on each change of the current cell, by key, mouse or code, and keeps the cursor in rows_ in
// step with the view.
void RulesGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (moving_ || !current.isValid()) return;
    int target = current.row() + 1;
    if (previous.isValid() && previous.row() != current.row()) {
        const int left = previous.row() + 1;
        if (RowIsEmptyLine(left) && left - 1 < rows_.LineCount()) {
            // An empty rule the user leaves is dropped again.
            moving_ = true;
            model_.DeleteLine(left - 1);
            // Rows below the deleted one move up: leaving empty row 2 for row 4 ends on row 3,
            // while leaving it for row 1 stays on row 1.
            if (target > left) --target;
            setCurrentIndex(model_.index(std::min(target, rows_.RowCount() - 1) - 1, current.column()));
            moving_ = false;
        }
    }
    // Asks the view again, because a deletion above may have shifted the row that the current
    // argument names.
    rows_.SetCursor(CurrentRow(), currentIndex().column());
}

}  // namespace zerkalon::ui
