#include "app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zerkalon;

TEST(AppDir, IsTheExecutablesFolderAndTheRootKeepsItsSeparator) {
    struct Case {
        std::string exe, dir;
    };
    const Case cases[] = {
        {"/usr/local/bin/zerkalon", "/usr/local/bin"},
        {"/zerkalon", "/"},
        {"/opt/Программы/zerkalon", "/opt/Программы"},
        {"zerkalon", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(AppDirOf(c.exe), c.dir) << c.exe;
    EXPECT_EQ(AppFile("/opt/z", "zerkalon.ini"), "/opt/z/zerkalon.ini");
    EXPECT_EQ(AppFile("/", "default.zkp"), "//default.zkp");
}

TEST(AppDir, OfTheRunningProgramIsTheFolderOfThisTestBinary) {
    const auto exe = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(AppDir(), exe.parent_path().string());
    EXPECT_EQ(AppFile("x"), exe.parent_path().string() + "/x");
}
