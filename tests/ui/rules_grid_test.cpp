// Editing rules in the grid, key by key, as a user does it.
#include "ui/rules_grid.h"

#include <QHeaderView>
#include <QImage>
#include <gtest/gtest.h>

#include "engine/errors.h"
#include "tests/support/cp1251.h"
#include "tests/ui/ui_test_util.h"

using namespace zerkalon;
using test::W;
using uitest::Key;
using uitest::Type;
using zerkalon::ui::RulesGrid;

namespace {

// Reads the table rather than the view, so a test sees what was really stored, in cp1251 bytes.
std::vector<std::string> Lines(RulesGrid& grid) { return grid.Table().Strings().Lines(); }

// A shown grid holding the lines (UTF-8 in the test, cp1251 in the table).
struct Grid {
    RulesGrid grid;
    // Clears the table first, so that an empty argument gives no lines at all and only the
    // placeholder row shows. The lines go straight into the table, behind the view's back, hence
    // the Refresh.
    explicit Grid(std::vector<std::string> lines) {
        grid.Table().Strings().Clear();
        for (auto& l : lines) grid.Table().Strings().Add(W(l));
        grid.Refresh();
        grid.resize(400, 300);
        grid.show();
        grid.setFocus();
    }
    // Rows count from 1 here, as in CurrentRow, while the model has no title row and counts from
    // 0: Go(2, 1) selects model index (1, 1).
    void Go(int row, int column) { grid.setCurrentIndex(grid.model()->index(row - 1, column)); }
    bool Editing() {
        QCoreApplication::processEvents();  // the editor closes on a queued call
        return grid.IsEditing();
    }
};

// Converts expected lines to cp1251 so they can be compared with the result of Lines; the argument
// is a copy, changed in place.
std::vector<std::string> Cp(std::vector<std::string> utf8) {
    for (auto& s : utf8) s = W(s);
    return utf8;
}

}  // namespace

