/*
 * Tests the commands that move the dictionary, the rules and the source text between files and the
 * window, with fakes in place of the controls. A test queues a dialog answer, runs a command and
 * then checks the control's text, the file's bytes, the path stored in the settings file and the
 * label. For dictionary and rules the file work comes first, then the settings, then the label, so
 * a failure leaves the later ones untouched. The rest covers reading with a size limit, merging
 * found words into the dictionary and the choice of file at start-up.
 */
#include "data_files.h"

#include <gtest/gtest.h>

#include "engine/cp1251.h"
#include "errors.h"
#include "safe_save.h"
#include "fakes.h"
#include "fs_helpers.h"
#include "ini_file.h"
#include "rules_table.h"
#include "settings.h"
#include "text_area.h"

using namespace zerkalon;

namespace {

// The settings go to appFolder and the user's files to dataFolder, so an entry count tells which
// side a command wrote to. The folders are declared first because appDir and ini are built from
// them. In these tests memo1 holds the dictionary, and memo2 the source text or the found words. A
// label no command has touched reads ".".
struct DataFilesTest : ::testing::Test {
    test::TempDir appFolder, dataFolder;
    std::string appDir = appFolder.Dir();
    std::string ini = appFolder.File("zerkalon.ini");
    test::FakeDialogs dialogs;
    test::FakeTextArea memo1, memo2;
    test::FakeLabel label;
    test::FakeGrid grid;

    std::string Stored(const char* key) { return IniFile(ini).ReadString("Files", key, "<none>"); }
    // Each command that opens a dialog needs an answer queued before it runs; nullopt means the
    // user cancelled.
    void Answer(std::optional<std::string> path) { dialogs.answers.push_back(std::move(path)); }
};

}  // namespace

TEST_F(DataFilesTest, SavingADictionarySortsItDropsRepeatsAndEmptyLinesAndStoresThePath) {
    const std::string path = dataFolder.File("words.zkw");
    // Sorting ignores case and the first spelling of a repeat stays: "b" comes before "B" and "A"
    // before "a", which leaves A and b. The memo is rewritten to match the file.
    memo1.text = "b\r\nA\r\n\r\na\r\nB";
    Answer(path);
    EXPECT_TRUE(SaveDictionaryCommand(dialogs, memo1, label, appDir));
    EXPECT_EQ(memo1.text, "A\r\nb\r\n");
    EXPECT_EQ(test::Slurp(path), "A\r\nb\r\n");
    EXPECT_EQ(Stored("Dictionary"), path);
    EXPECT_EQ(label.caption, path);
    EXPECT_TRUE(dialogs.wasSave[0]);
    EXPECT_EQ(dialogs.shown[0].defaultExtension, "zkw");
    EXPECT_EQ(dialogs.shown[0].initialName, "*.zkw");
    EXPECT_EQ(dialogs.shown[0].filterMask, "*.zkw");

    // An empty dictionary gives a file of 0 bytes, and its path is stored too.
    const std::string empty = dataFolder.File("empty.zkw");
    memo1.text = "\r\n\r\n";
    Answer(empty);
    SaveDictionaryCommand(dialogs, memo1, label, appDir);
    EXPECT_EQ(memo1.text, "");
    EXPECT_TRUE(std::filesystem::exists(empty));
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
    EXPECT_EQ(Stored("Dictionary"), empty);
}

TEST_F(DataFilesTest, LoadingADictionaryTakesAnyTextAndGivesCrLfOnTheNextSave) {
    const std::string path = dataFolder.File("lf.zkw");
    test::Spit(path, test::W("яблоко\nВишня\n\nвишня"));
    Answer(path);
    EXPECT_TRUE(LoadDictionaryCommand(dialogs, memo1, label, appDir));
    // Loading does not tidy: the empty line and the repeated word stay until the next save.
    EXPECT_EQ(memo1.text, test::W("яблоко\r\nВишня\r\n\r\nвишня"));  // unchanged apart from line breaks
    // The whole text arrives in one change, not line by line.
    EXPECT_EQ(memo1.changes, 1);
    EXPECT_EQ(Stored("Dictionary"), path);
    EXPECT_FALSE(dialogs.wasSave[0]);

    Answer(path);
    SaveDictionaryCommand(dialogs, memo1, label, appDir);
    // Of the two spellings the capitalised one came first in the memo, so it is the one kept.
    EXPECT_EQ(test::Slurp(path), test::W("Вишня\r\nяблоко\r\n"));
}

