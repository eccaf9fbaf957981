/*
 * Exercises settings files from both sides: what a lookup returns for a given layout, and which
 * exact bytes a write leaves behind. The tests put content at the fixture's path, act through an
 * IniFile on that path, then compare the looked-up values or the whole file. Reading is lenient
 * and falls back to the caller's default, while writing is strict and throws instead of damaging
 * the file. The failure tests change permissions or cut writes short, then check that the old
 * content is still there.
 */
#include "storage/ini_file.h"

#include <gtest/gtest.h>

#include "storage/file_io.h"
#include "storage/safe_save.h"
#include "tests/support/cp1251.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;

namespace {

// GoogleTest builds a new fixture for each test, so each one starts in its own folder. dir must be
// declared before path, which is initialised from it.
struct IniTest : ::testing::Test {
    test::TempDir dir;
    std::string path = dir.File("zerkalon.ini");
    // Overwrites the file at path, so a second call in one test also changes the file under an
    // IniFile made earlier.
    IniFile With(const std::string& content) {
        test::Spit(path, content);
        return IniFile(path);
    }
};

}  // namespace

// Lines ending in CR LF and in LF are mixed on purpose. A matching pair of quotes is removed and
// protects the blanks inside it; a single or mismatched quote is part of the value. Blanks inside
// the brackets of a section header do not count.
TEST_F(IniTest, ReadsValuesByTheLayoutRules) {
    IniFile ini = With(
        "garbage before any section\r\n"
        "key=outside\r\n"
        "[Files]\r\n"
        "  Rulez  =  /a/b.zkp  \r\n"
        "Dictionary=\r\n"
        "rulez=second\r\n"
        "; Comment=1\r\n"
        "no equals sign here\r\n"
        "\r\n"
        "[ settings ]\n"
        "Dq=\"  spaced  \"\n"
        "Sq='x'\n"
        "Half=\"x\n"
        "Mixed=\"x'\n"
        "[FILES]\r\n"
        "Rulez=from the repeated section\r\n"
        "Only=here\r\n"
        "[Bad\r\n"
        "[" +
        test::W("Раздел") + "]\r\n" + test::W("Ключ") + "=" + test::W("Значение") + "\r\n");
    struct Case {
        std::string section, key, value;
    };
    const Case cases[] = {
        {"Files", "Rulez", "/a/b.zkp"},  // blanks trimmed; the first key counts
        {"files", "RULEZ", "/a/b.zkp"},  // names match in any letter case
        {"Files", "Dictionary", ""},     // present but empty: not the default
        {"Files", "Only", "<def>"},      // keys of a repeated section do not count
        {"Files", "; Comment", "<def>"},
        {"Files", "no equals sign here", "<def>"},
        {"Settings", "Dq", "  spaced  "},
        {"Settings", "Sq", "x"},
        {"Settings", "Half", "\"x"},
        {"Settings", "Mixed", "\"x'"},
        {"Missing", "key", "<def>"},
        {"Bad", "anything", "<def>"},
        {test::W("раздел"), test::W("КЛЮЧ"), test::W("Значение")},  // Cyrillic case folding
    };
    // "<def>" occurs nowhere in the file, so getting it back proves that no key was found, while
    // an empty result proves that one was.
    for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.value) << c.key;
}

TEST_F(IniTest, CutsValuesAt2047CharactersOrAtANul) {
    // The quotes come off before the cut: cutting first would leave the opening quote and only
    // 2046 letters. The NUL is added as a counted string because a literal would end at it.
    IniFile ini = With("[S]\r\nlong=" + std::string(10000, 'x') + "\r\nquoted=\"" + std::string(3000, 'y') +
                       "\"\r\nnul=/etc/x" + std::string(1, '\0') + "tail\r\n");
    EXPECT_EQ(ini.ReadString("S", "long", ""), std::string(2047, 'x'));
    EXPECT_EQ(ini.ReadString("S", "quoted", ""), std::string(2047, 'y'));
    EXPECT_EQ(ini.ReadString("S", "nul", ""), "/etc/x");
}

