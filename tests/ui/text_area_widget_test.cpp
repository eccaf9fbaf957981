// The text areas: Windows-1251 in and out, counts, change signal, keys.
#include <optional>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "storage/cp1251_utf8.h"
#include "tests/support/cp1251.h"
#include "ui/text_area.h"

using test::W;
using zerkalon::Cp1251ToUtf8;
using zerkalon::ui::TextArea;

// Drives live TextArea widgets the way the program and its user do, by whole-text setters, key
// events, the clipboard and raw Scintilla messages, and checks the text that comes back. SetText()
// and Text() speak Windows-1251, while SetUtf8Text() and Utf8Text() carry the characters as the
// widget holds them, so a character the code page lacks shows up only in the second pair. Typing
// and whole-text replacements share one line of Undo steps, which the later tests walk back and
// forth. Some results arrive only when events are processed, so those tests pump the event loop
// before they look.
TEST(TextArea, EveryByteButNulRoundTrips) {
    TextArea textArea;
    std::string all;
    // The counter is an int because a char type could never reach 256 and the loop would not end.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    textArea.SetText(all);
    EXPECT_EQ(textArea.Text(), all);
    // Bytes from 0x80 up take two or more bytes in the widget's UTF-8, so a count of stored bytes
    // would come out above 255.
    EXPECT_EQ(textArea.CharCount(), 255);
}

TEST(TextArea, ChangedFiresOnlyForARealChange) {
    TextArea textArea;
    QSignalSpy spy(&textArea, &TextArea::changed);
    textArea.SetText(W("мама\r\nрама\r\n"));
    EXPECT_EQ(spy.count(), 1);
    textArea.SetText(W("мама\r\nрама\r\n"));
    EXPECT_EQ(spy.count(), 1) << "the same text again is no change";
    textArea.SetText("");
    EXPECT_EQ(spy.count(), 2);
    // Emptying the area is a change like another, and it leaves no stray line end behind.
    EXPECT_TRUE(textArea.IsEmpty());
}

TEST(TextArea, CountsLinesAndCharactersAsTheStatusBarShowsThem) {
    struct Case {
        std::string text;
        long long lines, chars;
    };
    // CR and LF count as a character each, and a final line end closes its line without opening a
    // new one: "abc\r\n\r\n" is 2 lines and 3 + 4 = 7 characters. A last line without a line end
    // still counts, so "слово\r\nещё" is 2 lines and 5 + 2 + 3 = 10 characters.
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 1, 3},
        {"abc\r\n", 1, 5},
        {"abc\r\n\r\n", 2, 7},
        {"\r\n", 1, 2},
        {W("слово\r\nещё"), 2, 10},
        {std::string(5000, 'x'), 1, 5000},  // a long line is one line, not wrapped
    };
    TextArea textArea;
    for (const Case& c : cases) {
        textArea.SetText(c.text);
        EXPECT_EQ(textArea.LineCount(), c.lines) << c.text;
        EXPECT_EQ(textArea.CharCount(), c.chars) << c.text;
    }
}

