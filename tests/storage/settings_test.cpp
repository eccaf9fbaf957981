#include "settings.h"

#include <gtest/gtest.h>

#include "data_files.h"
#include "engine/cp1251.h"
#include "fakes.h"
#include "fs_helpers.h"
#include "ini_file.h"
#include "rules_table.h"

using namespace zerkalon;

namespace {

struct SettingsTest : ::testing::Test {
    test::TempDir dir;
    std::string appDir = dir.Dir();
    std::string ini = dir.File("zerkalon.ini");
    test::FakeForm form;
};

}  // namespace

TEST_F(SettingsTest, WithoutASettingsFileStartsWithDefaultsAndCloseWritesNineKeys) {
    form.spinner = 50;
    form.boxes[0] = true;
    RunStartUp(form, appDir);
    EXPECT_EQ(form.spinner, 3);
    EXPECT_FALSE(form.boxes[0] || form.boxes[1] || form.boxes[2] || form.boxes[3]);
    EXPECT_EQ(form.bounds.left, 20);
    EXPECT_EQ(form.bounds.top, 20);
    EXPECT_EQ(form.bounds.width, 500);
    EXPECT_EQ(form.bounds.height, 500);
    EXPECT_EQ(form.rulPath.caption, "File not found!");
    EXPECT_EQ(form.dictPath.caption, "File not found!");
    EXPECT_TRUE(form.dictionaryPageShown);
    EXPECT_FALSE(std::filesystem::exists(ini));  // start-up writes nothing

    form.bounds = {-4, 7, 800, 600};
    form.spinner = 12;
    form.boxes[1] = form.boxes[3] = true;
    RunClose(form, appDir);
    EXPECT_EQ(test::Slurp(ini),
              "[Sizes]\r\nHeight=600\r\nWidth=800\r\nTop=7\r\nLeft=-4\r\n\r\n"
              "[Settings]\r\nMinWordLength=12\r\nUpperCase=0\r\nUniqOnly=1\r\nLowerCase=0\r\nLatAlso=1\r\n");

    test::FakeForm again;
    RunStartUp(again, appDir);
    EXPECT_EQ(again.spinner, 12);
    EXPECT_TRUE(again.boxes[1] && again.boxes[3] && !again.boxes[0] && !again.boxes[2]);
    EXPECT_EQ(again.bounds.left, -4);
    EXPECT_EQ(again.bounds.width, 800);
}

TEST_F(SettingsTest, StoredOptionsAreReadLeniently) {
    struct Case {
        std::string length, upper;
        int spinner;
        bool checked;
    };
    const Case cases[] = {
        {"2", "2", 3, true},        {"250", "-1", 100, true}, {"abc", "true", 3, false},
        {"0x0A", "yes", 10, false}, {" 57 ", "0", 57, false}, {"", "", 3, false},
    };
    for (const auto& c : cases) {
        test::Spit(ini, "[SETTINGS]\r\nminwordlength=" + c.length + "\r\nUPPERCASE=" + c.upper + "\r\n");
        test::FakeForm f;
        RunStartUp(f, appDir);
        EXPECT_EQ(f.spinner, c.spinner) << c.length;
        EXPECT_EQ(f.boxes[0], c.checked) << c.upper;
    }
}

TEST_F(SettingsTest, StartUpLoadsConfiguredFilesElseDefaultsAndWritesNothing) {
    const std::string mine = dir.File("mine.zkw");
    test::Spit(mine, "word\n");
    test::Spit(dir.File("default.zkw"), "default word\r\n");
    test::Spit(dir.File("default.zkp"), test::W("а=a\r\n"));
    const std::string settings = "[Files]\r\nRulez=" + dir.File("gone.zkp") + "\r\nDictionary=" + mine + "\r\n";
    test::Spit(ini, settings);

    RunStartUp(form, appDir);
    EXPECT_EQ(form.memo1.text, "word\r\n");
    EXPECT_EQ(form.dictPath.caption, mine);
    EXPECT_EQ(form.grid.table.Strings().Text(), test::W("а=a\r\n"));
    EXPECT_EQ(form.grid.refreshes, 1);
    EXPECT_EQ(form.rulPath.caption, appDir + "/default.zkp");
    EXPECT_EQ(test::Slurp(ini), settings);  // the missing path stays stored

    // An empty key, or one naming a folder, falls back to the default file too.
    test::Spit(ini, "[Files]\r\nDictionary=\r\nRulez=" + appDir + "\r\n");
    test::FakeForm f;
    RunStartUp(f, appDir);
    EXPECT_EQ(f.memo1.text, "default word\r\n");
    EXPECT_EQ(f.rulPath.caption, appDir + "/default.zkp");
}

TEST_F(SettingsTest, AnUnreadableStartUpFileStillLetsTheOtherStepsRun) {
    test::Spit(dir.File("default.zkw"), "secret\r\n");
    test::Spit(dir.File("default.zkp"), "a=b\r\n");
    test::Spit(ini, "[Settings]\r\nMinWordLength=9\r\n[Sizes]\r\nWidth=640\r\n");
    std::filesystem::permissions(dir.path, std::filesystem::perms::all);
    std::filesystem::permissions(dir.File("default.zkw"), std::filesystem::perms::none);
    const auto passed = test::RunUnprivileged([&] {
        try {
            RunStartUp(form, appDir);
            return false;
        } catch (const EFOpenError& e) {
            if (e.what() != "Cannot open file " + appDir + "/default.zkw") return false;
        }
        // The dictionary stays as created; the rules, the options (so the next
        // close writes back what was stored) and the window are all set.
        return form.memo1.changes == 0 && form.dictPath.caption == "." &&
               form.grid.table.Strings().Text() == "a=b\r\n" && form.spinner == 9 && form.bounds.width == 640 &&
               form.dictionaryPageShown;
    });
    if (!passed) GTEST_SKIP() << "could not run without root's powers";
    EXPECT_TRUE(*passed);
}

TEST_F(SettingsTest, AFailedCloseWriteStopsTheCloseAndKeepsTheFile) {
    const std::string before = "[Sizes]\r\nHeight=1\r\n";
    test::Spit(ini, before);
    test::ReadOnlyMount readOnly(appDir);
    SKIP_UNLESS_READ_ONLY(readOnly);
    form.bounds.height = 2;
    try {
        RunClose(form, appDir);
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.what(), "Unable to write to " + ini);
    }
    EXPECT_EQ(test::Slurp(ini), before);
}

TEST_F(SettingsTest, PathsAreStoredInTheCodePageWhenTheyFitElseAsTheirBytes) {
    const std::string cyrillic = dir.File("Словарь.zkw");  // UTF-8 file name
    const std::string foreign = dir.File("辞書.zkw");
    test::Spit(cyrillic, "");
    test::Spit(foreign, "");

    StoreFilePath(appDir, kDictionaryKey, cyrillic);
    EXPECT_EQ(test::Slurp(ini), "[Files]\r\nDictionary=" + appDir + "/" + test::W("Словарь") + ".zkw\r\n");
    EXPECT_EQ(FilePathFromSetting(IniFile(ini).ReadString("Files", "Dictionary", "")), cyrillic);

    StoreFilePath(appDir, kRulesKey, foreign);
    EXPECT_EQ(IniFile(ini).ReadString("Files", "Rulez", ""), foreign);
    EXPECT_EQ(FilePathFromSetting(foreign), foreign);
    EXPECT_EQ(FilePathFromSetting(""), "");
}
