// The commands keep each file in the encoding (and, for texts, the line ends)
// it came in.
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/start_up.h"
#include "storage/text_encodings.h"
#include "storage/text_files.h"
#include "tests/app/fake_window.h"
#include "tests/support/cp1251.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;

namespace {

// Runs the load, save, reopen and start-up commands on real files in scratch folders, then
// compares the bytes on disk and the format noted for each page. A dialog takes the oldest path
// queued by AnswerDialog, so every answer must be queued before the command that asks for it; a
// dialog with an empty queue counts as cancelled. A load notes path and format in the window's
// open file, and later saves take the encoding from there. Format reads that note and throws if
// the page has no file, so a missing note fails the test.
struct FileFormatsTest : ::testing::Test, test::WindowWithFiles {
    FileFormat Format(FileKind file) { return window.OpenFileOf(file).value().format; }
};

// Enough Cyrillic for KOI8-R and CP866 to be recognised by the load itself, which the lone "кот"
// further down is not.
const std::string kWords = "коврик\r\nмолоко\r\nподорожник\r\nсамовар\r\nтоп\r\n";

TEST_F(FileFormatsTest, ATextLoadedAndSavedWithoutARunIsTheSameFile) {
    const std::string path = dataFolder.File("t.txt");
    const std::string cases[] = {
        "кѣт Ω ok\nдва\n",                                                 // UTF-8, characters Windows-1251 lacks, LF
        EncodeFromUtf8("кот\r\n\U0001F600\r\n", Encoding::Utf16Be).bytes,  // UTF-16
        test::W("Утро.\r\nКот.\r\n"),                                      // Windows-1251, CR LF
        // UTF-16 without a mark: once read as UTF-8 and cut at its first zero byte.
        EncodeFromUtf8("Утро. Кот спит.\r\nTok, cok.\r\n", Encoding::Utf16LeNoBom).bytes,
    };
    for (const std::string& bytes : cases) {
        // Each round overwrites the same path, so a format kept from the round before would spoil
        // the saved bytes.
        test::Spit(path, bytes);
        AnswerDialog(path);
        ASSERT_TRUE(app::LoadSourceTextCommand(window, dialogs));
        ASSERT_TRUE(app::SaveSourceTextCommand(window, dialogs, false));
        EXPECT_EQ(test::Slurp(path), bytes);
    }
    // Four loads show four dialogs. The fake records a dialog even when it has no answer for it,
    // so a save that asked would raise the count.
    EXPECT_EQ(dialogs.shown.size(), 4u) << "a save of a loaded text asks for no name";
    // This is the format of the last case; reordering the cases changes what is expected here.
    EXPECT_EQ(Format(FileKind::SourceText), (FileFormat{Encoding::Utf16LeNoBom, LineEnds::CrLf}));
    // The working text holds the stand-in where the character was.
    test::Spit(path, "кѣт");
    AnswerDialog(path);
    app::LoadSourceTextCommand(window, dialogs);
    EXPECT_EQ(window.SearchText(), test::W("к") + "\x98" + test::W("т"));
    // A text without any line end is noted as CR LF.
    EXPECT_EQ(Format(FileKind::SourceText), (FileFormat{Encoding::Utf8, LineEnds::CrLf}));
}

TEST_F(FileFormatsTest, AfterARunOrWithoutAFileTheTextSaveAsksForANameAndKeepsTheFormat) {
    const std::string path = dataFolder.File("k.txt");
    test::Spit(
        path,
        EncodeFromUtf8("Утром Вера вышла к реке, над рекой стоял туман.\nА на траве роса.\n", Encoding::Koi8R).bytes);
    AnswerDialog(path);
    app::LoadSourceTextCommand(window, dialogs);
    EXPECT_EQ(Format(FileKind::SourceText), (FileFormat{Encoding::Koi8R, LineEnds::Lf}));
    window.SetSearchText(test::W("кот\r\n"));  // a run's words
    // SetSearchText leaves the window's open file as it was, so the commands must be told
    // separately that the page no longer holds that file's text.
    app::SearchTextReplaced(window);
    const std::string words = dataFolder.File("words.txt");
    AnswerDialog(words);
    ASSERT_TRUE(app::SaveSourceTextCommand(window, dialogs, false));
    // The page holds "кот" with CR LF, but k.txt had LF, so four bytes are written: three KOI8-R
    // letters and one line feed.
    EXPECT_EQ(test::Slurp(words), EncodeFromUtf8("кот\n", Encoding::Koi8R).bytes);
    EXPECT_TRUE(dialogs.wasSave.back());
    EXPECT_NE(test::Slurp(path), test::Slurp(words)) << "the source text is left alone";

    // Nothing loaded: a new text file is UTF-8.
    test::FakeWindow fresh;
    fresh.SetSearchTextUnicode("ѣ\r\n");
    AnswerDialog(dataFolder.File("new.txt"));
    ASSERT_TRUE(app::SaveSourceTextCommand(fresh, dialogs, false));
    EXPECT_EQ(test::Slurp(dataFolder.File("new.txt")), "ѣ\r\n");
}

TEST_F(FileFormatsTest, DictionaryAndRulesFilesAreSavedBackInTheirEncoding) {
    const std::string dict = dataFolder.File("d.zkw");
    test::Spit(dict, EncodeFromUtf8(kWords, Encoding::Koi8R).bytes);
    AnswerDialog(dict);
    app::LoadDictionaryCommand(window, dialogs, appDir);
    EXPECT_EQ(window.dictionary.text, test::W(kWords));
    // The save has to take this answer: left in the queue, it would go to the rules load below,
    // which would then read the dictionary file.
    AnswerDialog(dict);
    app::SaveDictionaryCommand(window, dialogs, appDir);
    EXPECT_EQ(test::Slurp(dict), EncodeFromUtf8(kWords, Encoding::Koi8R).bytes);

    const std::string rules = dataFolder.File("r.zkp");
    test::Spit(rules, "к=k\r\nо=o\r\n");
    AnswerDialog(rules);
    app::LoadRulesCommand(window, dialogs, appDir);
    EXPECT_EQ(window.rules.Strings().Text(), test::W("к=k\r\nо=o\r\n"));
    EXPECT_EQ(Format(FileKind::Rules).encoding, Encoding::Utf8);
    const std::string copy = dataFolder.File("copy.zkp");
    AnswerDialog(copy);
    app::SaveRulesCommand(window, dialogs, appDir);
    EXPECT_EQ(test::Slurp(copy), "к=k\r\nо=o\r\n");

    // New files of both kinds are Windows-1251.
    test::FakeWindow fresh;
    // Assigned directly, so the page has text but no open file to take an encoding from.
    fresh.dictionary.text = test::W("кот\r\n");
    AnswerDialog(dataFolder.File("new.zkw"));
    app::SaveDictionaryCommand(fresh, dialogs, appDir);
    EXPECT_EQ(test::Slurp(dataFolder.File("new.zkw")), test::W("кот\r\n"));
}

TEST_F(FileFormatsTest, ADictionaryHoldingACharacterWindows1251LacksIsNeitherLoadedNorRewritten) {
    const std::string dict = dataFolder.File("d.zkw");
    test::Spit(dict, "кѣт\r\n");
    AnswerDialog(dict);
    EXPECT_THROW(app::LoadDictionaryCommand(window, dialogs, appDir), EncodingError);
    // The count rises only in SetDictionaryText, so zero shows that the load threw before touching
    // the page.
    EXPECT_EQ(window.dictionary.changes, 0);

    window.dictionary.text = test::W("б\r\nа\r\n");
    // The fake does not work this out from the text, which is Windows-1251 and cannot show such a
    // character.
    window.dictionaryForeign = true;  // typed or pasted into the page
    AnswerDialog(dict);
    EXPECT_THROW(app::SaveDictionaryCommand(window, dialogs, appDir), EncodingError);
    EXPECT_THROW(app::AddToDictionaryCommand(window), EncodingError);
    EXPECT_EQ(window.dictionary.text, test::W("б\r\nа\r\n"));
    // The save was offered this very file, so even a partial write before the throw would show
    // here.
    EXPECT_EQ(test::Slurp(dict), "кѣт\r\n");
}

TEST_F(FileFormatsTest, AFileIsReadAgainInTheEncodingTheUserNames) {
    // Too short to tell: read as Windows-1251 first.
    const std::string path = dataFolder.File("k.txt");
    // In KOI8-R the word is the bytes CB CF D4, which are just as valid in Windows-1251, as "ЛПФ".
    test::Spit(path, EncodeFromUtf8("кот", Encoding::Koi8R).bytes);
    AnswerDialog(path);
    app::LoadSourceTextCommand(window, dialogs);
    EXPECT_EQ(Format(FileKind::SourceText).encoding, Encoding::Windows1251);
    // No answer is queued: the path comes from the page's open file.
    ASSERT_TRUE(app::ReopenInEncodingCommand(window, dialogs, appDir, FileKind::SourceText, Encoding::Koi8R));
    EXPECT_EQ(window.SearchTextUnicode(), "кот");
    EXPECT_EQ(Format(FileKind::SourceText).encoding, Encoding::Koi8R);

    // The dictionary too; a page without a file has nothing to read again.
    const std::string dict = dataFolder.File("d.zkw");
    test::Spit(dict, EncodeFromUtf8("кот\r\n", Encoding::Cp866).bytes);
    AnswerDialog(dict);
    app::LoadDictionaryCommand(window, dialogs, appDir);
    ASSERT_TRUE(app::ReopenInEncodingCommand(window, dialogs, appDir, FileKind::Dictionary, Encoding::Cp866));
    EXPECT_EQ(window.dictionary.text, test::W("кот\r\n"));
    // The rules page was never loaded here, and the command reports that with false, not with an
    // exception.
    EXPECT_FALSE(app::ReopenInEncodingCommand(window, dialogs, appDir, FileKind::Rules, Encoding::Utf8));
}

TEST_F(FileFormatsTest, StartUpNotesTheFormatOfTheFilesItLoads) {
    test::Spit(appFolder.File("default.zkp"), "к=k\r\n");
    // The two files differ in encoding, so a format noted for the wrong page would be caught.
    test::Spit(appFolder.File("default.zkw"), EncodeFromUtf8(kWords, Encoding::Cp866).bytes);
    app::RunStartUp(window, appDir);
    EXPECT_EQ(Format(FileKind::Rules).encoding, Encoding::Utf8);
    EXPECT_EQ(Format(FileKind::Dictionary).encoding, Encoding::Cp866);
    EXPECT_EQ(window.dictionary.text, test::W(kWords));
    EXPECT_EQ(window.rules.Strings().Text(), test::W("к=k\r\n"));
}

}  // namespace