// The character count follows every kind of edit without recounting the
// whole text: after each step it must equal the characters of the text.
TEST(TextArea, CharacterCountFollowsEveryEdit) {
    TextArea textArea;
    textArea.show();
    // The independent count to compare with: it walks the UTF-8 text and counts the bytes that
    // start a character.
    const auto characters = [&textArea] {
        long long n = 0;
        // Continuation bytes have the form 10xxxxxx and are skipped: "ё" is D1 91, where D1 & C0
        // gives C0 and counts, and 91 & C0 gives 80 and does not.
        for (const char c : textArea.Utf8Text()) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    // Pending events run first, so the comparison sees the area after any work it put off.
    const auto settled = [&] {
        QCoreApplication::processEvents();
        return textArea.CharCount() == characters();
    };
    textArea.SetText(W("мама мыла раму\r\nещё"));
    EXPECT_TRUE(settled());
    textArea.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // The letters take two bytes and the smiley three, so a count that followed bytes would drift
    // here. Each is a single UTF-16 unit, which lets the loop send it as one key event.
    for (QChar ch : QString::fromUtf8("ёж☺"))
        QTest::sendKeyEvent(QTest::Click, &textArea, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(&textArea, Qt::Key_Return);
    EXPECT_TRUE(settled()) << textArea.CharCount();
    // The first Backspace takes the whole CR LF, two characters, and the second takes the
    // three-byte smiley, one character.
    QTest::keyClick(&textArea, Qt::Key_Backspace);
    QTest::keyClick(&textArea, Qt::Key_Backspace);
    EXPECT_TRUE(settled()) << textArea.CharCount();
    // Six characters on the clipboard become seven in the area, because the lone LF is pasted as
    // CR LF.
    QApplication::clipboard()->setText(QString::fromUtf8("кѣт\nΩ日"));
    textArea.paste();
    EXPECT_TRUE(settled()) << textArea.CharCount();
    // Positions are UTF-8 bytes: 2 to 20 covers "ама мыла р", 18 bytes but 10 characters, so the
    // typed x must lower the count by 9.
    textArea.SendScintilla(QsciScintillaBase::SCI_SETSEL, 2, 20);  // a selection typed over
    QTest::keyClick(&textArea, Qt::Key_X);
    EXPECT_TRUE(settled()) << textArea.CharCount();
    textArea.undo();
    EXPECT_TRUE(settled()) << textArea.CharCount();
    textArea.redo();
    EXPECT_TRUE(settled()) << textArea.CharCount();
    textArea.SetText(W("кот"));
    EXPECT_EQ(textArea.CharCount(), 3);
    textArea.undo();  // the whole text before it
    EXPECT_TRUE(settled()) << textArea.CharCount();
    // The check before this would also pass if undo had done nothing and left "кот", so the count
    // must have grown past 3 as well.
    EXPECT_GT(textArea.CharCount(), 3);
}

TEST(TextArea, TypingEnterGivesCrLfAndCyrillicComesBackAsCp1251) {
    TextArea textArea;
    textArea.show();
    QSignalSpy spy(&textArea, &TextArea::changed);
    for (QChar ch : QString::fromUtf8("ёж"))
        QTest::sendKeyEvent(QTest::Click, &textArea, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(&textArea, Qt::Key_Return);
    // U+263A has no place in Windows-1251, which makes the two readings of the text differ below.
    QTest::sendKeyEvent(QTest::Click, &textArea, Qt::Key_unknown, QString(QChar(0x263A)), Qt::NoModifier);
    // A character the code page lacks stays in the widget; the working text
    // holds the stand-in, which no word takes in.
    EXPECT_EQ(textArea.Text(), W("ёж") + "\r\n\x98");
    EXPECT_EQ(textArea.Utf8Text(), "ёж\r\n☺");
    EXPECT_TRUE(textArea.HoldsForeignCharacters());
    // At least one signal for each of the four keys; the exact number is left open.
    EXPECT_GE(spy.count(), 4);
}

TEST(TextArea, PasteKeepsEveryCharacterAndMakesLineBreaksCrLf) {
    TextArea textArea;
    textArea.show();
    QApplication::clipboard()->setText(QString::fromUtf8("кѣт\nΩ"));
    textArea.paste();
    EXPECT_EQ(textArea.Utf8Text(), "кѣт\r\nΩ");
    // Both "ѣ" and "Ω" turn into the same byte 0x98, so the working text alone cannot tell them
    // apart.
    EXPECT_EQ(textArea.Text(), W("к") + "\x98" + W("т") + "\r\n\x98");
    textArea.SetText(W("кот"));
    // The answer describes the text now shown, not what the area once held.
    EXPECT_FALSE(textArea.HoldsForeignCharacters());
}

TEST(TextArea, TabMovesTheFocusInsteadOfInsertingATab) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The widgets made with new belong to the window, which deletes them when it goes out of
    // scope.
    auto* textArea = new TextArea(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(textArea);
    layout->addWidget(next);
    window.show();
    // A widget gets the keyboard focus only in an active window, so without this the wait below
    // could run out.
    QApplication::setActiveWindow(&window);
    textArea->setFocus();
    // QTest's QTRY_ macros report to QTest, not to this suite: wait by hand.
    ASSERT_TRUE(QTest::qWaitFor([&] { return textArea->hasFocus(); }));
    QTest::keyClick(textArea, Qt::Key_Tab);
    EXPECT_TRUE(textArea->Text().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); }));
}

