// Nothing the user typed or another program wrote is lost without a question:
// unsaved pages, files changed on disk since they were read, and files the
// window could hold only up to a NUL byte, and the earlier content an
// interrupted save left beside a file.
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/interrupted_saves.h"
#include "app/start_up.h"
#include "storage/file_lock.h"
#include "storage/safe_save.h"
#include "tests/app/fake_window.h"
#include "tests/support/cp1251.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;
using app::Answer;

namespace {

struct UnsavedEditsTest : ::testing::Test, test::WindowWithFiles {
    // Another program rewrites the file; the pause makes its time differ
    // even on a file system with coarse times (the size may not).
    static void Rewrite(const std::string& path, const std::string& bytes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        test::Spit(path, bytes);
    }
};

TEST_F(UnsavedEditsTest, ALoadOverAnEditedPageAsksToSaveDiscardOrCancel) {
    const std::string older = dataFolder.File("old.zkw"), newer = dataFolder.File("new.zkw");
    test::Spit(older, test::W("кот\r\n"));
    test::Spit(newer, test::W("пёс\r\n"));
    AnswerDialog(older);
    ASSERT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_TRUE(window.questions.empty()) << "a page just loaded holds nothing unsaved";

    window.SetDictionaryText(test::W("кот\r\nмышь\r\n"));  // typed
    window.answers = {Answer::Cancel};
    EXPECT_FALSE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_EQ(window.dictionary.text, test::W("кот\r\nмышь\r\n"));
    EXPECT_EQ(dialogs.shown.size(), 1u) << "cancelled before the open dialog";

    window.answers = {Answer::Save};  // into the page's file, in place
    AnswerDialog(newer);              // then the open dialog
    ASSERT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_EQ(test::Slurp(older), test::W("кот\r\nмышь\r\n"));
    EXPECT_EQ(window.dictionary.text, test::W("пёс\r\n"));

    window.SetDictionaryText(test::W("лишнее\r\n"));
    window.answers = {Answer::Discard};
    AnswerDialog(older);
    ASSERT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_EQ(window.dictionary.text, test::W("кот\r\nмышь\r\n"));
    EXPECT_EQ(test::Slurp(newer), test::W("пёс\r\n")) << "discarded edits are not written";
    EXPECT_EQ(window.questions.size(), 3u);
}

TEST_F(UnsavedEditsTest, ClosingAsksForEachEditedPageAndACancelKeepsTheWindowOpen) {
    window.SetSearchText(test::W("набранный текст"));
    window.SetEdited(FileKind::Rules, true);
    EXPECT_TRUE(app::ConfirmClose(window, dialogs, appDir) == false) << "an unplanned question is cancelled";
    ASSERT_EQ(window.questions.size(), 1u);
    EXPECT_NE(window.questions[0].find("Правила"), std::string::npos);

    window.questions.clear();
    const std::string text = dataFolder.File("t.txt");
    window.answers = {Answer::Discard, Answer::Save};
    AnswerDialog(text);
    EXPECT_TRUE(app::ConfirmClose(window, dialogs, appDir));
    EXPECT_EQ(window.questions.size(), 2u) << "the dictionary holds no edits";
    EXPECT_EQ(test::Slurp(text), "набранный текст") << "a new text file is UTF-8";

    // The page's file emptied differs from the file: closing asks.
    window.SetEdited(FileKind::Rules, false);
    app::ClearSearchTextCommand(window);
    window.questions.clear();
    EXPECT_FALSE(app::ConfirmClose(window, dialogs, appDir));
    EXPECT_EQ(window.questions.size(), 1u) << "the emptied text differs from t.txt";

    // A run's words (no file) thrown away leave nothing to save.
    window.SetSearchText(test::W("ещё"));
    app::SearchTextReplaced(window);
    app::ClearSearchTextCommand(window);
    window.questions.clear();
    EXPECT_TRUE(app::ConfirmClose(window, dialogs, appDir));
    EXPECT_TRUE(window.questions.empty()) << "a run's words were thrown away on purpose";
}

TEST_F(UnsavedEditsTest, ASaveOverADictionaryChangedOnDiskOffersToMergeItsWords) {
    const std::string dict = dataFolder.File("d.zkw");
    test::Spit(dict, test::W("кот\r\nпёс\r\n"));
    AnswerDialog(dict);
    ASSERT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    window.SetDictionaryText(test::W("кот\r\nмышь\r\nпёс\r\n"));
    const std::string added = test::W("кот\r\nпёс\r\nсова\r\n");
    Rewrite(dict, added);  // as zerkalon-cli --add would

    window.answers = {Answer::Cancel};
    EXPECT_FALSE(app::SaveDictionaryCommand(window, dialogs, appDir, false));
    EXPECT_EQ(test::Slurp(dict), added) << "a cancelled save leaves the file";
    EXPECT_EQ(window.dictionary.text, test::W("кот\r\nмышь\r\nпёс\r\n"));

    window.answers = {Answer::Merge};
    ASSERT_TRUE(app::SaveDictionaryCommand(window, dialogs, appDir, false));
    EXPECT_EQ(test::Slurp(dict), test::W("кот\r\nмышь\r\nпёс\r\nсова\r\n"));
    EXPECT_EQ(window.dictionary.text, test::Slurp(dict));
    EXPECT_EQ(window.questions.size(), 2u);

    ASSERT_TRUE(app::SaveDictionaryCommand(window, dialogs, appDir, false));
    EXPECT_EQ(window.questions.size(), 2u) << "saved here last: nothing to ask";

    Rewrite(dict, test::W("другое\r\n"));
    window.answers = {Answer::Overwrite};
    ASSERT_TRUE(app::SaveDictionaryCommand(window, dialogs, appDir, false));
    EXPECT_EQ(test::Slurp(dict), window.dictionary.text);
}

TEST_F(UnsavedEditsTest, AChangeMadeWhileTheSaveWaitsForTheLockIsAskedAbout) {
    // Another writer (zerkalon-cli --add, say) holds the folder lock when the
    // save starts and adds a word before letting go: the save must see that
    // change once it holds the lock, not overwrite it unasked.
    const std::string dict = dataFolder.File("d.zkw");
    test::Spit(dict, test::W("кот\r\n"));
    AnswerDialog(dict);
    ASSERT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    window.SetDictionaryText(test::W("кот\r\nмышь\r\n"));

    std::promise<void> locked;
    std::thread writer([&] {
        const FolderLock lock(dict);
        locked.set_value();
        // Long enough for the save to reach the lock and wait on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        test::Spit(dict, test::W("кот\r\nсова\r\n"));
    });
    locked.get_future().wait();
    window.answers = {Answer::Merge};
    const bool saved = app::SaveDictionaryCommand(window, dialogs, appDir, false);
    writer.join();
    ASSERT_TRUE(saved);
    EXPECT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(test::Slurp(dict), test::W("кот\r\nмышь\r\nсова\r\n")) << "the other writer's word is kept";
}

TEST_F(UnsavedEditsTest, TheRulesAndTheTextAskBeforeOverwritingAChangedFile) {
    const std::string rules = dataFolder.File("r.zkp"), text = dataFolder.File("t.txt");
    test::Spit(rules, test::W("а=a\r\n"));
    test::Spit(text, "текст\n");
    AnswerDialog(rules);
    app::LoadRulesCommand(window, dialogs, appDir);
    AnswerDialog(text);
    app::LoadSourceTextCommand(window, dialogs);
    Rewrite(rules, test::W("о=o\r\n"));
    Rewrite(text, "другой\n");

    EXPECT_FALSE(app::SaveRulesCommand(window, dialogs, appDir, false));
    EXPECT_FALSE(app::SaveSourceTextCommand(window, dialogs, false));
    EXPECT_EQ(test::Slurp(rules), test::W("о=o\r\n"));
    EXPECT_EQ(test::Slurp(text), "другой\n");
    EXPECT_EQ(window.questions.size(), 2u);

    window.answers = {Answer::Overwrite};
    ASSERT_TRUE(app::SaveSourceTextCommand(window, dialogs, false));
    EXPECT_EQ(test::Slurp(text), "текст\n");
}

TEST_F(UnsavedEditsTest, AFileCutAtANulIsToldAndNotSavedOverWithoutAsking) {
    const std::string dict = dataFolder.File("d.zkw");
    const std::string bytes = test::W("кот\r\n") + std::string("\0", 1) + test::W("пёс\r\n");
    test::Spit(dict, bytes);
    AnswerDialog(dict);
    ASSERT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_EQ(window.dictionary.text, test::W("кот\r\n"));
    ASSERT_EQ(window.notes.size(), 1u);
    EXPECT_EQ(window.notes[0], app::CutFileNote(dict));

    EXPECT_FALSE(app::SaveDictionaryCommand(window, dialogs, appDir, false));
    EXPECT_EQ(test::Slurp(dict), bytes);
    ASSERT_EQ(window.questions.size(), 1u);
    EXPECT_NE(window.questions[0].find("не полностью"), std::string::npos);

    const std::string copy = dataFolder.File("copy.zkw");
    AnswerDialog(copy);
    EXPECT_TRUE(app::SaveDictionaryCommand(window, dialogs, appDir)) << "another file is no loss";
    EXPECT_TRUE(app::SaveDictionaryCommand(window, dialogs, appDir, false)) << "the copy, in place";
    EXPECT_EQ(window.questions.size(), 1u);
}

}  // namespace

