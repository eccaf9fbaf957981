// The recent files as the window records them through the application
// layer: the page's file goes to the top of its kind's list; a page without
// a file records nothing; a settings file that cannot be written gives one
// status note and no error.
#include "app/recent_files.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "storage/settings.h"
#include "tests/app/fake_window.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;

namespace {

void Open(test::FakeWindow& window, FileKind kind, const std::string& path) {
    window.SetOpenFile(kind, app::OpenFile{path, kNewDataFormat, std::nullopt, false});
}

}  // namespace

TEST(RecentFiles, ThePagesFileIsRecordedUnderItsKindAndAPageWithoutOneRecordsNothing) {
    const test::TempDir dir;
    test::FakeWindow window;
    EXPECT_FALSE(app::RememberRecentFile(window, dir.Dir(), FileKind::Rules)) << "no file yet";
    Open(window, FileKind::Rules, "/w/a.zkp");
    Open(window, FileKind::SourceText, "/w/t.txt");
    EXPECT_TRUE(app::RememberRecentFile(window, dir.Dir(), FileKind::Rules));
    EXPECT_TRUE(app::RememberRecentFile(window, dir.Dir(), FileKind::SourceText));
    Open(window, FileKind::Rules, "/w/b.zkp");
    EXPECT_TRUE(app::RememberRecentFile(window, dir.Dir(), FileKind::Rules));
    Open(window, FileKind::Dictionary, "");  // a run's words: no file
    EXPECT_FALSE(app::RememberRecentFile(window, dir.Dir(), FileKind::Dictionary));

    EXPECT_EQ(app::RecentFiles(dir.Dir(), FileKind::Rules), (std::vector<std::string>{"/w/b.zkp", "/w/a.zkp"}));
    EXPECT_EQ(app::RecentFiles(dir.Dir(), FileKind::SourceText), std::vector<std::string>{"/w/t.txt"});
    EXPECT_TRUE(app::RecentFiles(dir.Dir(), FileKind::Dictionary).empty());
    app::ForgetRecentFile(dir.Dir(), FileKind::Rules, "/w/b.zkp");
    EXPECT_EQ(app::RecentFiles(dir.Dir(), FileKind::Rules), std::vector<std::string>{"/w/a.zkp"});
    EXPECT_TRUE(window.statusNotes.empty());
}

TEST(RecentFiles, ASettingsFileThatCannotBeWrittenGivesOneStatusNote) {
    const test::TempDir dir;
    // A folder where the settings file should be: no write can replace it.
    std::filesystem::create_directory(SettingsPath(dir.Dir()));
    test::FakeWindow window;
    Open(window, FileKind::Dictionary, "/w/d.zkw");
    EXPECT_FALSE(app::RememberRecentFile(window, dir.Dir(), FileKind::Dictionary));
    EXPECT_EQ(window.statusNotes, std::vector<std::string>{app::SettingsNotWrittenNote(SettingsPath(dir.Dir()))});
}