TEST(RulesGrid, ShowsTitlesRowsAndSizes) {
    Grid g({"а=a", "о=o"});
    EXPECT_EQ(g.grid.model()->rowCount(), 2);
    EXPECT_EQ(g.grid.model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Кириллица"));
    EXPECT_EQ(g.grid.model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Латиница"));
    EXPECT_EQ(g.grid.model()->index(1, 0).data().toString(), QString::fromUtf8("о"));
    EXPECT_EQ(g.grid.model()->index(1, 1).data().toString(), QStringLiteral("o"));
    EXPECT_EQ(g.grid.columnWidth(0), 200);
    EXPECT_EQ(g.grid.rowHeight(0), 18);
    // Allows two pixels of slack instead of demanding an exact fit.
    EXPECT_GE(g.grid.columnWidth(0) + g.grid.columnWidth(1), g.grid.viewport()->width() - 2)
        << "the value column fills the rest";
}

TEST(RulesGrid, TypingOnThePlaceholderRowCreatesTheLine) {
    struct Case {
        int column;
        const char* typed;
        const char* line;
    };
    // The value column must yield "=x" and the key column "б=": the separator is written whichever
    // half is typed first.
    for (const Case& c : {Case{1, "x", "=x"}, Case{0, "б", "б="}}) {
        Grid g({});
        ASSERT_EQ(g.grid.Table().LineCount(), 0);
        g.Go(1, c.column);
        Type(&g.grid, QString::fromUtf8(c.typed));
        EXPECT_EQ(Lines(g.grid), Cp({c.line})) << "written through while the editor is still open";
        EXPECT_TRUE(g.Editing());
    }
}

TEST(RulesGrid, EveryKeystrokeIsWrittenThroughAtOnce) {
    Grid g({"а=a"});
    g.Go(1, 1);
    Key(&g.grid, Qt::Key_F2);
    ASSERT_TRUE(g.Editing());
    // Moves the cursor behind the existing text so that the letters are appended, "a" becoming
    // "abc", and not typed over a selection.
    Key(&g.grid, Qt::Key_End);
    Type(&g.grid, "bc");
    EXPECT_EQ(Lines(g.grid), Cp({"а=abc"}));
    Key(&g.grid, Qt::Key_Backspace);
    EXPECT_EQ(Lines(g.grid), Cp({"а=ab"}));
    Key(&g.grid, Qt::Key_Return);  // Enter closes the editor
    EXPECT_FALSE(g.Editing());
    EXPECT_EQ(Lines(g.grid), Cp({"а=ab"}));
}

TEST(RulesGrid, AnEqualsSignInAKeyIsRefusedThroughTheErrorDisplay) {
    // Collects the message boxes, so the test can count them and read their text, caption and
    // icon.
    uitest::BoxRecorder boxes;
    Grid g({"а=a"});
    g.Go(1, 0);
    Key(&g.grid, Qt::Key_F2);
    Key(&g.grid, Qt::Key_End);
    Type(&g.grid, "=");
    EXPECT_EQ(Lines(g.grid), Cp({"а=a"}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Key may not contain equals sign (\"=\")"));
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Zerkalon"));
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    // Whether the editor stays open after the refusal is left free; if it does, it must show the
    // stored key again, without the "=".
    if (g.Editing()) {
        EXPECT_EQ(g.grid.findChild<QLineEdit*>()->text(), QString::fromUtf8("а"));
    }
}

// A typed "ω" would be stored as "?": refused like "=" in a key, in either
// column, and the rule keeps its text.
TEST(RulesGrid, ACharacterTheCodePageLacksIsRefused) {
    // Both columns are tried because "=" is barred from keys only, while this refusal covers
    // values too.
    for (const int column : {0, 1}) {
        uitest::BoxRecorder boxes;
        Grid g({"а=a"});
        g.Go(1, column);
        Key(&g.grid, Qt::Key_F2);
        Key(&g.grid, Qt::Key_End);
        Type(&g.grid, QString::fromUtf8("ω"));
        EXPECT_EQ(Lines(g.grid), Cp({"а=a"})) << column;
        ASSERT_EQ(boxes.boxes.size(), 1u) << column;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // beginning of the message and leaves its ending free.
        EXPECT_EQ(boxes.boxes[0].text.toStdString().rfind("Rules may hold only characters that Windows-1251 has", 0),
                  0u)
            << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    }
}

// With a cell editor open (F2), the row keys still act on rows: Ctrl+Delete
// once erased the key text and left a rule "=value" behind.
TEST(RulesGrid, RowKeysActOnRowsWhileACellEditorIsOpen) {
    Grid g({"а=a", "о=o", "е=e"});
    g.Go(2, 0);
    Key(&g.grid, Qt::Key_F2);
    ASSERT_TRUE(g.Editing());
    Key(&g.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a", "е=e"}));
    EXPECT_FALSE(g.Editing());

    g.Go(1, 1);
    Key(&g.grid, Qt::Key_F2);
    ASSERT_TRUE(g.Editing());
    Key(&g.grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(g.grid.CurrentRow(), 2);
    Key(&g.grid, Qt::Key_F2);
    ASSERT_TRUE(g.Editing());
    Key(&g.grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(g.grid.CurrentRow(), 1);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a", "е=e"}));
}

// Insert looks at the current key alone: "=x" has a value but no key, so nothing is added there.
// From "а=a" the new "=" takes row 1 and pushes the old rule to row 2, while the cursor stays on
// row 1.
TEST(RulesGrid, InsertAddsAnEmptyRuleBeforeTheCurrentOneWhenItsKeyIsSet) {
    Grid g({"а=a", "=x"});
    g.Go(2, 1);
    Key(&g.grid, Qt::Key_Insert);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a", "=x"})) << "the current key is empty: nothing";
    g.Go(1, 1);
    Key(&g.grid, Qt::Key_Insert);
    EXPECT_EQ(Lines(g.grid), Cp({"=", "а=a", "=x"}));
    EXPECT_EQ(g.grid.CurrentRow(), 1);
}

TEST(RulesGrid, DownOnTheLastRowAddsAnEmptyRuleWhenItsKeyIsSet) {
    Grid g({"а=a", "=x"});
    g.Go(2, 0);
    Key(&g.grid, Qt::Key_Down);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a", "=x"}));
    Grid h({"=x", "а=a"});
    h.Go(2, 0);
    Key(&h.grid, Qt::Key_Down);
    EXPECT_EQ(Lines(h.grid), Cp({"=x", "а=a", "="}));
    EXPECT_EQ(h.grid.CurrentRow(), 3);
    // The cursor is now on the added "=", whose key is empty, so repeated presses cannot pile up
    // blank rules.
    Key(&h.grid, Qt::Key_Down);
    EXPECT_EQ(Lines(h.grid).size(), 3u) << "the new rule's key is empty";
}

TEST(RulesGrid, CtrlDeleteDeletesTheCurrentRule) {
    Grid g({"а=a", "о=o", "е=e"});
    g.Go(3, 0);
    Key(&g.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a", "о=o"}));
    EXPECT_EQ(g.grid.CurrentRow(), 2) << "from the last row the cursor moves up";
    g.Go(1, 0);
    Key(&g.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Lines(g.grid), Cp({"о=o"}));
    EXPECT_EQ(g.grid.CurrentRow(), 1);
    Key(&g.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(Lines(g.grid).empty());
    // The row view counts the title row as well as the placeholder, giving 2; the Qt model keeps
    // titles in its header and gives 1.
    EXPECT_EQ(g.grid.Rows().RowCount(), 2);
    EXPECT_EQ(g.grid.model()->rowCount(), 1) << "the placeholder row";
    // The placeholder has no line behind it, and the row view's DeleteRow throws for such a row;
    // the key simply leaves the list empty.
    Key(&g.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(Lines(g.grid).empty());
}

TEST(RulesGrid, CtrlUpAndDownGoToTheFirstAndLastRow) {
    Grid g({"а=a", "о=o", "е=e", "с=c"});
    g.Go(2, 1);
    Key(&g.grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(g.grid.CurrentRow(), 4);
    Key(&g.grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(g.grid.CurrentRow(), 1);
    // Unlike plain Down on the last row, the jump must not add a rule.
    EXPECT_EQ(Lines(g.grid).size(), 4u);
}

// Since keystrokes reach the table at once, closing the editor is not enough: Esc has to write the
// starting text back over "zz".
TEST(RulesGrid, EscPutsBackTheTextEditingBeganWith) {
    Grid g({"а=a"});
    g.Go(1, 1);
    Type(&g.grid, "zz");  // typing replaces the cell
    EXPECT_EQ(Lines(g.grid), Cp({"а=zz"}));
    Key(&g.grid, Qt::Key_Escape);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a"}));
    EXPECT_FALSE(g.Editing());
}

// A rule counts as empty only when key and value are both blank, so the "" line goes while "а=a"
// and "=b" stay.
TEST(RulesGrid, EscOnAnEmptyRuleDeletesIt) {
    Grid g({"а=a", "", "о=o"});
    g.Go(2, 0);
    Key(&g.grid, Qt::Key_Escape);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a", "о=o"}));
    g.Go(1, 0);
    Key(&g.grid, Qt::Key_Escape);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a", "о=o"})) << "a rule with a key stays";
    Grid h({"а=a", "=b"});
    h.Go(2, 1);
    Key(&h.grid, Qt::Key_F2);
    Key(&h.grid, Qt::Key_Escape);  // editor unchanged: closes, then the empty-rule rule
    EXPECT_EQ(Lines(h.grid), Cp({"а=a", "=b"})) << "a value alone keeps the rule";
}

// Deleting the blank second row shifts the later ones up, so the chosen "е=e" moves from row 4 to
// row 3. The cursor has to follow the line and not the old number, or it would point past the end.
TEST(RulesGrid, LeavingAnEmptyRuleDeletesItAndKeepsTheChosenLine) {
    Grid g({"а=a", "", "о=o", "е=e"});
    g.Go(2, 0);
    g.Go(4, 1);  // the user clicks on е=e
    EXPECT_EQ(Lines(g.grid), Cp({"а=a", "о=o", "е=e"}));
    EXPECT_EQ(g.grid.CurrentRow(), 3);
    EXPECT_EQ(g.grid.currentIndex().data().toString(), QStringLiteral("e"));

    Grid h({"а=a", "о=o"});
    h.Go(1, 0);
    Key(&h.grid, Qt::Key_F2);
    Key(&h.grid, Qt::Key_Backspace);  // clearing the key leaves "=a"
    Key(&h.grid, Qt::Key_Return);
    Key(&h.grid, Qt::Key_Down);
    EXPECT_EQ(Lines(h.grid), Cp({"=a", "о=o"}));
}

// The added line is "=", not "", and must still count as empty when the cursor leaves it.
TEST(RulesGrid, AnEmptyRuleAddedAndLeftUntypedGoesAgain) {
    Grid g({"а=a"});
    g.Go(1, 0);
    Key(&g.grid, Qt::Key_Down);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a", "="}));
    Key(&g.grid, Qt::Key_Up);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a"}));
    EXPECT_EQ(g.grid.CurrentRow(), 1);
}

TEST(RulesGrid, BackspaceOpensTheEditorLikeATypedCharacter) {
    // Three letters tell the two outcomes apart: deleting just the last one would leave "ab",
    // while replacing the selection leaves nothing.
    Grid g({"а=abc"});
    g.Go(1, 1);
    ASSERT_FALSE(g.Editing());
    Key(&g.grid, Qt::Key_Backspace);
    ASSERT_TRUE(g.Editing());
    // The editor opens with its text selected, as for a typed character,
    // so Backspace empties the cell.
    EXPECT_EQ(Lines(g.grid), Cp({"а="}));
    Type(&g.grid, "x");
    EXPECT_EQ(Lines(g.grid), Cp({"а=x"}));
}

// The second rule has a Cyrillic "о" in the value column, which shows that marking depends on the
// letter itself and not on its column.
TEST(RulesGrid, LatinLettersAreMarkedAndHoverShowsCharacterCodes) {
    // "с" Cyrillic in the key, "c" Latin in the value: the same look.
    Grid g({"с=c", "о=о"});
    const QAbstractItemModel& model = *g.grid.model();
    EXPECT_EQ(model.index(0, 0).data(Qt::ToolTipRole).toString(),
              QString::fromUtf8("с  U+0441  cp1251 0xF1  кириллица"));
    EXPECT_EQ(model.index(0, 1).data(Qt::ToolTipRole).toString(),
              QString::fromUtf8("c  U+0063  cp1251 0x63  латиница"));
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty()) << "what the marks mean";

    // Cells drawn: the Latin value in the Latin colour, the Cyrillic one not.
    g.grid.setFont(QFont("DejaVu Sans Mono", 20));
    // Gives the enlarged font room; bigger letters leave more pixels in the full colour, away from
    // the blended edges.
    g.grid.verticalHeader()->setDefaultSectionSize(30);
    // Selection and current cell are both dropped so that no highlight is drawn into the cells
    // whose colours are counted.
    g.grid.clearSelection();
    g.grid.setCurrentIndex({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.grid));
    const QImage image = g.grid.grab().toImage();
    auto latinPixels = [&](int row) {
        // visualRect is relative to the viewport, but the grabbed image covers the whole grid with
        // its headers, so the rectangle is shifted by the viewport's position.
        const QRect cell = g.grid.visualRect(model.index(row, 1)).translated(g.grid.viewport()->pos());
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts clearly blue pixels only: a white one fails on red (255) and a black one
                // on blue (0).
                if (c.blue() > 150 && c.red() < 80) ++count;
            }
        return count;
    };
    EXPECT_GT(latinPixels(0), 5) << "Latin c";
    EXPECT_EQ(latinPixels(1), 0) << "Cyrillic о";
}
