// The start-up and close sequences: which files the window gets, what it
// shows, and that a failing file leaves the rest of the start-up to run.
#include "app/start_up.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "storage/errors.h"
#include "storage/ini_file.h"
#include "storage/settings.h"
#include "tests/app/fake_window.h"
#include "tests/support/cp1251.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;

namespace {

// Members are initialised in the order they are declared, so dir must stay first: appDir and ini
// are both built from it.
struct StartUpTest : ::testing::Test {
    test::TempDir dir;
    std::string appDir = dir.Dir();
    std::string ini = dir.File("zerkalon.ini");
    test::FakeWindow window;
};

}  // namespace

TEST_F(StartUpTest, WithoutAnyFileTheWindowGetsDefaultsAndNothingIsWritten) {
    const app::StartUp startUp = app::RunStartUp(window, appDir);
    EXPECT_EQ(startUp.settings, WindowSettings{});
    EXPECT_FALSE(startUp.fileError);
    EXPECT_EQ(window.rulesName.caption, "File not found!");
    EXPECT_EQ(window.dictionaryName.caption, "File not found!");
    // The counters matter besides the captions: a missing file must not even replace the page with
    // empty content.
    EXPECT_EQ(window.dictionary.changes, 0);
    EXPECT_EQ(window.rulesReplaced, 0);
    EXPECT_FALSE(std::filesystem::exists(ini));

    // What the close stores, the next start-up gives back.
    WindowSettings closing;
    // These values differ from the defaults, and one is negative, so the comparison of the whole
    // struct below fails if a field or a sign is lost between the close and the next start-up.
    closing.bounds = {-4, 7, 800, 600};
    closing.options.minWordLength = 12;
    closing.options.onlyNewWords = true;
    app::RunClose(appDir, closing);
    test::FakeWindow again;
    EXPECT_EQ(app::RunStartUp(again, appDir).settings, closing);
}

TEST_F(StartUpTest, StartUpLoadsConfiguredFilesElseDefaultsAndWritesNothing) {
    const std::string mine = dir.File("mine.zkw");
    test::Spit(mine, "word\n");
    test::Spit(dir.File("default.zkw"), "default word\r\n");
    test::Spit(dir.File("default.zkp"), test::W("а=a\r\n"));
    // Rulez names a file that was never made, while Dictionary names one that exists beside a
    // default. One start-up thus takes the fallback for the rules and the configured path for the
    // dictionary.
    const std::string settings = "[Files]\r\nRulez=" + dir.File("gone.zkp") + "\r\nDictionary=" + mine + "\r\n";
    test::Spit(ini, settings);

    app::RunStartUp(window, appDir);
    // The file was written with a bare LF, and the page holds the line with CR LF.
    EXPECT_EQ(window.dictionary.text, "word\r\n");
    EXPECT_EQ(window.dictionaryName.caption, mine);
    EXPECT_EQ(window.rules.Strings().Text(), test::W("а=a\r\n"));
    // The failed try at gone.zkp must not count as a replacement, so only the load of the default
    // file shows here.
    EXPECT_EQ(window.rulesReplaced, 1);
    EXPECT_EQ(window.rulesName.caption, appDir + "/default.zkp");
    EXPECT_EQ(test::Slurp(ini), settings);  // the missing path stays stored

    // An empty key, or one naming a folder, falls back to the default file too.
    test::Spit(ini, "[Files]\r\nDictionary=\r\nRulez=" + appDir + "\r\n");
    test::FakeWindow again;
    app::RunStartUp(again, appDir);
    EXPECT_EQ(again.dictionary.text, "default word\r\n");
    EXPECT_EQ(again.rulesName.caption, appDir + "/default.zkp");
}

TEST_F(StartUpTest, AnUnreadableStartUpFileStillLetsTheOtherStepsRun) {
    test::Spit(dir.File("default.zkw"), "secret\r\n");
    test::Spit(dir.File("default.zkp"), "a=b\r\n");
    test::Spit(ini, "[Settings]\r\nMinWordLength=9\r\n[Sizes]\r\nWidth=640\r\n");
    // The folder is opened to everyone so that the unprivileged run can reach the files in it.
    // Then the dictionary alone loses its permissions, which would not stop root from reading it.
    std::filesystem::permissions(dir.path, std::filesystem::perms::all);
    std::filesystem::permissions(dir.File("default.zkw"), std::filesystem::perms::none);
    // The checks inside are folded into one bool, which comes back as the result. An empty result
    // means the run could not be made at all, and the test then skips instead of failing.
    const auto passed = test::RunUnprivileged([&] {
        const app::StartUp startUp = app::RunStartUp(window, appDir);
        try {
            if (!startUp.fileError) return false;
            // Rethrowing the stored exception is the way to get at its type and message. After a
            // matching error control goes on to the final return, which checks the other start-up
            // steps.
            std::rethrow_exception(startUp.fileError);
        } catch (const FileOpenError& e) {
            if (e.what() != "Cannot open file " + appDir + "/default.zkw") return false;
        }
        // The dictionary stays as created; the rules and the settings (so the
        // next close writes back what was stored) are all there.
        return window.dictionary.changes == 0 && window.dictionaryName.caption == "." &&
               window.rules.Strings().Text() == "a=b\r\n" && startUp.settings.options.minWordLength == 9 &&
               startUp.settings.bounds.width == 640;
    });
    if (!passed) GTEST_SKIP() << "could not run without root's powers";
    EXPECT_TRUE(*passed);
}

TEST_F(StartUpTest, StartUpLoadPicksConfiguredThenDefaultThenNothing) {
    test::TempDir dataFolder;
    const std::string configured = dataFolder.File("c.zkw"), fallback = dir.File("default.zkw");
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
        // Both files are removed first, so a row never sees what the row before it wrote.
        std::filesystem::remove(configured);
        std::filesystem::remove(fallback);
        if (c.hasConfigured) test::Spit(configured, "configured\n");
        if (c.hasDefault) test::Spit(fallback, "default\n");
        // The path is stored in every row, even where the file is absent. The second and third
        // rows therefore test a configured path that leads nowhere, not a missing key.
        StoreFilePath(appDir, kDictionaryKey, configured);
        test::FakeWindow w;
        // A marker text shows whether the page was touched: in the last row, where neither file
        // exists, it must survive.
        w.dictionary.text = "as created";
        app::RunStartUp(w, appDir);
        EXPECT_EQ(w.dictionaryName.caption, c.caption);
        EXPECT_EQ(w.dictionary.text, c.text);
    }
    // An empty file changes nothing, so no change notification.
    test::Spit(configured, "");
    test::FakeWindow w;
    app::RunStartUp(w, appDir);
    EXPECT_EQ(w.dictionary.changes, 0);
    // An empty file still counts as found: the caption names it, unlike a missing file, which
    // gives "File not found!".
    EXPECT_EQ(w.dictionaryName.caption, configured);
}

TEST_F(StartUpTest, ASettingsFileThatIsNoRegularFileGivesTheDefaultsAndIsReportedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);  // no writer: a read would wait for ever
    const app::StartUp startUp = app::RunStartUp(window, appDir);
    EXPECT_EQ(startUp.settings, WindowSettings{});
    // This has to be an ASSERT, because rethrowing a null exception pointer is undefined
    // behaviour.
    ASSERT_TRUE(startUp.fileError);
    try {
        std::rethrow_exception(startUp.fileError);
    } catch (const FileOpenError& e) {
        // Only the path is looked for, so the rest of the message may change without breaking the
        // test.
        EXPECT_NE(std::string(e.what()).find(ini), std::string::npos) << e.what();
    }
}
