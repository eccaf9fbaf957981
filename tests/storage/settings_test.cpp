#include "storage/settings.h"

#include <gtest/gtest.h>

#include "storage/ini_file.h"
#include "tests/support/cp1251.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;

namespace {

struct SettingsTest : ::testing::Test {
    test::TempDir dir;
    std::string appDir = dir.Dir();
    std::string ini = dir.File("zerkalon.ini");
};

}  // namespace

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
