/*
 * Tests where the program keeps its own files, first as path rules on given strings, then with
 * real folders. The fixture builds a scratch program folder holding the two default files and
 * points XDG_CONFIG_HOME at a path that does not exist yet. UserFilesDir then either returns the
 * program folder or creates a folder under the config path, copies the defaults into it and
 * returns that one. Write permission and the install mark decide between the two, and SaveFile is
 * checked to refuse a marked folder as well.
 */
#include "storage/app_dir.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "storage/safe_save.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;

TEST(AppDir, IsTheExecutablesFolderAndTheRootKeepsItsSeparator) {
    struct Case {
        std::string exe, dir;
    };
    // A bare program name has no folder part and gives ".", so a file name joined to it still
    // forms a usable relative path.
    const Case cases[] = {
        {"/usr/local/bin/zerkalon", "/usr/local/bin"},
        {"/zerkalon", "/"},
        {"/opt/Программы/zerkalon", "/opt/Программы"},
        {"zerkalon", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(AppDirOf(c.exe), c.dir) << c.exe;
    EXPECT_EQ(AppFile("/opt/z", "zerkalon.ini"), "/opt/z/zerkalon.ini");
    // The joining slash is added even after the root; Linux resolves the doubled slash like a
    // single one.
    EXPECT_EQ(AppFile("/", "default.zkp"), "//default.zkp");
}

TEST(AppDir, OfTheRunningProgramIsTheFolderOfThisTestBinary) {
    // /proc/self/exe is a link to the running binary; canonical follows it, so the expected folder
    // is the real one.
    const auto exe = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(AppDir(), exe.parent_path().string());
    EXPECT_EQ(AppFile("x"), exe.parent_path().string() + "/x");
}

TEST(UserFiles, ConfigFolderFollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string dir;
    };
    // An empty or relative XDG value falls back to .config under HOME just as an unset one does.
    // When neither variable holds an absolute path, the result is an empty string.
    const Case cases[] = {
        {"/home/u/.cfg", "/home/u", "/home/u/.cfg/zerkalon"},
        {nullptr, "/home/u", "/home/u/.config/zerkalon"},
        {"", "/home/u", "/home/u/.config/zerkalon"},
        {"relative/cfg", "/home/u", "/home/u/.config/zerkalon"},  // a relative value is ignored
        {nullptr, nullptr, ""},
        {nullptr, "not-absolute", ""},
    };
    // A null char pointer must not be streamed, so the message puts other text in its place.
    for (const auto& c : cases)
        EXPECT_EQ(UserConfigDirOf(c.xdg, c.home), c.dir)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "");
}

// A program folder with the shipped defaults and XDG_CONFIG_HOME pointing
// into a scratch folder; the environment is put back afterwards.
class UserFilesDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(program);
        test::Spit(program / kDefaultRulesName, "\xE0=a\r\n");
        test::Spit(program / kDefaultDictionaryName, "\xEC\xE0\xEC\xE0\r\n");
        // Copied before setenv, which may invalidate the pointer from getenv. An unset variable
        // leaves oldXdg without a value, so TearDown can tell it from an empty one.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldXdg = old;
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override {
        // Without write permission on the folder an ordinary user could not remove its entries.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        if (oldXdg)
            ::setenv("XDG_CONFIG_HOME", oldXdg->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    // The execute bit stays so that the default files inside can still be opened and copied.
    void MakeProgramFolderReadOnly() {
        // No write bit at all: saves refuse it even for root, so it counts as not writable.
        std::filesystem::permissions(program, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }

    // Declared first because program and config are built from its path.
    test::TempDir scratch;
    std::filesystem::path program = scratch.path / "lib zerkalon";
    std::filesystem::path config = scratch.path / "config";
    std::optional<std::string> oldXdg;
};

TEST_F(UserFilesDirTest, AWritableProgramFolderKeepsEverythingBesideTheProgram) {
    EXPECT_TRUE(IsWritableFolder(program.string()));
    EXPECT_EQ(UserFilesDir(program.string()), program.string());
    EXPECT_FALSE(std::filesystem::exists(config)) << "nothing is made in the user's config folder";
}

TEST_F(UserFilesDirTest, AReadOnlyProgramFolderSendsTheUserToTheConfigFolderStartingFromTheDefaults) {
    MakeProgramFolderReadOnly();
    EXPECT_FALSE(IsWritableFolder(program.string()));
    const std::string own = (config / "zerkalon").string();
    ASSERT_EQ(UserFilesDir(program.string()), own);
    EXPECT_EQ(test::Slurp(AppFile(own, kDefaultRulesName)), "\xE0=a\r\n");
    EXPECT_EQ(test::Slurp(AppFile(own, kDefaultDictionaryName)), "\xEC\xE0\xEC\xE0\r\n");
    EXPECT_TRUE(IsWritableFolder(own));

    // The user's own files are never replaced by the shipped ones, and a
    // file the user removed comes back from the defaults.
    test::Spit(AppFile(own, kDefaultDictionaryName), "mine\r\n");
    std::filesystem::remove(AppFile(own, kDefaultRulesName));
    EXPECT_EQ(UserFilesDir(program.string()), own);
    EXPECT_EQ(test::Slurp(AppFile(own, kDefaultDictionaryName)), "mine\r\n");
    EXPECT_EQ(test::Slurp(AppFile(own, kDefaultRulesName)), "\xE0=a\r\n");
    EXPECT_EQ(test::Slurp((program / kDefaultDictionaryName).string()), "\xEC\xE0\xEC\xE0\r\n");
}

TEST_F(UserFilesDirTest, WithoutAUsableConfigFolderTheProgramFolderStays) {
    MakeProgramFolderReadOnly();
    // No folder can be created beneath a plain file, so UserFilesDir has to fall back without
    // throwing.
    test::Spit(config.string(), "a file where the folder should be");
    EXPECT_EQ(UserFilesDir(program.string()), program.string());
}

TEST_F(UserFilesDirTest, ASystemProgramFolderIsNeverWrittenEvenWhenWritable) {
    // The folder is writable (for root every folder is); its install mark decides.
    test::Spit(program / kSystemInstallMarkName, "");
    // Permissions alone would choose the program folder, so the result below comes from the mark.
    ASSERT_TRUE(IsWritableFolder(program.string()));
    const std::string own = (config / "zerkalon").string();
    EXPECT_EQ(UserFilesDir(program.string()), own);
    EXPECT_EQ(test::Slurp(AppFile(own, kDefaultDictionaryName)), "\xEC\xE0\xEC\xE0\r\n");

    // Saves refuse it too, so a fallback to the program folder (no usable
    // config folder) cannot change the shipped files.
    const std::string shipped = (program / kDefaultDictionaryName).string();
    // One save would replace an existing file and the other would create a new one; both are
    // refused.
    EXPECT_THROW(SaveFile(shipped, "changed\r\n"), Error);
    EXPECT_THROW(SaveFile((program / "zerkalon.ini").string(), "[Settings]\r\n"), Error);
    EXPECT_EQ(test::Slurp(shipped), "\xEC\xE0\xEC\xE0\r\n");
    EXPECT_FALSE(std::filesystem::exists(program / "zerkalon.ini"));
}