TEST(TextArea, PastedLineEndsBecomeCrLf) {
    TextArea textArea;
    textArea.show();
    textArea.SetText("a");
    // A new text leaves the caret at its start, so it has to be moved for the paste to land after
    // the "a".
    textArea.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // Fills the clipboard through Scintilla itself rather than QClipboard; the length 4 counts x,
    // LF, y and LF.
    textArea.SendScintilla(QsciScintillaBase::SCI_COPYTEXT, 4, "x\ny\n");
    textArea.paste();
    EXPECT_EQ(textArea.Text(), "ax\r\ny\r\n");
}

TEST(TextArea, ANewTextIsShownFromItsStart) {
    TextArea textArea;
    // The small fixed size makes sure the 1000 lines overflow the view, so there is something to
    // scroll.
    textArea.resize(300, 200);
    textArea.show();
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\r\n";
    textArea.SetText(text);
    textArea.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // A precondition: were the view still at the top, the checks after the next SetText would
    // prove nothing.
    ASSERT_GT(textArea.firstVisibleLine(), 0);
    textArea.SetText("short\r\nlist\r\n");
    EXPECT_EQ(textArea.firstVisibleLine(), 0);
    EXPECT_EQ(textArea.verticalScrollBar()->value(), 0);
}

TEST(TextArea, EditsAreReportedOnceDone) {
    TextArea textArea;
    textArea.show();
    textArea.SetText("abc");
    // Makes "abc" the starting point, so the undo below can take back nothing but the typed x.
    textArea.ForgetUndoHistory();
    QSignalSpy spy(&textArea, &TextArea::changed);
    QString seen;
    QObject::connect(&textArea, &TextArea::changed, [&] { seen = QString::fromStdString(textArea.Text()); });
    QTest::keyClick(&textArea, Qt::Key_X);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(seen, QStringLiteral("xabc")) << "the handler sees the text after the change";
    textArea.undo();  // an edit made from code is reported too, once events run
    // Unlike the key press above, whose signal has arrived by the time keyClick returns, this one
    // has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; })) << spy.count();
    EXPECT_EQ(textArea.Text(), "abc");
    QTest::keyClick(&textArea, Qt::Key_Right);
    EXPECT_EQ(spy.count(), 2) << "moving the caret changes nothing";
    // The caret stands between "a" and "b" after the Right key; in overtype mode the y would
    // replace the "b" and give "ayc".
    QTest::keyClick(&textArea, Qt::Key_Insert);
    QTest::keyClick(&textArea, Qt::Key_Y);
    EXPECT_EQ(textArea.Text(), "aybc") << "Insert does not switch to overtype";
}

// Whole-text replacements (loads, the clear command, a run's words) are Undo
// steps of their own, between the typed ones.
TEST(TextArea, WholeTextReplacementsUndoAndRedoOneStepEach) {
    TextArea textArea;
    textArea.show();
    textArea.SetText(W("исходный текст"));
    textArea.ForgetUndoHistory();
    EXPECT_FALSE(textArea.CanUndo()) << "the text shown at start is no step";

    QTest::keyClick(&textArea, Qt::Key_End);
    QTest::keyClick(&textArea, Qt::Key_X);
    textArea.SetText(W("слова\r\n"));
    {
        // The guard joins the replacements made during its life into one step, so the block must
        // close before the next SetUtf8Text or that would join them too.
        TextArea::OneUndoStep step(textArea);  // as a run publishes several times
        textArea.SetText(W("слова\r\nещё\r\n"));
        textArea.SetText(W("итог\r\n"));
    }
    std::string foreign = "\xCE\xA9 omega";  // a character Windows-1251 lacks
    textArea.SetUtf8Text(foreign);
    QTest::keyClick(&textArea, Qt::Key_Y);

    // Typing before a replacement is kept in its text, but no longer undone
    // key by key.
    const std::vector<std::string> back = {foreign, W("итог\r\n"), W("слова\r\n"), W("исходный текстx")};
    std::vector<std::string> seen;
    // The first undo takes off the typed y, the next ones go back a replacement at a time. The
    // text "слова\r\nещё\r\n" must not turn up, since it existed only inside the guarded step.
    while (textArea.CanUndo()) {
        textArea.undo();
        // The text with the omega is compared as UTF-8, because Text() would give 0x98 in its
        // place.
        seen.push_back(textArea.Utf8Text() == foreign ? foreign : textArea.Text());
    }
    EXPECT_EQ(seen, back) << "each replacement, the run's together, then the typing";
    textArea.undo();
    EXPECT_EQ(textArea.Text(), W("исходный текстx")) << "nothing more to undo";

    // Two steps forward from the oldest text: first "слова", then the joined step that ends at
    // "итог".
    textArea.redo();
    textArea.redo();
    EXPECT_EQ(textArea.Text(), W("итог\r\n"));
    textArea.redo();
    EXPECT_EQ(textArea.Utf8Text(), foreign) << "a character Windows-1251 lacks comes back whole";

    // Goes back to "итог", leaving the omega text ahead to be redone until the typed z drops it.
    textArea.undo();
    QTest::keyClick(&textArea, Qt::Key_Z);
    EXPECT_FALSE(textArea.CanRedo()) << "a new edit ends what could be redone";
}

