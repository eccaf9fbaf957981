/*
 * Runs the load, save and merge commands against a fake window and fake file dialogs, but mostly
 * with real files in temporary folders. A typical test queues the dialog answers, calls a command,
 * then compares the text areas, the file labels, the bytes on disk and the path kept in the
 * settings file. Failure tests also check what must stay as it was. The last two tests need no
 * folders: one merges into a dictionary file held in memory, the other only puts texts into a
 * window.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

#include "app/start_up.h"
#include "engine/rules_table.h"
#include "storage/errors.h"
#include "storage/file_io.h"
#include "storage/ini_file.h"
#include "storage/safe_save.h"
#include "storage/settings.h"
#include "storage/text_area.h"
#include "tests/app/fake_window.h"
#include "tests/support/cp1251.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;

namespace {

// Members are initialised from top to bottom, so the folders must stand before the paths made from
// them, and the window before the two references into it. GoogleTest builds a new fixture for each
// test, so neither queued answers nor files carry over.
struct CommandsTest : ::testing::Test {
    test::TempDir appFolder, dataFolder;
    std::string appDir = appFolder.Dir();
    std::string ini = appFolder.File("zerkalon.ini");
    test::FakeDialogs dialogs;
    test::FakeWindow window;
    test::FakeText& dictionary = window.dictionary;
    test::FakeText& search = window.search;

    std::string Stored(const char* key) { return IniFile(ini).ReadString("Files", key, "<none>"); }
    // Queues the outcome of a coming file dialog; nothing stands for a cancelled one.
    void Answer(std::optional<std::string> path) { dialogs.answers.push_back(std::move(path)); }
};

}  // namespace

TEST_F(CommandsTest, SavingADictionarySortsItDropsRepeatsAndEmptyLinesAndStoresThePath) {
    const std::string path = dataFolder.File("words.zkw");
    // Case is ignored in sorting and in finding repeats, and the first spelling stays: of b, A, a,
    // B the later a and B go, which leaves A, b.
    dictionary.text = "b\r\nA\r\n\r\na\r\nB";
    Answer(path);
    EXPECT_TRUE(app::SaveDictionaryCommand(window, dialogs, appDir));
    // The text area is tidied as well as the file, so both hold the same text after the save.
    EXPECT_EQ(dictionary.text, "A\r\nb\r\n");
    EXPECT_EQ(test::Slurp(path), "A\r\nb\r\n");
    EXPECT_EQ(Stored("Dictionary"), path);
    EXPECT_EQ(window.dictionaryName.caption, path);
    EXPECT_TRUE(dialogs.wasSave[0]);
    EXPECT_EQ(dialogs.shown[0].defaultExtension, "zkw");
    EXPECT_EQ(dialogs.shown[0].initialName, "*.zkw");
    EXPECT_EQ(dialogs.shown[0].filterMask, "*.zkw");

    // An empty dictionary gives a file of 0 bytes, and its path is stored too.
    const std::string empty = dataFolder.File("empty.zkw");
    // Only empty lines, so tidying leaves no text at all, not even a line break.
    dictionary.text = "\r\n\r\n";
    Answer(empty);
    app::SaveDictionaryCommand(window, dialogs, appDir);
    EXPECT_EQ(dictionary.text, "");
    EXPECT_TRUE(std::filesystem::exists(empty));
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
    EXPECT_EQ(Stored("Dictionary"), empty);
}

TEST_F(CommandsTest, LoadingADictionaryTakesAnyTextAndGivesCrLfOnTheNextSave) {
    const std::string path = dataFolder.File("lf.zkw");
    // Lone LFs, an empty line, a repeat in another case and words out of order: loading must keep
    // all but the LFs.
    test::Spit(path, test::W("яблоко\nВишня\n\nвишня"));
    Answer(path);
    EXPECT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_EQ(dictionary.text, test::W("яблоко\r\nВишня\r\n\r\nвишня"));  // unchanged apart from line breaks
    EXPECT_EQ(dictionary.changes, 1);
    EXPECT_EQ(Stored("Dictionary"), path);
    EXPECT_FALSE(dialogs.wasSave[0]);

    // No answer is queued, as the path comes from the load above. This save does the tidying:
    // Вишня stands before вишня and so keeps its spelling, and both sort before яблоко.
    app::SaveDictionaryCommand(window, dialogs, appDir, false);  // in place
    EXPECT_EQ(test::Slurp(path), test::W("Вишня\r\nяблоко\r\n"));
}

TEST_F(CommandsTest, TheLabelShowsTheShortenedPathAfterACommandAndTheFullOneAtStartUp) {
    std::filesystem::create_directories(dataFolder.path / "deep" / "er");
    const std::string path = dataFolder.File("deep/er/r.zkp");
    test::Spit(path, "a=b\r\n");
    // The expected caption has 10 characters against this width of 12, while "/deep/er/r.zkp", the
    // tail of the path, has 14 by itself.
    window.rulesName.width = 12;
    Answer(path);
    EXPECT_TRUE(app::LoadRulesCommand(window, dialogs, appDir));
    EXPECT_EQ(window.rulesName.caption, "/.../r.zkp");
    EXPECT_EQ(window.rules.Strings().Text(), "a=b\r\n");
    EXPECT_EQ(window.rulesReplaced, 1);
    EXPECT_EQ(Stored("Rulez"), path);

    // At start-up the same path is shown in full.
    test::FakeWindow started;
    // Just as narrow as the first window, so the full caption below is not owed to a wider label.
    // This window is new and can learn the path only from what the load stored in the application
    // folder.
    started.rulesName.width = 12;
    app::RunStartUp(started, appDir);
    EXPECT_EQ(started.rulesName.caption, path);
}

TEST_F(CommandsTest, SavingRulesWritesEveryLineWithCrLf) {
    const std::string path = dataFolder.File("r.zkp");
    // The second line has no line break at its end, yet the file must close it with CR LF too.
    window.rules.Strings().SetText(test::W("а=a\nе=e"));
    Answer(path);
    EXPECT_TRUE(app::SaveRulesCommand(window, dialogs, appDir));
    EXPECT_EQ(test::Slurp(path), test::W("а=a\r\nе=e\r\n"));
    EXPECT_EQ(Stored("Rulez"), path);
    EXPECT_EQ(dialogs.shown[0].defaultExtension, "zkp");
}

TEST_F(CommandsTest, ACancelledDialogChangesNothing) {
    dictionary.text = "b\r\na";
    search.text = "x";
    window.rules.Strings().SetText("k=v");
    // One cancel for each of the five commands below.
    for (int i = 0; i < 5; ++i) Answer(std::nullopt);
    EXPECT_FALSE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_FALSE(app::SaveDictionaryCommand(window, dialogs, appDir));
    EXPECT_FALSE(app::LoadRulesCommand(window, dialogs, appDir));
    EXPECT_FALSE(app::SaveRulesCommand(window, dialogs, appDir));
    EXPECT_FALSE(app::LoadSourceTextCommand(window, dialogs));
    EXPECT_EQ(dictionary.text, "b\r\na");
    EXPECT_EQ(search.text, "x");
    // The final CR LF comes from reading the list back as text; the content is still the one line
    // set above.
    EXPECT_EQ(window.rules.Strings().Text(), "k=v\r\n");
    EXPECT_TRUE(window.NamesUntouched());
    // Both folders stay empty, so a cancelled command creates no settings file either.
    EXPECT_EQ(appFolder.EntryCount(), 0u);
    EXPECT_EQ(dataFolder.EntryCount(), 0u);
}

TEST_F(CommandsTest, ASourceTextIsLoadedWithoutTouchingTheSettings) {
    const std::string path = dataFolder.File("text.txt");
    // The explicit 13 is needed because the literal holds a NUL, where a plain conversion would
    // stop: 4 bytes for "one" and CR, 3 high bytes, the NUL, 5 for "three". The lone CR must
    // become CR LF, and the text after the NUL is dropped.
    test::Spit(path, std::string("one\r\xFF\x98\x81\0three", 13));
    Answer(path);
    EXPECT_TRUE(app::LoadSourceTextCommand(window, dialogs));
    EXPECT_EQ(search.text, "one\r\n\xFF\x98\x81");  // byte for byte up to the NUL
    EXPECT_EQ(window.textName.caption, path);       // in full
    EXPECT_EQ(dialogs.shown[0].initialName, "*.txt");
    // Unlike the dictionary and the rules, the source text has its path kept only in the label.
    EXPECT_FALSE(std::filesystem::exists(ini));

    // A text that cannot be opened: the label keeps naming the text shown.
    const std::string missing = dataFolder.File("missing.txt");
    Answer(missing);
    // Caught by hand, not with EXPECT_THROW, so that the message with the path can be compared as
    // well.
    try {
        app::LoadSourceTextCommand(window, dialogs);
        ADD_FAILURE() << "no error";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(e.what(), "Cannot open file " + missing);
    }
    EXPECT_EQ(window.textName.caption, path);
    EXPECT_EQ(search.text, "one\r\n\xFF\x98\x81");
    // The one change is from the first load; the failed one did not set the text again.
    EXPECT_EQ(search.changes, 1);
}

TEST_F(CommandsTest, LoadsThatFailLeaveContentLabelAndSettingsAlone) {
    dictionary.text = "keep";
    window.rules.Strings().SetText("k=v");
    const std::string folder = dataFolder.Dir();
    // A folder exists but is no file to read, and must give the same error type as a missing file.
    for (const std::string& path : {dataFolder.File("missing.zkw"), folder}) {
        // Each command shows its own dialog, so the path is queued once for either.
        Answer(path);
        EXPECT_THROW(app::LoadDictionaryCommand(window, dialogs, appDir), FileOpenError);
        Answer(path);
        EXPECT_THROW(app::LoadRulesCommand(window, dialogs, appDir), FileOpenError);
    }
    EXPECT_EQ(dictionary.text, "keep");
    EXPECT_EQ(window.rules.Strings().Text(), "k=v\r\n");
    EXPECT_EQ(window.rulesReplaced, 0);
    EXPECT_TRUE(window.NamesUntouched());
    // A path is stored only after a successful load, so not even the settings file appears.
    EXPECT_FALSE(std::filesystem::exists(ini));
}

// The settings file only remembers the path: when it cannot be written the
// load or save still succeeded, and the window says so in passing.
TEST_F(CommandsTest, ASettingsFileThatCannotBeWrittenNeverFailsALoadOrASave) {
    const std::string path = dataFolder.File("d.zkw");
    test::Spit(path, "w\r\n");
    // The file has to exist before its write permission is taken away.
    test::Spit(ini, "[Files]\r\n");
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read);  // refused even for root
    Answer(path);
    // True although the path could not be stored: the result speaks for the dictionary alone.
    EXPECT_TRUE(app::LoadDictionaryCommand(window, dialogs, appDir));
    EXPECT_EQ(dictionary.text, "w\r\n");
    EXPECT_EQ(window.dictionaryName.caption, path);
    // ASSERT stops the test here if the list is empty, as the next line takes its first element.
    ASSERT_EQ(window.statusNotes.size(), 1u);
    EXPECT_EQ(window.statusNotes[0], app::SettingsNotWrittenNote(ini));
    EXPECT_TRUE(window.notes.empty()) << "no message box";

    const std::string rules = dataFolder.File("r.zkp");
    window.rules.Strings().SetText("a=b");
    Answer(rules);
    EXPECT_TRUE(app::SaveRulesCommand(window, dialogs, appDir));
    EXPECT_EQ(test::Slurp(rules), "a=b\r\n");
    EXPECT_EQ(window.rulesName.caption, rules);
    // The settings file is still as it was, so neither command emptied or replaced it on the way
    // to failing.
    EXPECT_EQ(test::Slurp(ini), "[Files]\r\n");
}

// "Сохранить как" onto a taken name asks first; a refusal brings the dialog
// back. "Сохранить" writes the page's file in place, without a dialog.
TEST_F(CommandsTest, SaveAsOntoAnExistingFileAsksAndSaveWritesThePagesFileInPlace) {
    using Save = bool (*)(app::WindowPort&, app::FileDialogs&, const std::string&, bool);
    // One row per page. The lambdas capture nothing and so convert to a plain function pointer,
    // which gives the three commands one signature. The last argument chooses between the dialog
    // and saving in place.
    struct Case {
        FileKind file;
        Save save;
        const char* name;
    };
    const Case cases[] = {
        {FileKind::Dictionary,
         [](app::WindowPort& w, app::FileDialogs& d, const std::string& a, bool ask) {
             return app::SaveDictionaryCommand(w, d, a, ask);
         },
         "d.zkw"},
        {FileKind::Rules,
         [](app::WindowPort& w, app::FileDialogs& d, const std::string& a, bool ask) {
             return app::SaveRulesCommand(w, d, a, ask);
         },
         "r.zkp"},
        {FileKind::SourceText,
         [](app::WindowPort& w, app::FileDialogs& d, const std::string&, bool ask) {
             // The settings folder is left out here, since this command stores no path and takes
             // no such argument.
             return app::SaveSourceTextCommand(w, d, ask);
         },
         "t.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Already sorted and ended with CR LF, so the dictionary's tidying changes nothing and one
        // expected text serves both it and the source text.
        dictionary.text = "x\r\n";
        search.text = "x\r\n";
        window.rules.Strings().SetText("x=y");
        const std::string taken = dataFolder.File(c.name), other = dataFolder.File(std::string("new-") + c.name);
        test::Spit(taken, "old\r\n");
        // The window is shared by the three rows; clearing makes the counts of 1 and 2 below hold
        // for each row by itself.
        window.questions.clear();
        const std::string written = c.file == FileKind::Rules ? "x=y\r\n" : "x\r\n";

        // Refused, then the dialog again, then cancelled: nothing written.
        Answer(taken);
        // Only one path is queued, so the dialog that comes back after the refusal has no answer
        // left and ends the save.
        window.answers = {app::Answer::Cancel};
        EXPECT_FALSE(c.save(window, dialogs, appDir, true));
        ASSERT_EQ(window.questions.size(), 1u);
        EXPECT_EQ(window.questions[0], app::ReplaceQuestion(taken));
        EXPECT_EQ(test::Slurp(taken), "old\r\n");

        // Refused, then a new name: written there without a question.
        Answer(taken);
        Answer(other);
        window.answers = {app::Answer::Cancel};
        EXPECT_TRUE(c.save(window, dialogs, appDir, true));
        // One question from the save before and one for the taken name now; the new name added
        // none.
        EXPECT_EQ(window.questions.size(), 2u);
        EXPECT_EQ(test::Slurp(taken), "old\r\n");
        EXPECT_EQ(test::Slurp(other), written);

        // Agreed: replaced.
        Answer(taken);
        window.answers = {app::Answer::Overwrite};
        EXPECT_TRUE(c.save(window, dialogs, appDir, true));
        EXPECT_EQ(test::Slurp(taken), written);

        // In place: the page's file, no dialog and no question.
        const std::size_t dialogsShown = dialogs.shown.size(), asked = window.questions.size();
        dictionary.text = "z\r\n";
        search.text = "z\r\n";
        window.searchUnicode.reset();
        window.rules.Strings().SetText("z=y");
        EXPECT_TRUE(c.save(window, dialogs, appDir, false));
        EXPECT_EQ(dialogs.shown.size(), dialogsShown);
        EXPECT_EQ(window.questions.size(), asked);
        // The file written is that of the last agreed save, not the "new-" one saved before it.
        EXPECT_EQ(test::Slurp(taken), c.file == FileKind::Rules ? "z=y\r\n" : "z\r\n");
    }
}

TEST_F(CommandsTest, AShortWriteKeepsTheOldFileAndStoresNothing) {
    const std::string dict = dataFolder.File("d.zkw"), rules = dataFolder.File("r.zkp"),
                      text = dataFolder.File("t.txt");
    for (const auto& p : {dict, rules, text}) test::Spit(p, "old\r\n");
    dictionary.text = "new words\r\nmore\r\n";
    window.rules.Strings().SetText("a=b\r\nc=d\r\ne=f");
    // Lets through half of the bytes asked for, which imitates a disk that fills up during a save.
    SetSaveWriteLimiterForTesting([](std::size_t n) { return n / 2; });
    // Two answers for the two commands; SaveFile, called directly further down, asks nothing.
    window.answers = {app::Answer::Overwrite, app::Answer::Overwrite};  // replacing the old files
    Answer(dict);
    EXPECT_THROW(app::SaveDictionaryCommand(window, dialogs, appDir), FileWriteError);
    Answer(rules);
    EXPECT_THROW(app::SaveRulesCommand(window, dialogs, appDir), FileWriteError);
    try {
        SaveFile(text, dictionary.text);
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_STREQ(e.what(), "The file was not written completely");
    }
    // The limiter is not part of the fixture, so it would go on cutting writes in later tests. The
    // checks above do not leave the test when they fail, so this line is reached.
    SetSaveWriteLimiterForTesting(nullptr);
    for (const auto& p : {dict, rules, text}) EXPECT_EQ(test::Slurp(p), "old\r\n") << p;
    EXPECT_EQ(dataFolder.EntryCount(), 3u);               // no temporary file left
    EXPECT_EQ(dictionary.text, "more\r\nnew words\r\n");  // tidied before the save
    EXPECT_TRUE(window.NamesUntouched());
    // The path is stored after the file is written, so a failed save stores none.
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(CommandsTest, SavesIntoAReadOnlyFolderAreRefusedAndKeepTheOldFiles) {
    const std::string dict = dataFolder.File("d.zkw"), rules = dataFolder.File("r.zkp");
    test::Spit(dict, "old\r\n");
    test::Spit(rules, "old\r\n");
    dictionary.text = "new\r\n";
    // Comes after the old files are written, as nothing can be put into the folder from here on.
    test::ReadOnlyMount readOnly(dataFolder.Dir());
    SKIP_UNLESS_READ_ONLY(readOnly);
    // An existing name and a new one must fail alike. Only the first brings the question, so the
    // answer is set afresh in each round and cannot pile up.
    for (const auto& path : {dict, dataFolder.File("new.zkw")}) {
        window.answers = {app::Answer::Overwrite};
        Answer(path);
        try {
            app::SaveDictionaryCommand(window, dialogs, appDir);
            ADD_FAILURE() << "no error";
        } catch (const FileCreateError& e) {
            EXPECT_EQ(e.what(), "Cannot create file " + path);
        }
    }
    window.answers = {app::Answer::Overwrite};
    Answer(rules);
    EXPECT_THROW(app::SaveRulesCommand(window, dialogs, appDir), FileCreateError);
    EXPECT_EQ(test::Slurp(dict), "old\r\n");
    EXPECT_EQ(test::Slurp(rules), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(dataFolder.File("new.zkw")));
    EXPECT_TRUE(window.NamesUntouched());
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(CommandsTest, ReadOnlyPermissionsRefuseTheSaveEvenForRoot) {
    const std::string dict = dataFolder.File("d.zkw");
    test::Spit(dict, "old\r\n");
    std::filesystem::permissions(dict, std::filesystem::perms::owner_read);
    dictionary.text = "new\r\n";
    // Replacing is agreed to, so the refusal can come only from the file's permissions.
    window.answers = {app::Answer::Overwrite};
    Answer(dict);
    EXPECT_THROW(app::SaveDictionaryCommand(window, dialogs, appDir), FileCreateError);
    EXPECT_EQ(test::Slurp(dict), "old\r\n");
    // The mode is unchanged too: the save neither lifted the protection nor put a new file in its
    // place.
    EXPECT_EQ(std::filesystem::status(dict).permissions(), std::filesystem::perms::owner_read);

    // A folder without write permission takes no new file.
    std::filesystem::permissions(dataFolder.path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Answer(dataFolder.File("new.zkw"));
    EXPECT_THROW(app::SaveDictionaryCommand(window, dialogs, appDir), FileCreateError);
    EXPECT_FALSE(std::filesystem::exists(dataFolder.File("new.zkw")));
    // Write permission comes back before the test ends, because without it an ordinary user could
    // not remove the folder's content. The count of 1 shows that no temporary file was left beside
    // the dictionary.
    std::filesystem::permissions(dataFolder.path, std::filesystem::perms::owner_all);
    EXPECT_EQ(dataFolder.EntryCount(), 1u);
}

TEST_F(CommandsTest, MergingFoundWordsKeepsTheDictionarysSpelling) {
    struct Case {
        std::string dictionary, found, merged;
    };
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
        dictionary.text = c.dictionary;
        search.text = c.found;
        // Takes neither dialogs nor a folder: the merge happens in the window alone and is saved
        // by a separate command.
        app::AddToDictionaryCommand(window);
        EXPECT_EQ(dictionary.text, c.merged) << c.found;
        // The found words are only read; their order and repeats stay.
        EXPECT_EQ(search.text, c.found);
    }
    EXPECT_FALSE(std::filesystem::exists(ini));
}

// The one add-and-save of a dictionary file ("Добавить и сохранить",
// zerkalon-cli --add): whose spelling stays, which encoding the file is
// written in, a missing file, and a read that fails writing nothing.
TEST(SaveMergedDictionary, KeepsTheChosenSpellingAndTheFilesEncodingAndWritesNothingOnFailure) {
    // Stands in for the file on disk. Read gives what the test put in, and Write only records its
    // arguments, so a later Read would not return the written text.
    struct MemoryFile final : app::DictionaryFileAccess {
        std::optional<LoadedData> held;
        bool failRead = false;
        int writes = 0;
        std::string written;
        // The starting value tells nothing by itself; the check that writes is 1 shows that it was
        // really set.
        Encoding writtenIn = Encoding::Utf8;
        std::optional<LoadedData> Read(const std::string&) override {
            if (failRead) throw FileOpenError("words.zkw");
            return held;
        }
        void Write(const std::string&, std::string_view working, Encoding encoding) override {
            ++writes;
            written = working;
            writtenIn = encoding;
        }
    };
    struct Case {
        const char* what;
        std::optional<std::string> file;  // nothing: no such file
        Encoding fileEncoding;
        app::KeptSpelling kept;
        // An encoding given here wins over the file's own. With nothing given the file keeps its
        // encoding, and a new file gets Windows-1251.
        std::optional<Encoding> asked;
        std::string merged;
        Encoding writtenIn;
    };
    const Case cases[] = {
        {"the held spelling stays", "Cat\r\nz\r\n", Encoding::Utf8, app::KeptSpelling::Held, Encoding::Cp866,
         "cat\r\ndog\r\nz\r\n", Encoding::Cp866},
        {"the file's spelling stays", "Cat\r\nz\r\n", Encoding::Utf8, app::KeptSpelling::File, std::nullopt,
         "Cat\r\ndog\r\nz\r\n", Encoding::Utf8},
        {"a file with lone LFs", "z\nCat", Encoding::Koi8R, app::KeptSpelling::File, std::nullopt,
         "Cat\r\ndog\r\nz\r\n", Encoding::Koi8R},
        {"no file: a new one", std::nullopt, Encoding::Utf8, app::KeptSpelling::File, std::nullopt, "cat\r\ndog\r\n",
         Encoding::Windows1251},
    };
    for (const Case& c : cases) {
        MemoryFile file;
        // The line-end style is the same for all rows, also for the one whose text has lone LFs;
        // the merged text has CR LF in any case.
        if (c.file) file.held = LoadedData{*c.file, {c.fileEncoding, LineEnds::CrLf}};
        // The held words are dog and cat, out of order and with a lone LF. Against the file's Cat
        // the third argument's cat is a repeat, so the kept-spelling choice decides between cat
        // and Cat.
        const std::string saved = app::SaveMergedDictionary(file, "words.zkw", "dog\ncat", c.kept, c.asked);
        EXPECT_EQ(file.writes, 1) << c.what;
        EXPECT_EQ(file.written, c.merged) << c.what;
        EXPECT_EQ(saved, c.merged) << c.what;
        EXPECT_EQ(file.writtenIn, c.writtenIn) << c.what;
    }
    MemoryFile unreadable;
    unreadable.failRead = true;
    EXPECT_THROW(app::SaveMergedDictionary(unreadable, "words.zkw", "dog", app::KeptSpelling::File), FileOpenError);
    // The error leaves before any write; otherwise a file that could not be read would be replaced
    // by the held words alone.
    EXPECT_EQ(unreadable.writes, 0);
}

TEST(WindowTexts, ANewTextIsAChangeOnlyWhenItDiffersAndATooLargeOneIsRefused) {
    test::FakeWindow window;
    test::FakeText& area = window.search;
    app::ShowSearchText(window, "a\nb");
    EXPECT_EQ(area.text, "a\r\nb");
    EXPECT_EQ(area.changes, 1);
    app::ShowSearchText(window, "a\r\nb");  // the same text once normalised
    // The 6 keeps the NUL and what follows in the string. Cut at the NUL and with its CR made CR
    // LF, it equals the text already shown, so no change is counted.
    app::ShowSearchText(window, std::string("a\rb\0zz", 6));
    EXPECT_EQ(area.changes, 1);

    // Half the capacity of lone line breaks doubles past it.
    try {
        // With a capacity of 100 this would be 51 line feeds, which fit as given but become 102
        // bytes as CR LF. So the size that counts is the one after the line breaks are converted.
        app::ShowSearchText(window, std::string(kTextAreaCapacity / 2 + 1, '\n'));
        ADD_FAILURE() << "no error";
    } catch (const TextAreaCapacityError& e) {
        EXPECT_STREQ(e.what(), "Text is larger than a text area holds");
    }
    // The refusal comes before the area is touched: the old text stays and no change is counted.
    EXPECT_EQ(area.text, "a\r\nb");
    EXPECT_EQ(area.changes, 1);
}