TEST_F(DataFilesTest, TheLabelShowsTheShortenedPathAfterACommandAndTheFullOneAtStartUp) {
    std::filesystem::create_directories(dataFolder.path / "deep" / "er");
    const std::string path = dataFolder.File("deep/er/r.zkp");
    test::Spit(path, "a=b\r\n");
    // Too narrow for the full path, so the folders collapse to "..." and the file name survives.
    // The settings still receive the full path.
    label.width = 12;
    Answer(path);
    EXPECT_TRUE(LoadRulesCommand(dialogs, grid, label, appDir));
    EXPECT_EQ(label.caption, "/.../r.zkp");
    EXPECT_EQ(grid.table.Strings().Text(), "a=b\r\n");
    EXPECT_EQ(grid.refreshes, 1);
    EXPECT_EQ(Stored("Rulez"), path);

    // The label is as narrow as before, yet start-up writes the path uncut.
    StartUpLoadRules(grid, label, path, "");
    EXPECT_EQ(label.caption, path);
}

TEST_F(DataFilesTest, SavingRulesWritesEveryLineWithCrLf) {
    const std::string path = dataFolder.File("r.zkp");
    // The last line has no break here but gets one in the file.
    grid.table.Strings().SetText(test::W("а=a\nе=e"));
    Answer(path);
    EXPECT_TRUE(SaveRulesCommand(dialogs, grid, label, appDir));
    EXPECT_EQ(test::Slurp(path), test::W("а=a\r\nе=e\r\n"));
    EXPECT_EQ(Stored("Rulez"), path);
    EXPECT_EQ(dialogs.shown[0].defaultExtension, "zkp");
}

TEST_F(DataFilesTest, ACancelledDialogChangesNothing) {
    memo1.text = "b\r\na";
    memo2.text = "x";
    grid.table.Strings().SetText("k=v");
    // One cancellation for each of the five commands below.
    for (int i = 0; i < 5; ++i) Answer(std::nullopt);
    EXPECT_FALSE(LoadDictionaryCommand(dialogs, memo1, label, appDir));
    EXPECT_FALSE(SaveDictionaryCommand(dialogs, memo1, label, appDir));
    EXPECT_FALSE(LoadRulesCommand(dialogs, grid, label, appDir));
    EXPECT_FALSE(SaveRulesCommand(dialogs, grid, label, appDir));
    EXPECT_FALSE(LoadSourceTextCommand(dialogs, memo2, label));
    EXPECT_EQ(memo1.text, "b\r\na");
    EXPECT_EQ(memo2.text, "x");
    // The list ends each line with CR LF when read back, so this is the unchanged "k=v".
    EXPECT_EQ(grid.table.Strings().Text(), "k=v\r\n");
    EXPECT_EQ(label.caption, ".");
    // Zero entries also rules out a settings file or a leftover temporary file.
    EXPECT_EQ(appFolder.EntryCount(), 0u);
    EXPECT_EQ(dataFolder.EntryCount(), 0u);
}

TEST_F(DataFilesTest, ASourceTextIsLoadedWithoutTouchingTheSettings) {
    const std::string path = dataFolder.File("text.txt");
    // The length is explicit because the text holds a NUL: 3 letters, CR, 3 bytes, NUL and 5
    // letters make 13. The lone CR becomes CR LF in the memo.
    test::Spit(path, std::string("one\r\xFF\x98\x81\0three", 13));
    Answer(path);
    EXPECT_TRUE(LoadSourceTextCommand(dialogs, memo2, label));
    EXPECT_EQ(memo2.text, "one\r\n\xFF\x98\x81");  // byte for byte up to the NUL
    EXPECT_EQ(label.caption, path);                // in full
    EXPECT_EQ(dialogs.shown[0].initialName, "*.txt");
    EXPECT_FALSE(std::filesystem::exists(ini));

    // A text that cannot be opened: the label already names it, the text stays.
    const std::string missing = dataFolder.File("missing.txt");
    Answer(missing);
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared too.
    try {
        LoadSourceTextCommand(dialogs, memo2, label);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.what(), "Cannot open file " + missing);
    }
    EXPECT_EQ(label.caption, missing);
    EXPECT_EQ(memo2.text, "one\r\n\xFF\x98\x81");
    // Still the one change from the first load; the failed one sent no notification.
    EXPECT_EQ(memo2.changes, 1);
}