// Whole-text steps swap Scintilla documents, and the code page, line ends
// and read-only state belong to a document: each text shown, new or brought
// back, must carry the area's.
TEST(TextArea, EveryTextShownKeepsTheAreasDocumentSettings) {
    TextArea textArea;
    textArea.show();
    textArea.SetText(W("первый"));
    textArea.SetText(W("второй"));
    // The line end typed at the very end of the text reveals which line end mode the shown
    // document has.
    const auto typeLineEnd = [&] {
        QTest::keyClick(&textArea, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&textArea, Qt::Key_Return);
    };
    typeLineEnd();
    EXPECT_EQ(textArea.Text(), W("второй\r\n")) << "a new text";
    textArea.undo();  // the typing
    textArea.undo();  // the replacement
    // Set while "первый" is shown, so the redo swaps in a document that was writable when it was
    // last seen.
    textArea.setReadOnly(true);
    textArea.redo();
    EXPECT_EQ(textArea.Text(), W("второй"));
    QTest::keyClick(&textArea, Qt::Key_Return);
    EXPECT_EQ(textArea.Text(), W("второй")) << "still read-only";
    textArea.setReadOnly(false);
    // The reverse case: "первый" was read-only when it left the view, and typing into it must work
    // now.
    textArea.undo();
    typeLineEnd();
    EXPECT_EQ(textArea.Text(), W("первый\r\n")) << "a text brought back";
    EXPECT_EQ(textArea.SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE), long(QsciScintillaBase::SC_CP_UTF8));
}

// A large source text is converted to its working text while the program
// is idle, so a run need not wait for it; any change since makes it void.
TEST(TextArea, PreparesALargeTextsWorkingTextWhileIdle) {
    TextArea textArea;
    textArea.SetPreparesWorkingText(true);
    std::string text;
    // Adds six-byte pieces, by turns Latin with a line end and Cyrillic, until the text reaches 17
    // MiB, so the conversion meets both kinds.
    for (int i = 0; text.size() < (std::size_t{17} << 20); ++i) text += i % 2 ? W("слово ") : "word\r\n";
    // The conversion goes on while events are processed, so many rounds are run before the result
    // is taken. An empty result means that none was ready after them.
    const auto prepared = [&] {
        for (int i = 0; i < 1000; ++i) QCoreApplication::processEvents();
        return textArea.TakePreparedWorkingText();
    };
    textArea.SetText(text);
    const std::optional<std::string> first = prepared();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(*first == text) << "the texts differ (not printed: megabytes)";
    // Taking the result gives it up, so a second call without a new text finds nothing.
    EXPECT_FALSE(textArea.TakePreparedWorkingText().has_value()) << "handed over once";

    textArea.SetText(text + "x");
    // Inserted before any events run, so the text that was set is already out of date when idle
    // time comes.
    textArea.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "y");
    EXPECT_FALSE(prepared().has_value()) << "typed into since";
    textArea.SetUtf8Text(Cp1251ToUtf8(text) + "\xE6\x97\xA5");  // a character the code page lacks
    EXPECT_FALSE(prepared().has_value()) << "left to the run, which has the stand-in for it";
    textArea.undo();
    const std::optional<std::string> back = prepared();
    ASSERT_TRUE(back.has_value()) << "a text brought back by undo is prepared again";
    // The "y" shows that the text prepared is the edited one that undo restored, not the one first
    // passed to SetText.
    EXPECT_TRUE(*back == "y" + text + "x");
}

