// The text areas: Windows-1251 in and out, counts, change signal, keys.
#include "ui/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "tests/support/cp1251.h"

using test::W;
using zerkalon::ui::Memo;

// The bytes go in ascending order, so LF (10) and CR (13) never stand together. The equality
// therefore also shows that SetText leaves a lone CR or LF as given, where a paste would turn a
// lone LF into CR LF. The loop uses an int because an unsigned char could never reach 256 to end
// it.
TEST(Memo, EveryByteButNulRoundTrips) {
    Memo memo;
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    memo.SetText(all);
    EXPECT_EQ(memo.Text(), all);
    EXPECT_EQ(memo.CharCount(), 255);
}

TEST(Memo, ChangedFiresOnlyForARealChange) {
    Memo memo;
    QSignalSpy spy(&memo, &Memo::changed);
    memo.SetText(W("мама\r\nрама\r\n"));
    EXPECT_EQ(spy.count(), 1);
    memo.SetText(W("мама\r\nрама\r\n"));
    EXPECT_EQ(spy.count(), 1) << "the same text again is no change";
    // Emptying a text that was not empty is a real change, so it adds a second signal.
    memo.SetText("");
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(memo.IsEmpty());
}

TEST(Memo, CountsLinesAndCharactersAsTheStatusBarShowsThem) {
    struct Case {
        std::string text;
        long long lines, chars;
    };
    // A line break ends a line rather than opening a new one, so "abc" and "abc\r\n" both count as
    // 1 line, and only an empty text has 0. CR and LF each count as a character: the Cyrillic case
    // has 5 + 2 + 3 = 10.
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 1, 3},
        {"abc\r\n", 1, 5},
        {"abc\r\n\r\n", 2, 7},
        {"\r\n", 1, 2},
        {W("слово\r\nещё"), 2, 10},
        {std::string(5000, 'x'), 1, 5000},  // a long line is one line, not wrapped
    };
    Memo memo;
    for (const Case& c : cases) {
        memo.SetText(c.text);
        EXPECT_EQ(memo.LineCount(), c.lines) << c.text;
        EXPECT_EQ(memo.CharCount(), c.chars) << c.text;
    }
}

