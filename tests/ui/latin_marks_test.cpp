// Latin letters shown apart from Cyrillic ones: where they are, how the text
// areas mark them (only what is on screen), and the grid's character codes.
#include "ui/latin_marks.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/cp1251.h"
#include "ui/look.h"
#include "ui/text_area.h"

using test::W;
using zerkalon::ui::LatinRun;
using zerkalon::ui::LatinRuns;
using zerkalon::ui::TextArea;

namespace zerkalon::ui {
// Checks how Latin letters are told from Cyrillic ones at three levels: the run finder on UTF-8
// and QString input, the per-character code listing, and the marks of a text area on screen. The
// first two are called directly; the area tests go through ShownTextArea, which exposes the widget
// and settles it before marks are read back. Positions in the area are UTF-8 bytes, so a Cyrillic
// letter takes two and a Latin one takes one. PrintTo stands in the run type's own namespace so
// that GoogleTest finds it when it prints a failed comparison.
void PrintTo(const LatinRun& run, std::ostream* os) { *os << "{" << run.start << ", " << run.length << "}"; }
}  // namespace zerkalon::ui

namespace {

TEST(LatinRuns, FindsLatinLettersAmongLookAlikes) {
    const struct {
        const char* text;  // UTF-8
        // These offsets count bytes and the next column's count UTF-16 units: in "abc дом, x1y"
        // the x is at byte 4 + 6 + 2 = 12 but at unit 4 + 3 + 2 = 9.
        std::vector<LatinRun> utf8Runs;
        std::vector<LatinRun> qstringRuns;
    } cases[] = {
        {"", {}, {}},
        {"мама", {}, {}},
        {"mama", {{0, 4}}, {{0, 4}}},
        // "Мaмa": Cyrillic М and м, Latin a twice.
        {"Мaмa", {{2, 1}, {5, 1}}, {{1, 1}, {3, 1}}},
        {"abc дом, x1y", {{0, 3}, {12, 1}, {14, 1}}, {{0, 3}, {9, 1}, {11, 1}}},
        {"café ×÷", {{0, 5}}, {{0, 4}}},  // é is Latin, × and ÷ are not
        {"ΑΒΓ 123 ‰", {}, {}},            // Greek capitals look Latin but are not
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LatinRuns(std::string_view(c.text)), c.utf8Runs) << c.text;
        EXPECT_EQ(LatinRuns(QString::fromUtf8(c.text)), c.qstringRuns) << c.text;
    }
}

TEST(LatinRuns, CharacterCodesNameCodePointByteAndScript) {
    const QStringList lines = zerkalon::ui::CharacterCodes(QString::fromUtf8("аa €")).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QString::fromUtf8("а  U+0430  cp1251 0xE0  кириллица"));
    EXPECT_EQ(lines[1], QString::fromUtf8("a  U+0061  cp1251 0x61  латиница"));
    // A space would not be seen in the listing, so the sign ␣ stands in its place.
    EXPECT_EQ(lines[2], QString::fromUtf8("␣  U+0020  cp1251 0x20  знак"));
    EXPECT_EQ(lines[3], QString::fromUtf8("€  U+20AC  cp1251 0x88  знак"));
    EXPECT_EQ(zerkalon::ui::CharacterCodes(QString::fromUtf8("ä")),
              QString::fromUtf8("ä  U+00E4  нет в cp1251  латиница"));
}

// A text area on screen with the given text.
struct ShownTextArea {
    TextArea textArea;
    explicit ShownTextArea(const std::string& text) {
        textArea.resize(400, 200);
        textArea.SetText(text);
        textArea.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&textArea));
        Settle();
    }
    // repaint() paints at once and processEvents() delivers whatever that queued; several rounds
    // let a follow-up update finish too.
    void Settle() {
        for (int i = 0; i < 5; ++i) {
            textArea.repaint();
            QCoreApplication::processEvents();
        }
    }
    long LineStart(long line) { return textArea.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line); }
};

