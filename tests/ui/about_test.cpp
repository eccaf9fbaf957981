/*
 * Checks the About window from outside: its fixed look, its help text, the darkness of the picture
 * under its labels, the version it shows and its modal life. Most tests build an AboutDialog
 * directly over a temporary program folder and read its widgets. The last one goes through
 * ShowAboutWindow, which blocks, so its checks are armed beforehand on a timer that runs inside
 * the window's own event loop. The version comes from a small ELF file written into the folder,
 * and must be there before the window is made.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "storage/version_record.h"
#include "tests/support/elf_image.h"
#include "ui/about_dialog.h"

using zerkalon::ui::AboutDialog;
using zerkalon::ui::AboutHelpLines;
using zerkalon::ui::AboutPicture;
using zerkalon::ui::ShowAboutWindow;

namespace {

// A program folder whose "zerkalon" carries a version record with the
// given FileVersion (Windows-1251 bytes).
class AppDir {
public:
    // gtest's ASSERT macros return from the function and so cannot be used in a constructor;
    // EXPECT records the failure and lets the test go on.
    AppDir() { EXPECT_TRUE(dir_.isValid()); }
    std::string path() const { return dir_.path().toStdString(); }
    // Writing the same name again replaces the earlier file, which lets a test change the version
    // between two showings.
    void WriteProgram(const std::string& name, const std::string& fileVersion) const {
        test::ElfLayout layout;
        // A code section stands ahead of the record, so the record is not the first named section
        // in the file.
        layout.sections = {{".text", "code"},
                           {std::string(zerkalon::kVersionRecordSection),
                            zerkalon::SerializeVersionBlock(zerkalon::StandardVersionRecord(fileVersion, "1.0.0.0"))}};
        const std::string bytes = test::MakeElf(layout);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete when the method returns.
        std::ofstream(path() + "/" + name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    // Removes the folder and the programs written into it when the AppDir goes out of scope.
    QTemporaryDir dir_;
};

// Runs `answer` on the About window once it is up as the modal window, then
// makes sure it goes away even if `answer` left it open.
void WhenAboutWindowIsUp(std::function<void(AboutDialog*)> answer) {
    // Must be called before the blocking call that shows the window; the timer then fires from
    // that window's event loop. It has no parent and deletes itself on either way out.
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // Captured by value, since this function has returned by the time the timer fires; the shared
    // pointer keeps the clock alive for the same reason.
    QObject::connect(timer, &QTimer::timeout, [timer, started, answer] {
        auto* form = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        if (form) {
            // Stopped before `answer` runs, because `answer` may process events and would
            // otherwise be entered again. deleteLater is used since the timer is still emitting
            // the signal being handled.
            timer->stop();
            timer->deleteLater();
            answer(form);
            return;
        }
        // After five seconds the test fails and closes any About window found, so that a showing
        // which never became modal does not keep the test waiting.
        if (started->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the About window did not come up as a modal window";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* stray = qobject_cast<AboutDialog*>(w)) stray->close();
        }
    });
    timer->start(10);
}

}  // namespace

TEST(AboutWindow, CaptionPagesButtonAndLabels) {
    AppDir dir;
    AboutDialog form(nullptr, dir.path());
    EXPECT_EQ(form.windowTitle(), "About");
    EXPECT_EQ(form.size(), QSize(370, 400)) << "the outer size; no frame yet";
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed size, no resizing";
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    // The two flags are masked together, so this holds only when neither button is asked for.
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));

    // Fatal, because the checks after it index both pages.
    ASSERT_EQ(form.pages->count(), 2);
    EXPECT_EQ(form.pages->tabText(0), "Версия");
    EXPECT_EQ(form.pages->tabText(1), "Пара слов");
    EXPECT_EQ(form.pages->currentWidget(), form.versionPage);
    EXPECT_TRUE(form.pages->tabIcon(0).isNull());

    EXPECT_EQ(form.closeButton->toolTip(), "Закрыть");
    EXPECT_FALSE(form.closeButton->icon().isNull());
    EXPECT_EQ(form.closeButton->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(form.toolBar->height(), 26);

    // The positions are relative to the version page, which is why the parent is checked along
    // with them. The version reads "0.0" because the folder holds no program.
    const struct {
        QLabel* label;
        QPoint pos;
        QString text;
    } labels[] = {
        {form.nameLabel, {32, 208}, "Zerkalon"},
        {form.versionCaption, {56, 235}, "Версия:"},
        {form.versionLabel, {56, 251}, "0.0"},
        {form.creditLabel, {40, 283}, "Картинка и код: команда Zerkalon"},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.text.toStdString());
        EXPECT_EQ(l.label->parentWidget(), form.versionPage);
        EXPECT_EQ(l.label->pos(), l.pos);
        EXPECT_EQ(l.label->text(), l.text);
        EXPECT_EQ(l.label->font().pixelSize(), 13);
        // QFontInfo describes the font actually found on the system, while font() only tells what
        // was requested; a proportional substitute would fail here.
        EXPECT_TRUE(QFontInfo(l.label->font()).fixedPitch());
        EXPECT_EQ(l.label->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
}

TEST(AboutWindow, HelpTextIsReadOnlyWrappedAndNamesNoDeadAddress) {
    // The trailing spaces count in the comparison, and the last empty entry stands for the line
    // break that ends the text.
    const QStringList expected = {
        "Эта программка предназначена для поиска в ",
        "тексте и дальнейшей конвертации в ",
        "латинскую раскладку русских слов, ",
        "состоящих из букв, кириллическое ",
        "начертание которых похоже на латинское.",
        "",
        "I Страница \"Словарь\"",
        "На первой страничке уже есть небольшой ",
        "словарик. Его можно самому пополнять, ",
        "сохранять и т.п.",
        "",
        "II Страница \"Правила\"",
        "На второй страничке есть возможность ",
        "формировать правила замены букв и поиска ",
        "слов.",
        "",
        "III Страница \"Поиск\"",
        "На третьей страничке располагается ",
        "механизм поиска нужных слов из ",
        "произвольного текста в формате TXT.",
        "(Очень большие тексты не загружайте! :))",
        "",
        "Удачи!",
        "",
        "",
        "P.S.: Для чего эта программка? Да я и сам ",
        "незнаю...",
        "",
    };
    AppDir dir;
    AboutDialog form(nullptr, dir.path());
    const QStringList shown = form.helpText->toPlainText().split('\n');
    EXPECT_EQ(shown, expected);
    // The literal list pins the wording; this second comparison ties the widget to the function
    // that supplies the lines.
    EXPECT_EQ(shown, AboutHelpLines());
    for (const QString& line : shown)
        EXPECT_FALSE(line.contains("example.") || line.contains("://") || line.contains('@')) << line.toStdString();
    qsizetype longest = 0;
    for (const QString& line : shown) longest = std::max(longest, line.size());
    // Counted in UTF-16 units, one for each Cyrillic letter, with the trailing space included:
    // "P.S.: Для чего эта программка? Да я и сам " is 42.
    EXPECT_EQ(longest, 42);

    EXPECT_TRUE(form.helpText->isReadOnly());
    EXPECT_EQ(form.helpText->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form.helpText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.helpText->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form.helpText->font().pixelSize(), 11);
    EXPECT_TRUE(QFontInfo(form.helpText->font()).fixedPitch());
}

TEST(AboutWindow, LabelsStandOnTheDarkGreyOfAnUnstretchedPicture) {
    const QImage picture = AboutPicture();
    EXPECT_EQ(picture.size(), QSize(350, 300));
    EXPECT_EQ(picture.depth(), 24);
    // On a screen scaled by 2: twice the pixels for the same logical picture.
    const QImage sharp = AboutPicture(2);
    EXPECT_EQ(sharp.size(), QSize(700, 600));
    // The image carries a device pixel ratio of 2, so 700 x 600 pixels still measure 350 x 300 in
    // layout units.
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(350, 300));
    // Rows 3 above and 3 below the dark edge would show an edge drawn at the wrong height in the
    // scaled picture. Logical (345, 299) is read at pixel (690, 598); a grey difference below 12
    // is tolerated.
    for (const int y : {zerkalon::ui::kAboutPictureDarkTop - 3, zerkalon::ui::kAboutPictureDarkTop + 3, 150, 299})
        for (const int x : {5, 175, 345})
            EXPECT_LT(std::abs(qGray(sharp.pixel(2 * x, 2 * y)) - qGray(picture.pixel(x, y))), 12) << x << "," << y;

    AppDir dir;
    dir.WriteProgram("zerkalon", "2006.10.30.1040");
    AboutDialog form(nullptr, dir.path());
    form.show();
    // The geometry read below is only settled once the window has been laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.picture->pixmap().size(), QSize(350, 300));
    // Centred, not stretched: where the picture's top-left corner is on the page.
    const QRect area = form.picture->geometry();
    // For a picture label of 360 x 310 at (0, 0), the 350 x 300 picture would start at (5, 5).
    const QPoint origin = area.topLeft() + QPoint((area.width() - 350) / 2, (area.height() - 300) / 2);
    for (QLabel* label : {form.nameLabel, form.versionLabel, form.versionCaption, form.creditLabel}) {
        // Moves the label into picture coordinates and cuts off what lies outside, so every pixel
        // read below exists.
        const QRect onPicture = label->geometry().translated(-origin).intersected(picture.rect());
        SCOPED_TRACE(label->text().toStdString());
        // Also keeps the loops from passing without checking anything when label and picture do
        // not overlap.
        ASSERT_GT(onPicture.height(), 10) << "the label lies on the picture";
        for (int y = onPicture.top(); y <= onPicture.bottom(); ++y)
            for (int x = onPicture.left(); x <= onPicture.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Each channel must stay below 112, and red and blue must nearly agree, which
                // rules out a dark but tinted colour. ASSERT stops at the first bad pixel instead
                // of reporting thousands.
                ASSERT_TRUE(c.red() < 0x70 && c.green() < 0x70 && c.blue() < 0x70 && std::abs(c.red() - c.blue()) < 8)
                    << "not dark grey at " << x << "," << y;
            }
    }
}

TEST(AboutWindow, ShowsTheFileVersionOfTheProgramInItsFolder) {
    const struct {
        const char* what;
        const char* name;
        // A std::string because it holds raw code-page bytes, while `shown` is Unicode; the second
        // case proves the conversion between them.
        std::string version;
        QString shown;
    } cases[] = {
        {"the program with its record", "zerkalon", "2006.10.30.1040", "2006.10.30.1040"},
        {"Windows-1251 text", "zerkalon", "1.0 \xE1\xE5\xF2\xE0", "1.0 бета"},
        {"the program under another name", "zerkalon.exe", "2006.10.30.1040", "0.0"},
        {"no program", nullptr, "", "0.0"},
    };
    for (const auto& c : cases) {
        AppDir dir;
        // A null name writes nothing, leaving the folder empty.
        if (c.name) dir.WriteProgram(c.name, c.version);
        AboutDialog form(nullptr, dir.path());
        EXPECT_EQ(form.versionLabel->text(), c.shown) << c.what;
    }
}

TEST(AboutWindow, EachShowingIsModalFreshAndLeavesNothingBehind) {
    AppDir dir;
    dir.WriteProgram("zerkalon", "1.1.1.1");
    QWidget owner;
    owner.setGeometry(200, 150, 500, 500);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    // Optionals tell "the callback never ran" from any real value: an empty one compares unequal
    // to what is expected, so the check fails.
    std::optional<QString> firstVersion, secondVersion;
    std::optional<int> secondPage;
    bool ownerBlocked = false;
    std::optional<QPoint> offCentre;
    std::optional<QSize> outerSize;
    // Capturing locals by reference works because ShowAboutWindow returns only after the window
    // has closed, with this test's frame still alive.
    WhenAboutWindowIsUp([&](AboutDialog* form) {
        firstVersion = form->versionLabel->text();
        ownerBlocked = QApplication::activeModalWidget() == form && form->parentWidget() == &owner;
        // Measured while the window is up. Both sides use frame geometry, and integer centres can
        // differ by a pixel from rounding, hence the limit of 1 below.
        offCentre = form->frameGeometry().center() - owner.frameGeometry().center();
        outerSize = form->frameGeometry().size();
        // Leaves the second page in front, so that finding page 0 at the next showing proves the
        // window starts afresh.
        form->pages->setCurrentIndex(1);
        QTest::mouseClick(form->closeButton, Qt::LeftButton);
    });
    ShowAboutWindow(&owner, dir.path());
    EXPECT_EQ(firstVersion, "1.1.1.1");
    EXPECT_TRUE(ownerBlocked);
    // Fatal, because the optional is dereferenced next.
    ASSERT_TRUE(offCentre);
    EXPECT_LE(offCentre->manhattanLength(), 1) << "centred on its owner, frame and all";
    EXPECT_EQ(outerSize, QSize(370, 400));
    // A window merely hidden would still be a child of its owner; an empty list shows it was
    // destroyed.
    EXPECT_TRUE(owner.findChildren<AboutDialog*>().isEmpty());

    // Replaces the program between showings, so a version remembered from the first one would be
    // caught.
    dir.WriteProgram("zerkalon", "2.2.2.2");
    WhenAboutWindowIsUp([&](AboutDialog* form) {
        secondVersion = form->versionLabel->text();
        secondPage = form->pages->currentIndex();
        form->close();  // the frame's close box
    });
    ShowAboutWindow(&owner, dir.path());
    EXPECT_EQ(secondVersion, "2.2.2.2");
    EXPECT_EQ(secondPage, 0);
    EXPECT_TRUE(owner.findChildren<AboutDialog*>().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A main of its own is needed because widgets require a QApplication, which must exist before the
// tests run and outlive them. The platform is chosen first, since the QApplication constructor
// reads that variable.
int main(int argc, char** argv) {
    // Headless unless told otherwise, also when ctest lists the tests.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
