// Editing rules in the grid, key by key, as a user does it.
#include <gtest/gtest.h>

#include "cp1251.h"
#include "errors.h"
#include "rules_grid.h"
#include "ui_test_util.h"

using namespace zerkalon;
using test::W;
using uitest::Key;
using uitest::Type;
using zerkalon::ui::RulesGrid;

namespace {

std::vector<std::string> Lines(RulesGrid& grid) { return grid.Table().Strings().Lines(); }

// A shown grid holding the lines (UTF-8 in the test, cp1251 in the table).
struct Grid {
    RulesGrid grid;
    explicit Grid(std::vector<std::string> lines) {
        grid.Table().Strings().Clear();
        for (auto& l : lines) grid.Table().Strings().Add(W(l));
        grid.Refresh();
        grid.resize(400, 300);
        grid.show();
        grid.setFocus();
    }
    void Go(int row, int column) { grid.setCurrentIndex(grid.model()->index(row - 1, column)); }
    bool Editing() {
        QCoreApplication::processEvents();  // the editor closes on a queued call
        return grid.IsEditing();
    }
};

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
    EXPECT_GE(g.grid.columnWidth(0) + g.grid.columnWidth(1), g.grid.viewport()->width() - 2)
        << "the value column fills the rest";
}

TEST(RulesGrid, TypingOnThePlaceholderRowCreatesTheLine) {
    struct Case {
        int column;
        const char* typed;
        const char* line;
    };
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
    if (g.Editing()) {
        EXPECT_EQ(g.grid.findChild<QLineEdit*>()->text(), QString::fromUtf8("а"));
    }
}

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
    EXPECT_EQ(g.grid.Table().RowCount(), 2);
    EXPECT_EQ(g.grid.model()->rowCount(), 1) << "the placeholder row";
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
    EXPECT_EQ(Lines(g.grid).size(), 4u);
}

TEST(RulesGrid, EscPutsBackTheTextEditingBeganWith) {
    Grid g({"а=a"});
    g.Go(1, 1);
    Type(&g.grid, "zz");  // typing replaces the cell
    EXPECT_EQ(Lines(g.grid), Cp({"а=zz"}));
    Key(&g.grid, Qt::Key_Escape);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a"}));
    EXPECT_FALSE(g.Editing());
}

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

TEST(RulesGrid, AnEmptyRuleAddedAndLeftUntypedGoesAgain) {
    Grid g({"а=a"});
    g.Go(1, 0);
    Key(&g.grid, Qt::Key_Down);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a", "="}));
    Key(&g.grid, Qt::Key_Up);
    EXPECT_EQ(Lines(g.grid), Cp({"а=a"}));
    EXPECT_EQ(g.grid.CurrentRow(), 1);
}
