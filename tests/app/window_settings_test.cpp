// The window settings in the settings file: defaults, the ten keys, lenient
// reading, and a failed write that keeps the file.
#include "app/window_settings.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "storage/ini_file.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;

namespace {

// Each test gets a temporary folder and calls ReadWindowSettings and WriteWindowSettings on it,
// then compares the structs or the raw bytes of the ini file. The two functions take only the
// folder, so the path in ini must carry the file name they use themselves. Tests that need stored
// content put it there before the call.
struct WindowSettingsTest : ::testing::Test {
    test::TempDir dir;
    std::string userFolder = dir.Dir();
    std::string ini = dir.File("zerkalon.ini");
};

}  // namespace

TEST_F(WindowSettingsTest, WithoutASettingsFileTheDefaultsAreReadAndAWriteGivesTenKeys) {
    const WindowSettings defaults = ReadWindowSettings(userFolder);
    EXPECT_EQ(defaults.options, SearchOptions{});
    EXPECT_TRUE(defaults.lexicon);
    EXPECT_EQ(defaults.options.minWordLength, 3);
    EXPECT_EQ(defaults.bounds, (WindowBounds{20, 20, 500, 500}));
    EXPECT_FALSE(std::filesystem::exists(ini));  // reading writes nothing

    WindowSettings settings;
    // The order is left, top, width, height, while the file lists them from Height to Left; four
    // different values, one negative, expose a swapped pair or a lost sign.
    settings.bounds = {-4, 7, 800, 600};
    settings.options.minWordLength = 12;
    settings.options.onlyNewWords = settings.options.latinAlsoAllowed = true;
    settings.lexicon = false;
    WriteWindowSettings(userFolder, settings);
    EXPECT_EQ(test::Slurp(ini),
              "[Sizes]\r\nHeight=600\r\nWidth=800\r\nTop=7\r\nLeft=-4\r\n\r\n"
              "[Settings]\r\nMinWordLength=12\r\nUpperCase=0\r\nUniqOnly=1\r\nLowerCase=0\r\nLatAlso=1\r\n"
              "Lexicon=0\r\n");
    EXPECT_EQ(ReadWindowSettings(userFolder), settings);
}

TEST_F(WindowSettingsTest, StoredOptionsAreReadLeniently) {
    struct Case {
        std::string length, upper;
        int spinner;
        bool checked;
    };
    // Lengths are clamped to 3..100 (2 gives 3, 250 gives 100), hex and surrounding blanks are
    // accepted, and text that is no number gives 3. A flag is set by a nonzero number, so "-1"
    // checks it but "true" and "yes" do not.
    const Case cases[] = {
        {"2", "2", 3, true},        {"250", "-1", 100, true}, {"abc", "true", 3, false},
        {"0x0A", "yes", 10, false}, {" 57 ", "0", 57, false}, {"", "", 3, false},
    };
    for (const auto& c : cases) {
        // The names differ in case from the written ones, so the lookup must ignore case.
        test::Spit(ini, "[SETTINGS]\r\nminwordlength=" + c.length + "\r\nUPPERCASE=" + c.upper + "\r\n");
        const SearchOptions options = ReadWindowSettings(userFolder).options;
        EXPECT_EQ(options.minWordLength, c.spinner) << c.length;
        EXPECT_EQ(options.upperCase, c.checked) << c.upper;
    }
}

TEST_F(WindowSettingsTest, AFailedCloseWriteStopsTheCloseAndKeepsTheFile) {
    const std::string before = "[Sizes]\r\nHeight=1\r\n";
    test::Spit(ini, before);
    test::ReadOnlyMount readOnly(userFolder);
    SKIP_UNLESS_READ_ONLY(readOnly);
    WindowSettings settings;
    // Differs from the stored Height=1, so a write that got through would show in the final
    // comparison.
    settings.bounds.height = 2;
    try {
        WriteWindowSettings(userFolder, settings);
        ADD_FAILURE() << "no error";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(e.what(), "Unable to write to " + ini);
    }
    EXPECT_EQ(test::Slurp(ini), before);
}