// The character count follows every kind of edit without recounting the
// whole text: after each step it must equal the characters of the text.
TEST(Memo, CharacterCountFollowsEveryEdit) {
    Memo memo;
    memo.show();
    // An independent count to compare with: in UTF-8 each byte of the form 10xxxxxx continues a
    // character, so only the others are counted. For ё, bytes D1 91, the first adds one and the
    // second nothing.
    const auto characters = [&memo] {
        long long n = 0;
        for (const char c : memo.Utf8Text()) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    // Pending events run first, so a count that is brought up to date from the event loop has
    // settled before the comparison.
    const auto settled = [&] {
        QCoreApplication::processEvents();
        return memo.CharCount() == characters();
    };
    memo.SetText(W("мама мыла раму\r\nещё"));
    EXPECT_TRUE(settled());
    // SetText leaves the caret at the start; moving it to the end lets the Backspaces below remove
    // just what is typed here.
    memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // The character travels in the event's text, so the test does not depend on a keyboard layout.
    // The three take 2, 2 and 3 bytes in UTF-8, which would expose a count of bytes.
    for (QChar ch : QString::fromUtf8("ёж☺"))
        QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_TRUE(settled()) << memo.CharCount();
    // The first Backspace takes the whole CR LF, two characters at once, and the second takes ☺,
    // three bytes but one character. The count goes from 24 to 22 to 21.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_TRUE(settled()) << memo.CharCount();
    // The pasted LF grows to CR LF, so this adds 7 characters, not the 6 on the clipboard.
    QApplication::clipboard()->setText(QString::fromUtf8("кѣт\nΩ日"));
    memo.paste();
    EXPECT_TRUE(settled()) << memo.CharCount();
    // Scintilla positions are byte offsets, and both ends must fall between whole characters.
    // Bytes 2 to 20 run from after the first м to after the р of the third word: 18 bytes but 10
    // characters, so typing x over them lowers the count by 9.
    memo.SendScintilla(QsciScintillaBase::SCI_SETSEL, 2, 20);  // a selection typed over
    QTest::keyClick(&memo, Qt::Key_X);
    EXPECT_TRUE(settled()) << memo.CharCount();
    memo.undo();
    EXPECT_TRUE(settled()) << memo.CharCount();
    memo.redo();
    EXPECT_TRUE(settled()) << memo.CharCount();
    memo.SetText(W("кот"));
    EXPECT_EQ(memo.CharCount(), 3);
    memo.undo();  // the whole text before it
    EXPECT_TRUE(settled()) << memo.CharCount();
    EXPECT_GT(memo.CharCount(), 3);
}

TEST(Memo, TypingEnterGivesCrLfAndCyrillicComesBackAsCp1251) {
    Memo memo;
    memo.show();
    QSignalSpy spy(&memo, &Memo::changed);
    for (QChar ch : QString::fromUtf8("ёж"))
        QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QString(QChar(0x263A)), Qt::NoModifier);
    // A character the code page lacks stays in the widget; the working text
    // holds the stand-in, which no word takes in.
    EXPECT_EQ(memo.Text(), W("ёж") + "\r\n\x98");
    EXPECT_EQ(memo.Utf8Text(), "ёж\r\n☺");
    EXPECT_TRUE(memo.HoldsForeignCharacters());
    // Four keys were sent: two letters, Enter and the symbol. The bound is a minimum, so an edit
    // may signal more than once.
    EXPECT_GE(spy.count(), 4);
}

TEST(Memo, PasteKeepsEveryCharacterAndMakesLineBreaksCrLf) {
    Memo memo;
    memo.show();
    QApplication::clipboard()->setText(QString::fromUtf8("кѣт\nΩ"));
    memo.paste();
    EXPECT_EQ(memo.Utf8Text(), "кѣт\r\nΩ");
    // Each character outside the code page becomes exactly one byte, although ѣ and Ω take two
    // each in UTF-8.
    EXPECT_EQ(memo.Text(), W("к") + "\x98" + W("т") + "\r\n\x98");
    memo.SetText(W("кот"));
    EXPECT_FALSE(memo.HoldsForeignCharacters());
}

TEST(Memo, TabMovesTheFocusInsteadOfInsertingATab) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The parent window owns both children and deletes them, so neither is freed here.
    auto* memo = new Memo(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(memo);
    layout->addWidget(next);
    window.show();
    // Only a widget in the active window can hold the keyboard focus, so the window is activated
    // before focus is asked for.
    QApplication::setActiveWindow(&window);
    memo->setFocus();
    // QTest's QTRY_ macros report to QTest, not to this suite: wait by hand.
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }));
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_TRUE(memo->Text().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); }));
}

TEST(Memo, PastedLineEndsBecomeCrLf) {
    Memo memo;
    memo.show();
    memo.SetText("a");
    memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // Scintilla itself fills the clipboard here, not QClipboard as in the paste test above. The 4
    // is the length in bytes of the text that follows.
    memo.SendScintilla(QsciScintillaBase::SCI_COPYTEXT, 4, "x\ny\n");
    memo.paste();
    EXPECT_EQ(memo.Text(), "ax\r\ny\r\n");
}

TEST(Memo, ANewTextIsShownFromItsStart) {
    Memo memo;
    memo.resize(300, 200);
    memo.show();
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\r\n";
    memo.SetText(text);
    memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    ASSERT_GT(memo.firstVisibleLine(), 0);
    memo.SetText("short\r\nlist\r\n");
    EXPECT_EQ(memo.firstVisibleLine(), 0);
    EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
}

