// The "Файл" menu's recent files: loads and saves show up per kind, survive
// a restart, and choosing an entry loads the file.
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "storage/recent_files.h"
#include "tests/ui/ui_test_util.h"
#include "ui/file_dialogs.h"
#include "ui/main_window.h"

namespace fs = std::filesystem;
using namespace zerkalon;
using zerkalon::ui::MainWindow;
using zerkalon::ui::QtFileDialogs;

namespace {

struct RecentMenusTest : uitest::ProgramFolderTest {
    QString P(const char* name) const { return QString::fromStdString((dir / name).string()); }

    uitest::BoxRecorder boxes;
};

// The entries of a recent-files menu: their texts, "(off)" after a disabled one.
QStringList Entries(MainWindow& form, FileKind file) {
    QStringList texts;
    for (QAction* a : form.recentMenu(file)->actions()) texts << a->text() + (a->isEnabled() ? "" : " (off)");
    return texts;
}

}  // namespace

TEST_F(RecentMenusTest, LoadsAndSavesAreListedAndChoosingOneLoadsIt) {
    WriteFile(dir / "words.zkw", "Oxota\r\n");
    WriteFile(dir / "story.txt", "\xEC\xE0\xEC\xE0\r\n");
    {
        auto form = Start();
        EXPECT_FALSE(form->recentMenu(FileKind::Dictionary)->menuAction()->isEnabled()) << "nothing yet";
        form->OpenFiles({P("words.zkw")});
        QtFileDialogs::QueueAnswerForTesting((dir / "story.txt").string());
        form->button(ui::Command::LoadText)->click();
        QtFileDialogs::QueueAnswerForTesting((dir / "mine.zkp").string());
        form->button(ui::Command::SaveRules)->click();

        const QString folder = QString::fromStdString(dir.string());
        EXPECT_EQ(Entries(*form, FileKind::Dictionary), QStringList{"&1 words.zkw — " + folder});
        EXPECT_EQ(Entries(*form, FileKind::SourceText), QStringList{"&1 story.txt — " + folder});
        EXPECT_EQ(Entries(*form, FileKind::Rules), QStringList{"&1 mine.zkp — " + folder});
        EXPECT_TRUE(form->recentMenu(FileKind::Dictionary)->menuAction()->isEnabled());
        // The submenus are in the "Файл" menu.
        EXPECT_TRUE(form->FileMenu()->actions().contains(form->recentMenu(FileKind::Rules)->menuAction()));
        form->close();
    }

    // After a restart the lists are still there; an entry loads its file.
    auto form = Start();
    form->dictionaryEdit()->SetText("other\r\n");
    form->pages()->setCurrentIndex(2);
    form->recentMenu(FileKind::Dictionary)->actions().at(0)->trigger();
    EXPECT_EQ(form->dictionaryEdit()->Text(), "Oxota\r\n");
    EXPECT_EQ(form->pages()->currentIndex(), 0);
    EXPECT_EQ(QtFileDialogs::RequestsForTesting().size(), 2u) << "no dialog shown for the entry";

    // A file gone since the menu was filled: chosen, it says so and leaves
    // the list; once the menu is filled again a gone file is shown disabled.
    fs::remove(dir / "story.txt");
    form->recentMenu(FileKind::SourceText)->actions().at(0)->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains("story.txt")) << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromUtf8("не найден")));
    EXPECT_TRUE(ReadRecentFiles(dir.string(), FileKind::SourceText).empty());
    EXPECT_FALSE(form->recentMenu(FileKind::SourceText)->menuAction()->isEnabled());
    fs::remove(dir / "mine.zkp");
    emit form->FileMenu()->aboutToShow();
    EXPECT_EQ(Entries(*form, FileKind::Rules),
              QStringList{"&1 mine.zkp — " + QString::fromStdString(dir.string()) + " (off)"});
}