TEST_F(IniTest, MissingOrUnreadableFileGivesDefaults) {
    EXPECT_EQ(IniFile(dir.File("none.ini")).ReadInteger("Sizes", "Height", 500), 500);
    // A folder exists but cannot be read as a file; the lookup treats it like a missing file and
    // does not throw.
    std::filesystem::create_directory(dir.File("folder.ini"));
    EXPECT_EQ(IniFile(dir.File("folder.ini")).ReadString("Files", "Rulez", "d"), "d");
    EXPECT_EQ(With("").ReadBool("S", "b", true), true);
}

TEST(IniInteger, ReadsDecimalAndHexWithinThirtyTwoBits) {
    struct Case {
        std::string text;
        std::optional<int> value;
    };
    // Out-of-range numbers are refused, not wrapped or clamped: 0x80000000 is 2147483648, one
    // above the maximum, and does not turn negative. A sign may stand before a hex prefix, so
    // -0x10 is -16. Blanks may lead but not stand between digits. The minimum is written as a
    // subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {"42", 42},
        {"+7", 7},
        {"-13", -13},
        {"   5", 5},
        {"0x0A", 10},
        {"0XfF", 255},
        {"$1f", 31},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"0x80000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"true", std::nullopt},
        {"yes", std::nullopt},
        {"0x1g", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
}

TEST_F(IniTest, ReadsIntegersAndBooleansWithDefaults) {
    // The quotes keep the blank in " 12", and the integer reader then skips it.
    IniFile ini = With("[S]\r\nn=0x0A\r\nq=\" 12\"\r\nbad=12a\r\nb2=2\r\nbm=-1\r\nb0=0\r\nbt=true\r\nempty=\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "n", 3), 10);
    EXPECT_EQ(ini.ReadInteger("S", "q", 3), 12);
    EXPECT_EQ(ini.ReadInteger("S", "bad", 3), 3);
    EXPECT_EQ(ini.ReadInteger("S", "empty", 3), 3);
    EXPECT_EQ(ini.ReadInteger("S", "none", 3), 3);
    EXPECT_TRUE(ini.ReadBool("S", "b2", false));
    EXPECT_TRUE(ini.ReadBool("S", "bm", false));
    EXPECT_FALSE(ini.ReadBool("S", "b0", true));
    // A boolean is read as a number, with any nonzero value true. The word "true" is no number, so
    // the default comes back; asking with both defaults shows that the word itself has no effect.
    EXPECT_FALSE(ini.ReadBool("S", "bt", false));
    EXPECT_TRUE(ini.ReadBool("S", "bt", true));
}

TEST_F(IniTest, WritesChangeOnlyTheirOwnLines) {
    const std::string before =
        "; my settings\n"
        "[Files]\r\n"
        "Rulez = /old.zkp\n"
        "Other=kept\r\n"
        "\r\n"
        "[Sizes]\r\n"
        "Height=1\r\n"
        "[Sizes]\r\n"
        "Width=dup section\r\n";
    IniFile ini = With(before);
    ini.WriteString("FILES", "rulez", "/new.zkp");     // replaced in place, key spelling kept
    ini.WriteString("Files", "Dictionary", "/d.zkw");  // added at the end of its section
    ini.WriteInteger("Sizes", "Width", 640);           // added to the first Sizes section
    ini.WriteBool("Settings", "UpperCase", true);      // a new section at the end
    ini.WriteBool("Settings", "LatAlso", false);
    // The whole file is compared, so a change to any other line would show. The rewritten Rulez
    // line keeps its blanks around the equals sign but now ends in CR LF, while the untouched
    // comment keeps its bare LF. Dictionary goes above the blank line that closes its section, not
    // below it.
    EXPECT_EQ(test::Slurp(path),
              "; my settings\n"
              "[Files]\r\n"
              "Rulez = /new.zkp\r\n"
              "Other=kept\r\n"
              "Dictionary=/d.zkw\r\n"
              "\r\n"
              "[Sizes]\r\n"
              "Height=1\r\n"
              "Width=640\r\n"
              "[Sizes]\r\n"
              "Width=dup section\r\n"
              "\r\n"
              "[Settings]\r\n"
              "UpperCase=1\r\n"
              "LatAlso=0\r\n");
    // The object that wrote the value also sees it, and the Width of the second Sizes section
    // stays out of play.
    EXPECT_EQ(ini.ReadInteger("sizes", "width", 0), 640);
}

TEST_F(IniTest, CreatesAMissingFileAndEndsAnUnterminatedLastLine) {
    IniFile fresh(path);
    fresh.WriteInteger("Sizes", "Height", -5);
    // The first section of a new file has no blank line above it, unlike a section added after
    // others.
    EXPECT_EQ(test::Slurp(path), "[Sizes]\r\nHeight=-5\r\n");

    IniFile ini = With("[A]\r\nx=1");
    // The old last line has to be ended first, or the two keys would run together as "x=1y=2".
    ini.WriteString("A", "y", "2");
    EXPECT_EQ(test::Slurp(path), "[A]\r\nx=1\r\ny=2\r\n");
    With("[A]\r\nx=1").WriteString("B", "z", "3");
    EXPECT_EQ(test::Slurp(path), "[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n");
    With("[A]\r\nx=1").WriteString("A", "x", "9");
    EXPECT_EQ(test::Slurp(path), "[A]\r\nx=9\r\n");
}

TEST_F(IniTest, EveryWrittenValueReadsBackUnchanged) {
    // Reading trims outer blanks and strips one matching pair of quotes, so values such as "
    // lead" or one already in quotes come back only if the writer protects them. The others look
    // like comments, headers or further keys.
    const std::string values[] = {
        "",
        "plain",
        "  lead",
        "trail ",
        "\"quoted\"",
        "'single'",
        "\"",
        "'a\"",
        "a=b",
        "; not a comment",
        "[not a section]",
        test::W("/home/Юзер/Словарь.zkw"),
        std::string("\xFF\x98\x01", 3),
        std::string(10000, 'v'),
    };
    for (const auto& v : values) {
        IniFile ini(path);
        ini.WriteString("Files", "Value", v);
        // Writing accepts a value longer than kIniValueMax, but reading returns just its first
        // kIniValueMax characters.
        const std::string expected = v.size() > kIniValueMax ? v.substr(0, kIniValueMax) : v;
        // Read through a new object, so the value has to come from the file and not from anything
        // the writer remembers.
        EXPECT_EQ(IniFile(path).ReadString("Files", "Value", "<def>"), expected) << v;
    }
    EXPECT_EQ(test::Slurp(path).find("[Files]\r\nValue="), 0u);
}

TEST_F(IniTest, RefusesValuesThatWouldBreakTheLayout) {
    IniFile ini = With("[Files]\r\nRulez=keep\r\n");
    // A line break would split the value over two lines, leaving "b" as a line of its own, and a
    // NUL would end it early when read back.
    for (const std::string& bad :
         {std::string("a\r\nb"), std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3)}) {
        try {
            ini.WriteString("Files", "Rulez", bad);
            ADD_FAILURE() << "accepted";
        } catch (const SettingsWriteError& e) {
            EXPECT_EQ(e.what(), "Unable to write to " + path);
        }
    }
    EXPECT_EQ(test::Slurp(path), "[Files]\r\nRulez=keep\r\n");
    // Bad names raise a different exception from bad values. "Fi]les" would close its header too
    // soon, and "k=" would read back as the key "k".
    EXPECT_THROW(ini.WriteString("Fi]les", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("Files", "k=", "v"), std::invalid_argument);
}

TEST_F(IniTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const std::string before = "[Sizes]\r\nHeight=1\r\n";
    IniFile ini = With(before);
    SetSaveWriteLimiterForTesting([](std::size_t n) { return n / 2; });
    EXPECT_THROW(ini.WriteInteger("Sizes", "Height", 2), SettingsWriteError);
    // Several values go in one call, and the failure must leave none of them behind: neither the
    // new Height nor the added Width.
    EXPECT_THROW(ini.WriteStrings({{"Sizes", "Height", "2"}, {"Sizes", "Width", "3"}}), SettingsWriteError);
    SetSaveWriteLimiterForTesting(nullptr);
    EXPECT_EQ(test::Slurp(path), before);
    // The settings file alone is left, so the failed saves have removed what they had begun to
    // write.
    EXPECT_EQ(dir.EntryCount(), 1u);

    // A read-only file: refused, kept, and its permissions untouched.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    try {
        ini.WriteInteger("Sizes", "Height", 3);
        ADD_FAILURE() << "accepted";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(e.what(), "Unable to write to " + path);
    }
    EXPECT_EQ(test::Slurp(path), before);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read);

    // A settings folder without write permission takes no new settings file.
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The folder can still be listed and entered, but no entry can be created in it.
    EXPECT_THROW(IniFile(dir.File("new.ini")).WriteInteger("Sizes", "Height", 3), SettingsWriteError);
    // Write permission is given back before the test ends, because nothing in the folder can be
    // deleted without it.
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.ini")));
}