TEST(Memo, EditsAreReportedOnceDone) {
    Memo memo;
    memo.show();
    memo.SetText("abc");
    // With the history emptied, the undo below can take back only the typed x.
    memo.ForgetUndoHistory();
    QSignalSpy spy(&memo, &Memo::changed);
    QString seen;
    QObject::connect(&memo, &Memo::changed, [&] { seen = QString::fromStdString(memo.Text()); });
    QTest::keyClick(&memo, Qt::Key_X);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(seen, QStringLiteral("xabc")) << "the handler sees the text after the change";
    memo.undo();  // an edit made from code is reported too, once events run
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; })) << spy.count();
    EXPECT_EQ(memo.Text(), "abc");
    QTest::keyClick(&memo, Qt::Key_Right);
    EXPECT_EQ(spy.count(), 2) << "moving the caret changes nothing";
    QTest::keyClick(&memo, Qt::Key_Insert);
    // The caret went to the start with the undo and one place right with the arrow key, so y lands
    // after a. Overtype would have replaced b and given "ayc".
    QTest::keyClick(&memo, Qt::Key_Y);
    EXPECT_EQ(memo.Text(), "aybc") << "Insert does not switch to overtype";
}

// Whole-text replacements (loads, the clear command, a run's words) are Undo
// steps of their own, between the typed ones.
TEST(Memo, WholeTextReplacementsUndoAndRedoOneStepEach) {
    Memo memo;
    memo.show();
    memo.SetText(W("исходный текст"));
    memo.ForgetUndoHistory();
    EXPECT_FALSE(memo.CanUndo()) << "the text shown at start is no step";

    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClick(&memo, Qt::Key_X);
    memo.SetText(W("слова\r\n"));
    {
        // The step lasts as long as this object, so the inner block must close before the next
        // replacement. The text between its two SetText calls is never a stop for Undo, which is
        // why the expected list lacks it.
        Memo::OneUndoStep step(memo);  // as a run publishes several times
        memo.SetText(W("слова\r\nещё\r\n"));
        memo.SetText(W("итог\r\n"));
    }
    std::string foreign = "\xCE\xA9 omega";  // a character Windows-1251 lacks
    memo.SetUtf8Text(foreign);
    QTest::keyClick(&memo, Qt::Key_Y);

    // Typing before a replacement is kept in its text, but no longer undone
    // key by key.
    const std::vector<std::string> back = {foreign, W("итог\r\n"), W("слова\r\n"), W("исходный текстx")};
    std::vector<std::string> seen;
    // Four undos are expected: y goes, then the three replacements are taken back. CanUndo is then
    // false although the x was typed, because that typing became part of the text kept for the
    // first replacement.
    while (memo.CanUndo()) {
        memo.undo();
        seen.push_back(memo.Utf8Text() == foreign ? foreign : memo.Text());
    }
    EXPECT_EQ(seen, back) << "each replacement, the run's together, then the typing";
    memo.undo();
    EXPECT_EQ(memo.Text(), W("исходный текстx")) << "nothing more to undo";

    // Two steps forward from the oldest text pass "слова" and reach "итог"; the third brings back
    // the foreign text.
    memo.redo();
    memo.redo();
    EXPECT_EQ(memo.Text(), W("итог\r\n"));
    memo.redo();
    EXPECT_EQ(memo.Utf8Text(), foreign) << "a character Windows-1251 lacks comes back whole";

    // Going back once leaves a step to redo, so the key typed next has something to discard.
    memo.undo();
    QTest::keyClick(&memo, Qt::Key_Z);
    EXPECT_FALSE(memo.CanRedo()) << "a new edit ends what could be redone";
}

TEST(Memo, UndoAndRedoKeysReachTheWholeTextSteps) {
    Memo memo;
    memo.show();
    memo.SetText("before");
    memo.ForgetUndoHistory();
    memo.SetText("after");
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo.Text(), "before");
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo.Text(), "after");
}