TEST(TextArea, UndoAndRedoKeysReachTheWholeTextSteps) {
    TextArea textArea;
    textArea.show();
    textArea.SetText("before");
    // Leaves the replacement by "after" as the single step, so one Ctrl+Z must reach it.
    textArea.ForgetUndoHistory();
    textArea.SetText("after");
    QTest::keyClick(&textArea, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(textArea.Text(), "before");
    QTest::keyClick(&textArea, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(textArea.Text(), "after");
}

TEST(TextArea, KeptTextsStayWithinTheirBudgetKeepingTheLatestStep) {
    TextArea textArea;
    constexpr std::size_t kBudget = 3000;
    textArea.SetKeptTextBudget(kBudget);
    // Each text is 1000 bytes, so by "e" the four before it would take 4000 bytes if none were
    // dropped.
    for (char c : {'a', 'b', 'c', 'd', 'e'}) {
        textArea.SetText(std::string(1000, c));
        EXPECT_LE(textArea.KeptTextBytes(), kBudget);
    }
    // One byte over the whole budget. It becomes a kept text when "g" replaces it, and must then
    // survive alone.
    textArea.SetText(std::string(kBudget + 1, 'f'));
    textArea.SetText("g");
    textArea.undo();
    EXPECT_EQ(textArea.Text(), std::string(kBudget + 1, 'f')) << "the latest step is kept whatever its size";
    EXPECT_FALSE(textArea.CanUndo()) << "older steps made room for it";
}

TEST(TextArea, UndoingAReplacementPutsTheCaretAndViewBack) {
    TextArea textArea;
    textArea.resize(300, 200);
    textArea.show();
    std::string text;
    for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + "\r\n";
    textArea.SetText(text);
    textArea.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, 400);
    // The caret and the first visible line are noted before the replacement, which shows its own
    // text from the top; undo has to restore both.
    const long caret = textArea.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long first = textArea.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    ASSERT_GT(first, 0);
    textArea.SetText("replaced\r\n");
    textArea.undo();
    EXPECT_EQ(textArea.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), caret);
    EXPECT_EQ(textArea.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), first);
}

// The right-click menu is the program's own: in Russian, and its Undo
// reaches the whole-text steps, which Scintilla's history does not hold.
TEST(TextArea, ContextMenuUndoesWholeTextStepsAndSpeaksRussian) {
    TextArea textArea;
    textArea.SetText(W("старый"));
    textArea.SetText(W("новый"));
    // Lists a newly built menu at each call, since the entries' enabled state depends on the
    // selection and the history at that moment. The caller owns the menu, hence the unique_ptr.
    const auto entries = [&textArea] {
        std::unique_ptr<QMenu> menu(textArea.CreateContextMenu());
        QStringList texts;
        for (const QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return texts;
    };
    EXPECT_EQ(entries(), QString::fromUtf8("Отменить|Повторить (off)|-|Вырезать (off)|Копировать (off)|"
                                           "Вставить|Удалить (off)|-|Выделить всё")
                             .split(QLatin1Char('|')));

    std::unique_ptr<QMenu> menu(textArea.CreateContextMenu());
    // Triggers Undo, the first entry, without opening the menu, which would wait for the user.
    menu->actions().first()->trigger();
    EXPECT_EQ(textArea.Text(), W("старый"));
    textArea.selectAll();
    const QStringList after = entries();
    // Separators take up an index too: 0 is Undo, 1 Redo, 2 a separator, 3 Cut and 4 Copy.
    EXPECT_EQ(after[1], QString::fromUtf8("Повторить")) << "the step undone can be redone";
    EXPECT_EQ(after[4], QString::fromUtf8("Копировать")) << "a selection can be copied";
}