// An in-place save killed part-way leaves the file's earlier content in a
// backup beside it; every load of that file tells the user where it is, and
// loads the file as it is.
TEST_F(UnsavedEditsTest, ALoadTellsOfTheBackupAnInterruptedSaveLeft) {
    const std::string dict = dataFolder.File("d.zkw"), rules = dataFolder.File("r.zkp"),
                      text = dataFolder.File("t.txt");
    test::Spit(dict, test::W("кот\r\n"));
    test::Spit(rules, test::W("а=a\r\n"));
    test::Spit(text, "текст\n");
    test::Spit(dataFolder.File("unrelated.txt"), "x");
    for (const std::string& file : {dict, rules, text}) EXPECT_EQ(InterruptedSaveBackups(file).size(), 0u);
    const std::string dictBackup = dataFolder.File(".d.zkw.zerkalon-old-AbC123"),
                      rulesBackup = dataFolder.File(".r.zkp.zerkalon-old-x1y2z3"),
                      textBackup = dataFolder.File(".t.txt.zerkalon-old-QQQQQQ");
    for (const std::string& backup : {dictBackup, rulesBackup, textBackup}) test::Spit(backup, "earlier\r\n");

    AnswerDialog(dict);
    ASSERT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_EQ(window.dictionary.text, test::W("кот\r\n"));
    AnswerDialog(rules);
    ASSERT_TRUE(app::LoadRulesCommand(window, dialogs, appDir));
    EXPECT_EQ(window.rules.Strings().Text(), test::W("а=a\r\n"));
    AnswerDialog(text);
    ASSERT_TRUE(app::LoadSourceTextCommand(window, dialogs));
    ASSERT_TRUE(app::ReopenInEncodingCommand(window, dialogs, appDir, FileKind::SourceText, Encoding::Utf8));
    EXPECT_EQ(window.notes,
              (std::vector<std::string>{
                  "Прерванное сохранение файла " + dict + " оставило его прежнее содержимое в " + dictBackup + ".",
                  app::InterruptedSaveNote(rules, rulesBackup),
                  app::InterruptedSaveNote(text, textBackup),
                  app::InterruptedSaveNote(text, textBackup),
              }));
    EXPECT_EQ(test::Slurp(dictBackup), "earlier\r\n") << "a load leaves the backup where it is";

    // The files the window loads at start-up are told the same way.
    test::Spit(appFolder.File("zerkalon.ini"), "[Files]\r\nRulez=" + rules + "\r\nDictionary=" + dict + "\r\n");
    test::FakeWindow starting;
    const app::StartUp startUp = app::RunStartUp(starting, appDir);
    EXPECT_FALSE(startUp.fileError);
    EXPECT_EQ(starting.dictionary.text, test::W("кот\r\n"));
    EXPECT_EQ(starting.notes, (std::vector<std::string>{app::InterruptedSaveNote(rules, rulesBackup),
                                                        app::InterruptedSaveNote(dict, dictBackup)}));
}