TEST_F(DataFilesTest, LoadsThatFailLeaveContentLabelAndSettingsAlone) {
    memo1.text = "keep";
    grid.table.Strings().SetText("k=v");
    const std::string folder = dataFolder.Dir();
    // A folder is tried besides a missing file because Linux lets a folder be opened for reading,
    // so it has to be turned down as an open error as well.
    for (const std::string& path : {dataFolder.File("missing.zkw"), folder}) {
        Answer(path);
        EXPECT_THROW(LoadDictionaryCommand(dialogs, memo1, label, appDir), EFOpenError);
        Answer(path);
        EXPECT_THROW(LoadRulesCommand(dialogs, grid, label, appDir), EFOpenError);
    }
    EXPECT_EQ(memo1.text, "keep");
    EXPECT_EQ(grid.table.Strings().Text(), "k=v\r\n");
    EXPECT_EQ(grid.refreshes, 0);
    EXPECT_EQ(label.caption, ".");
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(DataFilesTest, ASettingsWriteThatFailsAfterALoadKeepsTheLoadAndTheLabel) {
    const std::string path = dataFolder.File("d.zkw");
    test::Spit(path, "w\r\n");
    // Mounted over the settings folder only, so the dictionary can still be read. A read-only
    // mount stops root too; where it cannot be set up, the test is skipped.
    test::ReadOnlyMount readOnly(appDir);
    SKIP_UNLESS_READ_ONLY(readOnly);
    Answer(path);
    try {
        LoadDictionaryCommand(dialogs, memo1, label, appDir);
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.what(), "Unable to write to " + ini);
    }
    // The memo was filled before the settings write failed, and the label would have come after
    // it, so the one is new and the other is not.
    EXPECT_EQ(memo1.text, "w\r\n");
    EXPECT_EQ(label.caption, ".");
}

