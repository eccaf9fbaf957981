/*
 * Checks how window settings and file paths travel to and from the ini file. Tests either write
 * through the settings calls and compare the file's bytes, or put hand-made text in the file and
 * read it back through them. Both directions matter, because the key names, their order and the
 * code page are part of the expected format.
 */
#include "storage/settings.h"

#include <gtest/gtest.h>

#include "storage/ini_file.h"
#include "tests/support/cp1251.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;

namespace {

// The ini path lies inside appDir, the folder handed to the settings calls; dir comes first
// because both strings are built from it.
struct SettingsTest : ::testing::Test {
    test::TempDir dir;
    std::string appDir = dir.Dir();
    std::string ini = dir.File("zerkalon.ini");
};

}  // namespace

TEST_F(SettingsTest, WithoutASettingsFileTheDefaultsAreReadAndAWriteGivesTenKeys) {
    const WindowSettings defaults = ReadWindowSettings(appDir);
    EXPECT_EQ(defaults.options, SearchOptions{});
    EXPECT_TRUE(defaults.lexicon);
    EXPECT_EQ(defaults.options.minWordLength, 3);
    EXPECT_EQ(defaults.bounds, (WindowBounds{20, 20, 500, 500}));
    EXPECT_FALSE(std::filesystem::exists(ini));  // reading writes nothing

    WindowSettings settings;
    // The order is left, top, width, height, so -4 comes out as Left and 600 as Height, although
    // the file lists Height first.
    settings.bounds = {-4, 7, 800, 600};
    settings.options.minWordLength = 12;
    settings.options.onlyNewWords = settings.options.latinAlsoAllowed = true;
    settings.lexicon = false;
    WriteWindowSettings(appDir, settings);
    EXPECT_EQ(test::Slurp(ini),
              "[Sizes]\r\nHeight=600\r\nWidth=800\r\nTop=7\r\nLeft=-4\r\n\r\n"
              "[Settings]\r\nMinWordLength=12\r\nUpperCase=0\r\nUniqOnly=1\r\nLowerCase=0\r\nLatAlso=1\r\n"
              "Lexicon=0\r\n");
    EXPECT_EQ(ReadWindowSettings(appDir), settings);
}

TEST_F(SettingsTest, StoredOptionsAreReadLeniently) {
    struct Case {
        std::string length, upper;
        int spinner;
        bool checked;
    };
    // The length is held to 3..100: 2 rises to 3 and 250 drops to 100, while text without a number
    // gives the default 3. Hexadecimal and surrounding blanks are accepted. A flag is set by a
    // nonzero number such as 2 or -1, not by words such as "true".
    const Case cases[] = {
        {"2", "2", 3, true},        {"250", "-1", 100, true}, {"abc", "true", 3, false},
        {"0x0A", "yes", 10, false}, {" 57 ", "0", 57, false}, {"", "", 3, false},
    };
    for (const auto& c : cases) {
        // The section and key names differ in case from the written ones, so the lookup must
        // ignore case.
        test::Spit(ini, "[SETTINGS]\r\nminwordlength=" + c.length + "\r\nUPPERCASE=" + c.upper + "\r\n");
        const SearchOptions options = ReadWindowSettings(appDir).options;
        EXPECT_EQ(options.minWordLength, c.spinner) << c.length;
        EXPECT_EQ(options.upperCase, c.checked) << c.upper;
    }
}

TEST_F(SettingsTest, AFailedCloseWriteStopsTheCloseAndKeepsTheFile) {
    const std::string before = "[Sizes]\r\nHeight=1\r\n";
    test::Spit(ini, before);
    // The old content has to be in place before the folder turns read-only.
    test::ReadOnlyMount readOnly(appDir);
    SKIP_UNLESS_READ_ONLY(readOnly);
    WindowSettings settings;
    settings.bounds.height = 2;
    try {
        WriteWindowSettings(appDir, settings);
        ADD_FAILURE() << "no error";
    } catch (const SettingsWriteError& e) {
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
    // The Japanese name has no form in the code page, so the raw setting already equals the UTF-8
    // path.
    EXPECT_EQ(IniFile(ini).ReadString("Files", "Rulez", ""), foreign);
    EXPECT_EQ(FilePathFromSetting(foreign), foreign);
    EXPECT_EQ(FilePathFromSetting(""), "");
}