// The load offers what zerkalon-cli --recover and --discard-backup do.
TEST_F(UnsavedEditsTest, ALoadOffersToPutTheEarlierContentBackOrToDiscardTheBackup) {
    const std::string dict = dataFolder.File("d.zkw"), backup = dataFolder.File(".d.zkw.zerkalon-old-AbC123");
    test::Spit(dict, test::W("ко"));  // partly rewritten
    test::Spit(backup, test::W("кот\r\nток\r\n"));
    window.answers = {Answer::Overwrite};  // "Сохранить поверх": the earlier content back
    AnswerDialog(dict);
    ASSERT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_EQ(window.questions, std::vector<std::string>{app::InterruptedSaveQuestion(dict, backup)});
    EXPECT_EQ(window.dictionary.text, test::W("кот\r\nток\r\n"));
    EXPECT_EQ(test::Slurp(dict), test::W("кот\r\nток\r\n"));
    EXPECT_FALSE(std::filesystem::exists(backup));
    EXPECT_TRUE(window.notes.empty());

    test::Spit(backup, "earlier\r\n");
    window.answers = {Answer::Discard};  // "Не сохранять": the backup goes, the file stays
    AnswerDialog(dict);
    ASSERT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_EQ(window.dictionary.text, test::W("кот\r\nток\r\n"));
    EXPECT_FALSE(std::filesystem::exists(backup));
    EXPECT_EQ(window.questions.size(), 2u);
}