TEST(TextAreaLatinMarks, MarksTheLatinLettersOnScreenOnly) {
    // "Мaмa" with Latin a's on every line, 10 000 lines.
    std::string text;
    // Each line is 2 + 1 + 2 + 1 + 2 = 8 bytes in the area, which puts the Latin letters at
    // offsets 2 and 5.
    for (int i = 0; i < 10000; ++i) text += W("М") + "a" + W("м") + "a\r\n";
    ShownTextArea shown(text);
    TextArea& textArea = shown.textArea;
    const long top = shown.LineStart(0);
    EXPECT_FALSE(textArea.IsMarkedLatin(top)) << "Cyrillic М";
    EXPECT_TRUE(textArea.IsMarkedLatin(top + 2)) << "Latin a";
    EXPECT_FALSE(textArea.IsMarkedLatin(top + 3));
    EXPECT_TRUE(textArea.IsMarkedLatin(top + 5));
    const long far = shown.LineStart(9000);
    EXPECT_FALSE(textArea.IsMarkedLatin(far + 2)) << "lines off screen are left alone";

    textArea.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 9000);
    shown.Settle();
    EXPECT_TRUE(textArea.IsMarkedLatin(far + 2)) << "marked once scrolled to";
    EXPECT_FALSE(textArea.IsMarkedLatin(far));
}

TEST(TextAreaLatinMarks, FollowEditsAndCanBeSwitchedOff) {
    ShownTextArea shown(W("дом\r\n"));
    TextArea& textArea = shown.textArea;
    EXPECT_FALSE(textArea.IsMarkedLatin(0));
    // A Latin o typed over the Cyrillic one.
    textArea.SendScintilla(QsciScintillaBase::SCI_SETSEL, 2, 4);
    // The selection covers the Cyrillic о in bytes 2 and 3, after д in bytes 0 and 1. The key
    // replaces it, so the Latin o sits at 2 and м starts at 3.
    QTest::keyClick(&textArea, Qt::Key_O, Qt::NoModifier);
    shown.Settle();
    ASSERT_EQ(textArea.Text(), W("д") + "o" + W("м\r\n"));
    EXPECT_TRUE(textArea.IsMarkedLatin(2));
    EXPECT_FALSE(textArea.IsMarkedLatin(3)) << "the Cyrillic м after it";

    textArea.SetLatinMarking(false);
    shown.Settle();
    EXPECT_FALSE(textArea.IsMarkedLatin(2));
    textArea.SetLatinMarking(true);
    shown.Settle();
    EXPECT_TRUE(textArea.IsMarkedLatin(2));
}

TEST(TextAreaLatinMarks, LatinLettersAreDrawnInTheirOwnColour) {
    auto latinPixels = [](ShownTextArea& shown) {
        const QImage image = shown.textArea.grab().toImage();
        const QColor latin = zerkalon::ui::LatinColour();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Strong blue with little red, and green near the Latin colour's own; the
                // tolerance also lets in pixels blended at a letter's edge.
                if (c.blue() > 150 && c.red() < 80 && std::abs(c.green() - latin.green()) < 60) ++count;
            }
        return count;
    };
    ShownTextArea cyrillic(W("ОКНО ОКНО ОКНО"));
    ShownTextArea latin("OKHO OKHO OKHO");
    // Both areas get the same font and background, so the counts can differ by the letters' colour
    // alone.
    for (ShownTextArea* shown : {&cyrillic, &latin})
        shown->textArea.SetLook(zerkalon::ui::FixedFont(), zerkalon::ui::WindowColour());
    cyrillic.Settle();
    latin.Settle();
    EXPECT_EQ(latinPixels(cyrillic), 0);
    EXPECT_GT(latinPixels(latin), 30) << "the Latin look-alikes of the same word show in colour";
}

}  // namespace