TEST(Memo, KeptTextsStayWithinTheirBudgetKeepingTheLatestStep) {
    Memo memo;
    constexpr std::size_t kBudget = 3000;
    memo.SetKeptTextBudget(kBudget);
    // Each replacement keeps the text it displaced. By the last one, four texts of 1000 bytes
    // would make 4000, over the 3000 allowed, so the oldest has to go.
    for (char c : {'a', 'b', 'c', 'd', 'e'}) {
        memo.SetText(std::string(1000, c));
        EXPECT_LE(memo.KeptTextBytes(), kBudget);
    }
    // This text alone is one byte over the budget. Once "g" displaces it, it is the latest step
    // and stays, at the cost of all older ones.
    memo.SetText(std::string(kBudget + 1, 'f'));
    memo.SetText("g");
    memo.undo();
    EXPECT_EQ(memo.Text(), std::string(kBudget + 1, 'f')) << "the latest step is kept whatever its size";
    EXPECT_FALSE(memo.CanUndo()) << "older steps made room for it";
}

TEST(Memo, UndoingAReplacementPutsTheCaretAndViewBack) {
    Memo memo;
    memo.resize(300, 200);
    memo.show();
    std::string text;
    for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + "\r\n";
    memo.SetText(text);
    memo.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, 400);
    const long caret = memo.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long first = memo.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    ASSERT_GT(first, 0);
    memo.SetText("replaced\r\n");
    memo.undo();
    EXPECT_EQ(memo.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), caret);
    EXPECT_EQ(memo.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), first);
}

// A run hands the text it read in Windows-1251 to the Undo step; a change
// in between makes the offer void.
TEST(Memo, AnOfferedCopyOfThePresentTextServesTheNextStepOnlyWhileTheTextIsUnchanged) {
    Memo memo;
    memo.show();
    memo.SetText("present");
    memo.ForgetUndoHistory();
    memo.OfferPresentTextForUndo("present");
    memo.SetText("words");
    memo.undo();
    EXPECT_EQ(memo.Text(), "present");

    // The offered text differs on purpose from what the widget holds: were it used after the key
    // press, the undo would show "stale".
    memo.OfferPresentTextForUndo("stale");
    QTest::keyClick(&memo, Qt::Key_X);
    memo.SetText("words");
    memo.undo();
    EXPECT_EQ(memo.Text(), "xpresent") << "the text changed after the offer";
}

// The right-click menu is the program's own: in Russian, and its Undo
// reaches the whole-text steps, which Scintilla's history does not hold.
TEST(Memo, ContextMenuUndoesWholeTextStepsAndSpeaksRussian) {
    Memo memo;
    memo.SetText(W("старый"));
    memo.SetText(W("новый"));
    const auto entries = [&memo] {
        // The caller owns the menu that CreateContextMenu returns. A new one is built on each
        // call, so the entries show what is enabled at that moment.
        std::unique_ptr<QMenu> menu(memo.CreateContextMenu());
        QStringList texts;
        for (const QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return texts;
    };
    EXPECT_EQ(entries(), QString::fromUtf8("Отменить|Повторить (off)|-|Вырезать (off)|Копировать (off)|"
                                           "Вставить|Удалить (off)|-|Выделить всё")
                             .split(QLatin1Char('|')));

    std::unique_ptr<QMenu> menu(memo.CreateContextMenu());
    menu->actions().first()->trigger();
    EXPECT_EQ(memo.Text(), W("старый"));
    memo.selectAll();
    // Separators take a place in the list too, so Copy is at index 4: Undo, Redo, a separator and
    // Cut come before it.
    const QStringList after = entries();
    EXPECT_EQ(after[1], QString::fromUtf8("Повторить")) << "the step undone can be redone";
    EXPECT_EQ(after[4], QString::fromUtf8("Копировать")) << "a selection can be copied";
}