TEST_F(IniTest, AReplacedFileKeepsItsPermissions) {
    const auto mode =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read;
    IniFile ini = With("[A]\r\nx=1\r\n");
    std::filesystem::permissions(path, mode);
    ini.WriteString("A", "x", "2");
    // A replacement made as a new file starts with permissions of its own, so the old ones have to
    // be carried over.
    EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
}

TEST_F(IniTest, AReadOnlyFolderRefusesTheWriteAndKeepsTheFile) {
    const std::string before = "[Sizes]\r\nHeight=1\r\n";
    test::Spit(path, before);
    // The file is put in place before the mount, since nothing can be written there afterwards.
    test::ReadOnlyMount readOnly(dir.Dir());
    SKIP_UNLESS_READ_ONLY(readOnly);
    IniFile ini(path);
    EXPECT_THROW(ini.WriteInteger("Sizes", "Height", 2), SettingsWriteError);
    EXPECT_THROW(IniFile(dir.File("new.ini")).WriteInteger("Sizes", "Height", 2), SettingsWriteError);
    EXPECT_EQ(test::Slurp(path), before);
    // The refused 2 must not linger in the object either: it still reads 1.
    EXPECT_EQ(ini.ReadInteger("Sizes", "Height", 0), 1);
}

TEST_F(IniTest, AnUnreadableFileIsNeverOverwritten) {
    const std::string before = "[Files]\r\nRulez=/precious.zkp\r\n";
    test::Spit(path, before);
    // Everyone may create and replace files in this folder, so a refusal can only come from the
    // file that cannot be read.
    std::filesystem::permissions(dir.path, std::filesystem::perms::all);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write | std::filesystem::perms::others_write);
    // Root ignores permission bits, so the check has to run without its powers. The result is
    // empty when that was not possible, and then the test is skipped, not failed.
    const auto passed = test::RunUnprivileged([&] {
        IniFile ini(path);
        if (ini.ReadString("Files", "Rulez", "def") != "def") return false;
        try {
            // The writer cannot know what the file holds. Taking it for empty would replace the
            // Rulez line with a file holding nothing but Height.
            ini.WriteInteger("Sizes", "Height", 1);
            return false;
        } catch (const SettingsWriteError&) {
            return true;
        }
    });
    if (!passed) GTEST_SKIP() << "could not run without root's powers";
    EXPECT_TRUE(*passed);
    EXPECT_EQ(test::Slurp(path), before);
}
