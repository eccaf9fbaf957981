/*
 * Checks that texts and data files keep their bytes, encoding and line ends when they pass through
 * the disk. Text files are read as UTF-8 with CR LF breaks plus a format, and that format turns
 * the text back into the same bytes on saving. Data files become Windows-1251 working text
 * instead, and one that this form cannot hold is refused rather than marked inexact. The tests
 * share one file name in a directory made before and removed after each test, so a new Put
 * replaces what an earlier path reads.
 */
#include "storage/text_files.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/cp1251.h"

using namespace zerkalon;
using test::W;
namespace fs = std::filesystem;

namespace {

class TextFiles : public ::testing::Test {
protected:
    // The process id keeps test programs that run at once out of each other's directory; within
    // one process the tests run one after another.
    fs::path dir = fs::temp_directory_path() / ("zerkalon-text-files-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    std::string Put(const std::string& bytes) const {
        // The path is the same on each call, so a test can put new bytes behind a path it already
        // holds. The temporary stream closes at the end of its statement, so the bytes are in the
        // file before the caller reads it.
        const std::string path = (dir / "f.txt").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

std::string Utf16Le(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    // Surrogate pairs are already split in the argument: U+1F600 arrives as D83D DE00 and leaves
    // as 3D D8 00 DE, low byte first.
    for (char16_t u : text) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

TEST_F(TextFiles, ATextLoadedAndSavedUnchangedIsTheSameFile) {
    struct Case {
        const char* what;
        std::string bytes;
        FileFormat format;
        std::string utf8;  // as the text area holds it
    };
    const Case cases[] = {
        {"utf-8 with characters Windows-1251 lacks, LF",
         "кѣт Ω ok\nдва\n",
         {Encoding::Utf8, LineEnds::Lf},
         "кѣт Ω ok\r\nдва\r\n"},
        {"utf-8 with a mark, CR LF", "\xEF\xBB\xBFкот\r\n", {Encoding::Utf8Bom, LineEnds::CrLf}, "кот\r\n"},
        {"windows-1251, CR LF",
         W("Утро на реке.\r\nКот.\r\n"),
         {Encoding::Windows1251, LineEnds::CrLf},
         "Утро на реке.\r\nКот.\r\n"},
        {"windows-1251 of plain ASCII", "cat\r\n", {Encoding::Utf8, LineEnds::CrLf}, "cat\r\n"},
        {"utf-16, LF, a character outside the BMP",
         Utf16Le(u"кот\n\U0001F600\n"),
         {Encoding::Utf16Le, LineEnds::Lf},
         "кот\r\n\U0001F600\r\n"},
        {"koi8-r, CR",
         EncodeFromUtf8("Утром Вера вышла к реке, над рекой стоял туман.\rА на траве блестела роса.\r", Encoding::Koi8R)
             .bytes,
         {Encoding::Koi8R, LineEnds::Cr},
         "Утром Вера вышла к реке, над рекой стоял туман.\r\nА на траве блестела роса.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Put(c.bytes);
        const LoadedText loaded = ReadTextFile(path);
        EXPECT_TRUE(loaded.exact);
        EXPECT_EQ(loaded.format, c.format);
        EXPECT_EQ(loaded.utf8, c.utf8);
        // With the old file gone, the read below can only see what WriteTextFile wrote.
        fs::remove(path);
        WriteTextFile(path, loaded.utf8, loaded.format);
        EXPECT_EQ(Read(path), c.bytes);
    }
}

TEST_F(TextFiles, LineEndsAreTheMostCommonOnes) {
    struct Case {
        std::string text;
        LineEnds ends;
    };
    // Without any break CR LF is taken, and one LF against one CR gives LF. In "a\nb\r\nc\n" the
    // CR LF counts once as a pair, which leaves two LF against one CR LF.
    const Case cases[] = {
        {"", LineEnds::CrLf},          {"a", LineEnds::CrLf},
        {"a\nb\r\nc\n", LineEnds::Lf}, {"a\r\nb\nc\r\n", LineEnds::CrLf},
        {"a\rb\r", LineEnds::Cr},      {"a\nb\r", LineEnds::Lf},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectLineEnds(c.text), c.ends) << c.text;
    EXPECT_EQ(WithLineEnds("a\r\nb\r\n", LineEnds::Cr), "a\rb\r");
    EXPECT_EQ(FormatName({Encoding::Koi8R, LineEnds::Lf}), "KOI8-R, LF");
    EXPECT_EQ(FormatName({Encoding::Windows1251, LineEnds::CrLf}), "Windows-1251");
}

TEST_F(TextFiles, ReadingNamesTheEncodingAndStopsAtTheFirstNulCharacter) {
    // A NUL byte inside a UTF-16 character is no NUL character.
    const std::string path =
        Put(std::string("\xFF\xFE"
                        "a\0b\0\0\0c\0",
                        10));
    // 61 00 and 62 00 are a and b; the whole unit 00 00 ends the text, so c is left out.
    EXPECT_EQ(ReadTextFile(path).utf8, "ab");
    // Named: taken as it is, and marked when the bytes are not valid in it.
    Put(W("кот"));
    // The path still fits, as Put reuses it. The bytes EA EE F2 are кот in Windows-1251 and ЙНР in
    // KOI8-R, so a named encoding wins over detection.
    EXPECT_EQ(ReadTextFile(path, Encoding::Koi8R).utf8, "ЙНР");
    const LoadedText asUtf8 = ReadTextFile(path, Encoding::Utf8);
    EXPECT_FALSE(asUtf8.exact);
    EXPECT_EQ(asUtf8.format.encoding, Encoding::Utf8);
}

TEST_F(TextFiles, ATextOverTheCapacityIsRefused) {
    const std::string path = Put("кот\n");  // four characters once the break is CR LF
    // The three letters with CR and LF make five characters, so a capacity of 5 just holds them
    // and 4 does not. The same text takes eight bytes in UTF-8, so bytes are not what is counted.
    EXPECT_EQ(ReadTextFile(path, std::nullopt, 5).utf8, "кот\r\n");
    EXPECT_THROW(ReadTextFile(path, std::nullopt, 4), TextAreaCapacityError);
    EXPECT_THROW(ReadTextFile((dir / "none").string()), FileOpenError);
}

TEST_F(TextFiles, ASaveTheEncodingCannotHoldWritesNothing) {
    const std::string path = Put("old");
    // The text has to be encoded before the file is opened for writing: opening it would empty it,
    // and "old" would be lost.
    EXPECT_THROW(WriteTextFile(path, "кѣт", {Encoding::Windows1251, LineEnds::CrLf}), EncodingError);
    EXPECT_THROW(WriteTextFile(path, "№", {Encoding::Koi8R, LineEnds::CrLf}), EncodingError);
    EXPECT_EQ(Read(path), "old");
}

TEST_F(TextFiles, DataFilesAreWorkingTextsOrRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::string> working;  // nullopt: refused
        Encoding encoding;
    };
    // Plain ASCII counts as Windows-1251 here, while ReadTextFile reports it as UTF-8. U+0098
    // becomes the byte 98, which also marks characters the code page lacks, so finding that byte
    // in the working text is no ground for refusing a file.
    const Case cases[] = {
        {"windows-1251", W("кот\r\n"), W("кот\r\n"), Encoding::Windows1251},
        {"plain ASCII", "cat\r\n", "cat\r\n", Encoding::Windows1251},
        {"utf-8", "кот\r\n", W("кот\r\n"), Encoding::Utf8},
        {"utf-8 of U+0098, which Windows-1251 has", "\xC2\x98", "\x98", Encoding::Utf8},
        {"utf-8 holding ѣ", "кѣт\r\n", std::nullopt, Encoding::Utf8},
        {"a UTF-8 mark, then no UTF-8", "\xEF\xBB\xBF\xFF", std::nullopt, Encoding::Utf8Bom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.working) {
            EXPECT_THROW(DecodeDataFile("d.zkw", c.bytes), EncodingError);
            continue;
        }
        const LoadedData data = DecodeDataFile("d.zkw", c.bytes);
        EXPECT_EQ(data.working, *c.working);
        EXPECT_EQ(data.format.encoding, c.encoding);
        EXPECT_EQ(EncodeDataFile("d.zkw", data.working, c.encoding), c.bytes);
    }
    // EncodeDataFile throws where EncodeFromUtf8 would give a question mark.
    EXPECT_THROW(EncodeDataFile("d.zkw", "\xB9", Encoding::Koi8R), EncodingError);  // №
}

TEST_F(TextFiles, DataFilesReadAsTheWindowTakesThemAndWriteInTheirEncoding) {
    const std::string words = "коврик\nмолоко\nподорожник\nсамовар\nтоп\n";
    // The explicit length keeps the zero byte in the string. Reading stops there, so "rest" must
    // not show up in the working text.
    const std::string path = Put(EncodeFromUtf8(words, Encoding::Koi8R).bytes + std::string("\0rest", 5));
    const LoadedData data = ReadDataFile(path);
    EXPECT_EQ(data.format.encoding, Encoding::Koi8R);
    EXPECT_EQ(data.working, W("коврик\r\nмолоко\r\nподорожник\r\nсамовар\r\nтоп\r\n"));
    // No line ends are passed, so the CR LF of the working text are written as they are and the
    // file does not go back to LF.
    WriteDataFile(path, data.working, data.format.encoding);
    EXPECT_EQ(Read(path),
              EncodeFromUtf8("коврик\r\nмолоко\r\nподорожник\r\nсамовар\r\nтоп\r\n", Encoding::Koi8R).bytes);
    EXPECT_THROW(WriteDataFile(path, "\xB9", Encoding::Koi8R), EncodingError);  // №
    EXPECT_EQ(ReadDataFile(path).working, data.working);
}

}  // namespace
