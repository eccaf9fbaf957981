/*
 * Exercises the recent-file lists at two levels. The first test calls the functions that work on a
 * list in memory; the fixture tests go through the settings file, adding or removing one path at a
 * time and reading the list back. One of them also compares the raw bytes, since slot order and
 * untouched keys show only there.
 */
#include "storage/recent_files.h"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/cp1251.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;
using List = std::vector<std::string>;

TEST(RecentFileList, TheNewestComesFirstOnceAndTheListStaysShort) {
    const struct Case {
        const char* what;
        List list;
        std::string path;
        std::size_t max;
        List expected;
    } cases[] = {
        {"first file", {}, "/a", 3, {"/a"}},
        {"a new file goes first", {"/a", "/b"}, "/c", 3, {"/c", "/a", "/b"}},
        {"a known file moves to the front", {"/a", "/b", "/c"}, "/c", 3, {"/c", "/a", "/b"}},
        {"the oldest falls off", {"/a", "/b", "/c"}, "/d", 3, {"/d", "/a", "/b"}},
        {"names differing in case are different files", {"/a"}, "/A", 3, {"/A", "/a"}},
        {"repeats and blanks of an edited file go", {"/a", "", "/b", "/a", "/c"}, "/b", 8, {"/b", "/a", "/c"}},
        {"an empty path only tidies", {"/a", "/a", "/b"}, "", 8, {"/a", "/b"}},
    };
    // In the edited-file case, adding /b drops the blank, the old /b and the second /a, leaving
    // /b, /a, /c.
    for (const Case& c : cases) EXPECT_EQ(WithRecentFile(c.list, c.path, c.max), c.expected) << c.what;
    // Removal takes out each copy of the path; a path that is not listed changes nothing.
    EXPECT_EQ(WithoutRecentFile({"/a", "/b", "/a", "/c"}, "/a"), (List{"/b", "/c"}));
    EXPECT_EQ(WithoutRecentFile({"/a"}, "/z"), List{"/a"});
}

namespace {

// Members are initialised in declaration order, so dir must stay first: the other two are computed
// from it.
struct RecentFilesTest : ::testing::Test {
    test::TempDir dir;
    std::string settingsDir = dir.Dir();
    std::string ini = dir.File("zerkalon.ini");
};

}  // namespace

TEST_F(RecentFilesTest, ListsAreKeptPerKindInTheirOwnSectionBesideUnknownKeys) {
    test::Spit(ini, "[Files]\r\nDictionary=d.zkw\r\n\r\n[RecentFiles]\r\nPinned=/x\r\n");
    AddRecentFile(settingsDir, FileKind::Dictionary, "/w/a.zkw");
    AddRecentFile(settingsDir, FileKind::SourceText, "/w/" + std::string("рассказ.txt"));
    AddRecentFile(settingsDir, FileKind::Dictionary, "/w/b.zkw");
    // The second dictionary takes slot 1 and moves /w/a.zkw to a new Dictionary2 key, which lands
    // at the section's end, after Text1.
    EXPECT_EQ(test::Slurp(ini),
              "[Files]\r\nDictionary=d.zkw\r\n\r\n[RecentFiles]\r\nPinned=/x\r\n"
              "Dictionary1=/w/b.zkw\r\nText1=/w/" +
                  test::W("рассказ") + ".txt\r\nDictionary2=/w/a.zkw\r\n");
    EXPECT_EQ(ReadRecentFiles(settingsDir, FileKind::Dictionary), (List{"/w/b.zkw", "/w/a.zkw"}));
    EXPECT_EQ(ReadRecentFiles(settingsDir, FileKind::SourceText), List{"/w/рассказ.txt"});
    EXPECT_TRUE(ReadRecentFiles(settingsDir, FileKind::Rules).empty());

    // A forgotten file leaves its slot empty; the unknown key stays.
    RemoveRecentFile(settingsDir, FileKind::Dictionary, "/w/b.zkw");
    EXPECT_EQ(ReadRecentFiles(settingsDir, FileKind::Dictionary), List{"/w/a.zkw"});
    EXPECT_NE(test::Slurp(ini).find("Pinned=/x\r\nDictionary1=/w/a.zkw\r\nText1="), std::string::npos);
    EXPECT_NE(test::Slurp(ini).find("Dictionary2=\r\n"), std::string::npos);
}

TEST_F(RecentFilesTest, AtMostEightAreKeptAndTwoWritersAtOnceLoseNone) {
    // Ten files go in, so /r0 and /r1 fall off the end.
    for (int n = 0; n < 10; ++n) AddRecentFile(settingsDir, FileKind::Rules, "/r" + std::to_string(n));
    const List rules = ReadRecentFiles(settingsDir, FileKind::Rules);
    EXPECT_EQ(rules, (List{"/r9", "/r8", "/r7", "/r6", "/r5", "/r4", "/r3", "/r2"}));

    // Each read-change-write holds the settings lock, so neither writer's
    // files are lost.
    auto writer = [this](char name) {
        for (int n = 0; n < 4; ++n)
            AddRecentFile(settingsDir, FileKind::SourceText, std::string("/") + name + char('0' + n));
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    // Two writers with four files each exactly fill the eight places, so the limit cannot explain
    // a missing name. Sorting removes the thread interleaving, which differs between runs.
    List texts = ReadRecentFiles(settingsDir, FileKind::SourceText);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (List{"/a0", "/a1", "/a2", "/a3", "/b0", "/b1", "/b2", "/b3"}));
}
