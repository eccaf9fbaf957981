// The text areas: Windows-1251 in and out, counts, change signal, keys.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "cp1251.h"
#include "memo.h"

using test::W;
using zerkalon::ui::Memo;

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
    memo.SetText("");
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(memo.IsEmpty());
}

TEST(Memo, CountsLinesAndCharactersAsTheStatusBarShowsThem) {
    struct Case {
        std::string text;
        long long lines, chars;
    };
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
    EXPECT_GE(spy.count(), 4);
}

TEST(Memo, PasteKeepsEveryCharacterAndMakesLineBreaksCrLf) {
    Memo memo;
    memo.show();
    QApplication::clipboard()->setText(QString::fromUtf8("кѣт\nΩ"));
    memo.paste();
    EXPECT_EQ(memo.Utf8Text(), "кѣт\r\nΩ");
    EXPECT_EQ(memo.Text(), W("к") + "\x98" + W("т") + "\r\n\x98");
    memo.SetText(W("кот"));
    EXPECT_FALSE(memo.HoldsForeignCharacters());
}

TEST(Memo, TabMovesTheFocusInsteadOfInsertingATab) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* memo = new Memo(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(memo);
    layout->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_TRUE(memo->Text().empty());
    QTRY_VERIFY(next->hasFocus());
}

TEST(Memo, PastedLineEndsBecomeCrLf) {
    Memo memo;
    memo.show();
    memo.SetText("a");
    memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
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

TEST(Memo, EditsAreReportedOnceDoneAndAssignmentsCannotBeUndone) {
    Memo memo;
    memo.show();
    memo.SetText("abc");
    EXPECT_FALSE(memo.isUndoAvailable()) << "an assigned text keeps no undo history";
    QSignalSpy spy(&memo, &Memo::changed);
    QString seen;
    QObject::connect(&memo, &Memo::changed, [&] { seen = QString::fromStdString(memo.Text()); });
    QTest::keyClick(&memo, Qt::Key_X);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(seen, QStringLiteral("xabc")) << "the handler sees the text after the change";
    memo.undo();  // an edit made from code is reported too, once events run
    QTRY_COMPARE(spy.count(), 2);
    EXPECT_EQ(memo.Text(), "abc");
    QTest::keyClick(&memo, Qt::Key_Right);
    EXPECT_EQ(spy.count(), 2) << "moving the caret changes nothing";
    QTest::keyClick(&memo, Qt::Key_Insert);
    QTest::keyClick(&memo, Qt::Key_Y);
    EXPECT_EQ(memo.Text(), "aybc") << "Insert does not switch to overtype";
}