TEST_F(DataFilesTest, AShortWriteKeepsTheOldFileAndStoresNothing) {
    const std::string dict = dataFolder.File("d.zkw"), rules = dataFolder.File("r.zkp"),
                      text = dataFolder.File("t.txt");
    for (const auto& p : {dict, rules, text}) test::Spit(p, "old\r\n");
    memo1.text = "new words\r\nmore\r\n";
    grid.table.Strings().SetText("a=b\r\nc=d\r\ne=f");
    // Lets through half of the bytes asked for, as a full disk might: of 17 bytes, 8 are written.
    // The hook is global, so it must be cleared before other saves run.
    SetSaveWriteLimiterForTesting([](std::size_t n) { return n / 2; });
    Answer(dict);
    EXPECT_THROW(SaveDictionaryCommand(dialogs, memo1, label, appDir), EWriteError);
    Answer(rules);
    EXPECT_THROW(SaveRulesCommand(dialogs, grid, label, appDir), EWriteError);
    try {
        // Saves the memo to a given path without a dialog, and meets the same short write.
        SaveTextFile(memo1, text);
        ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
    SetSaveWriteLimiterForTesting(nullptr);
    // The old content survives because a failed write never reaches the target file.
    for (const auto& p : {dict, rules, text}) EXPECT_EQ(test::Slurp(p), "old\r\n") << p;
    EXPECT_EQ(dataFolder.EntryCount(), 3u);          // no temporary file left
    EXPECT_EQ(memo1.text, "more\r\nnew words\r\n");  // tidied before the save
    EXPECT_EQ(label.caption, ".");
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(DataFilesTest, SavesIntoAReadOnlyFolderAreRefusedAndKeepTheOldFiles) {
    const std::string dict = dataFolder.File("d.zkw"), rules = dataFolder.File("r.zkp");
    test::Spit(dict, "old\r\n");
    test::Spit(rules, "old\r\n");
    memo1.text = "new\r\n";
    // The old files must be written before this mount, which blocks the test's own writes as well.
    test::ReadOnlyMount readOnly(dataFolder.Dir());
    SKIP_UNLESS_READ_ONLY(readOnly);
    // Both replacing an existing file and creating a new one must fail, with the path in the
    // message.
    for (const auto& path : {dict, dataFolder.File("new.zkw")}) {
        Answer(path);
        try {
            SaveDictionaryCommand(dialogs, memo1, label, appDir);
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.what(), "Cannot create file " + path);
        }
    }
    Answer(rules);
    EXPECT_THROW(SaveRulesCommand(dialogs, grid, label, appDir), EFCreateError);
    EXPECT_EQ(test::Slurp(dict), "old\r\n");
    EXPECT_EQ(test::Slurp(rules), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(dataFolder.File("new.zkw")));
    EXPECT_EQ(label.caption, ".");
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(DataFilesTest, ReadOnlyPermissionsRefuseTheSaveEvenForRoot) {
    const std::string dict = dataFolder.File("d.zkw");
    test::Spit(dict, "old\r\n");
    // The system lets root write despite these bits, so the refusal has to come from the save
    // looking at them itself.
    std::filesystem::permissions(dict, std::filesystem::perms::owner_read);
    memo1.text = "new\r\n";
    Answer(dict);
    EXPECT_THROW(SaveDictionaryCommand(dialogs, memo1, label, appDir), EFCreateError);
    EXPECT_EQ(test::Slurp(dict), "old\r\n");
    // The refused save must not loosen the file's permissions either.
    EXPECT_EQ(std::filesystem::status(dict).permissions(), std::filesystem::perms::owner_read);

    // A folder without write permission takes no new file.
    std::filesystem::permissions(dataFolder.path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Answer(dataFolder.File("new.zkw"));
    EXPECT_THROW(SaveDictionaryCommand(dialogs, memo1, label, appDir), EFCreateError);
    EXPECT_FALSE(std::filesystem::exists(dataFolder.File("new.zkw")));
    // Given back so that the folder can be cleaned up; the one entry left is d.zkw.
    std::filesystem::permissions(dataFolder.path, std::filesystem::perms::owner_all);
    EXPECT_EQ(dataFolder.EntryCount(), 1u);
}

TEST_F(DataFilesTest, ReadingATextStopsAtANulOrOnceItCannotFit) {
    struct Case {
        std::string bytes;
        std::size_t capacity;
        std::optional<std::string> text;
    };
    // The capacity counts bytes after line breaks have become CR LF, and an exact fit is accepted.
    // Bytes behind a NUL do not count: "ab" fits in 4 although 100000 more bytes follow it.
    const Case cases[] = {
        {"abcd", 4, "abcd"},
        {"abcde", 4, std::nullopt},
        {"ab\n\n", 5, std::nullopt},  // 6 bytes once CR LF
        {std::string("ab\0", 3) + std::string(100000, 'x'), 4, "ab"},
        {std::string(200000, 'y'), 100000, std::nullopt},
    };
    const std::string path = dataFolder.File("t.txt");
    for (const auto& c : cases) {
        test::Spit(path, c.bytes);
        if (c.text) {
            EXPECT_EQ(ReadMemoText(path, c.capacity), *c.text);
        } else {
            EXPECT_THROW(ReadMemoText(path, c.capacity), EMemoCapacityError) << c.bytes.size();
        }
    }
    EXPECT_THROW(ReadMemoText(dataFolder.Dir()), EFOpenError);
    EXPECT_THROW(ReadMemoText(dataFolder.File("missing.txt")), EFOpenError);

    // A huge file is read only as far as its text goes: 8 GiB, mostly a hole.
    {
        // The inner block closes the stream, so "word" is on disk before the file is resized.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "word\n";
    }
    // The hole reads as zero bytes, so the text ends right after "word\n" and the reader can stop
    // there instead of going through 8 GiB.
    std::filesystem::resize_file(path, std::uintmax_t{8} << 30);
    memo2.text = "old";
    LoadTextFile(memo2, path);
    EXPECT_EQ(memo2.text, "word\r\n");
}

TEST_F(DataFilesTest, MergingFoundWordsKeepsTheDictionarysSpelling) {
    struct Case {
        std::string dictionary, found, merged;
    };
    // The result is sorted without regard to case, and a found word equal to a dictionary word is
    // dropped. With B, d, f, h in the dictionary, the found b and D vanish, A and e slot in, and i
    // is added once although it was found three times. Words that differ only by a hyphen stay
    // apart, in the order -ab, a-b, ab.
    const Case cases[] = {
        {"b\r\nd\r\n", "c", "b\r\nc\r\nd\r\n"},  // a final CR LF gives no empty line
        {"b\r\nd", "c\r\n", "b\r\nc\r\nd\r\n"},  // the joining CR LF keeps d and c apart
        {test::W("Мама\r\n"), test::W("мама\r\nМАМА\r\nрама"), test::W("Мама\r\nрама\r\n")},
        {"", "x\r\nX", "x\r\n"},  // of two in the found words, the first stays
        {"a\r\n", "\r\n\r\n", "a\r\n"},
        // A dictionary already in order takes the words in one merge: before,
        // between, equal to (its spelling stays) and after its own.
        {"B\r\nd\r\nf\nh", "i\r\nb\r\nA\r\nD\r\ne\r\ni\r\nI", "A\r\nB\r\nd\r\ne\r\nf\r\nh\r\ni\r\n"},
        {"-ab\r\nab\r\nac", "a-b\r\nAB", "-ab\r\na-b\r\nab\r\nac\r\n"},
        {"ab\r\na-b\r\nac", "a-b\r\nab\r\n-ab", "-ab\r\na-b\r\nab\r\nac\r\n"},  // not in order
        // Out of order, with a repeat or an empty line: put in order first.
        {"d\r\nb", "c", "b\r\nc\r\nd\r\n"},
        {"b\r\nB\r\nc", "a", "a\r\nb\r\nc\r\n"},
        {"b\r\n\r\nc", "a", "a\r\nb\r\nc\r\n"},
    };
    for (const auto& c : cases) {
        memo1.text = c.dictionary;
        memo2.text = c.found;
        MergeIntoDictionary(memo1, memo2);
        EXPECT_EQ(memo1.text, c.merged) << c.found;
        // The found words are only read, and merging saves nothing: the dictionary file and its
        // stored path wait for a save command.
        EXPECT_EQ(memo2.text, c.found);
    }
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(DataFilesTest, StartUpLoadPicksConfiguredThenDefaultThenNothing) {
    const std::string configured = dataFolder.File("c.zkw"), fallback = appFolder.File("default.zkw");
    struct Case {
        bool hasConfigured, hasDefault;
        std::string caption, text;
    };
    const Case cases[] = {
        {true, true, configured, "configured\r\n"},
        {false, true, fallback, "default\r\n"},
        {false, false, "File not found!", "as created"},
    };
    for (const auto& c : cases) {
        // Each case starts with neither file; remove does not fail on a missing one.
        std::filesystem::remove(configured);
        std::filesystem::remove(fallback);
        if (c.hasConfigured) test::Spit(configured, "configured\n");
        if (c.hasDefault) test::Spit(fallback, "default\n");
        test::FakeTextArea memo;
        memo.text = "as created";
        test::FakeLabel l;
        // The configured file wins even when the default exists too. With neither, the memo keeps
        // its text and only the label reports it.
        StartUpLoadDictionary(memo, l, configured, fallback);
        EXPECT_EQ(l.caption, c.caption);
        EXPECT_EQ(memo.text, c.text);
    }
    // An empty file changes nothing, so no change notification.
    test::Spit(configured, "");
    test::FakeTextArea memo;
    test::FakeLabel l;
    StartUpLoadDictionary(memo, l, configured, fallback);
    EXPECT_EQ(memo.changes, 0);
    // An empty file still counts as found, so its path is shown and the default is not tried.
    EXPECT_EQ(l.caption, configured);
}
