// libzerkalon through its public headers, as a program using it calls it.
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zerkalon/zerkalon.h"

namespace {

// The fixture and the command lines given to zerkalon-cli both take default.zkp from this
// directory, so library and program work with the same rules.
const std::string kDataDir = ZERKALON_DATA_DIR;

// Opened in binary, so \r\n and Windows-1251 bytes arrive unchanged. A file that cannot be opened
// gives an empty string, not an error; the callers' checks on result sizes are what notice it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary that ends with its statement, so the bytes are flushed and the file
// closed before the path goes to a reader. A second call with the same name replaces the earlier
// file.
std::string Scratch(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + "zerkalon_lib_" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// zerkalon-cli's standard output for the arguments.
std::string Cli(const std::string& args) {
    // The arguments are pasted into a shell command unquoted, so the paths in them must hold no
    // blanks or shell characters.
    const std::string command = std::string(ZERKALON_CLI) + " --quiet " + args + " 2>/dev/null";
    std::FILE* p = ::popen(command.c_str(), "r");
    std::string out;
    char buf[65536];
    // Appends by the count read, not up to a terminator, so zero bytes and a short last block
    // survive. A count of 0, at the end of the output, ends the loop.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

// The last word gets its line break too, as the program prints it, and an empty list gives an
// empty string. Without the final break the comparison with Cli would fail.
std::string Lines(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += w + "\n";
    return s;
}

std::string Listing(const std::vector<zerkalon::Detection>& found) {
    std::string s;
    for (const auto& d : found)
        s += std::to_string(d.line) + ":" + std::to_string(d.column) + "\t" + d.word + "\t" + d.restored + "\n";
    return s;
}

// A text of look-alike words in every mix: Cyrillic letters the rules map,
// Latin values, other Cyrillic letters, capitals, delimiters, all three line
// ends, and characters Windows-1251 lacks.
std::string GeneratedText(std::size_t words) {
    // The pieces are whole strings because a Cyrillic letter takes two bytes in UTF-8; picking
    // single chars would cut letters in half.
    const std::vector<std::string> pieces = {"а", "е", "о", "р", "с", "у", "х", "м", "т", "н", "к", "в", "А",
                                             "Е", "О", "Р", "С", "М", "Н", "Т", "a", "e", "o", "p", "c", "y",
                                             "x", "M", "H", "T", "B", "K", "ж", "и", "л", "п", "я", "ё", "Ё"};
    const std::vector<std::string> gaps = {" ",  " ",   " ",  ", ", ". ",     "\n", "\r\n", "\r",
                                           "\t", " - ", " (", ") ", " 🙂 ", "«",  "»",    " €"};
    // The seed is constant and the numbers are reduced with %, not with a standard distribution,
    // whose results may differ between standard libraries. The same word count therefore gives the
    // same text on every platform, and a failure can be repeated.
    std::mt19937 random(20261217);
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        // random() % 8 is 0 to 7, so a word has 1 to 8 letters. A gap follows the last word as
        // well, so the text ends in a delimiter.
        const std::size_t length = 1 + random() % 8;
        for (std::size_t j = 0; j < length; ++j) text += pieces[random() % pieces.size()];
        text += gaps[random() % gaps.size()];
    }
    return text;
}

// The test framework builds a new fixture object for each test, so the rules are read afresh and
// no test sees another's state.
class Library : public ::testing::Test {
protected:
    const zerkalon::Rules rules = zerkalon::Rules::FromFile(kDataDir + "/default.zkp");
};

TEST_F(Library, FindsTheWordsOfOneTextAndOfSeveralAsOne) {
    // "мыла" drops out because л is a letter the rules do not map; the other two words come back
    // converted and in alphabetical order.
    EXPECT_EQ(zerkalon::FindWords("Мама мыла раму", rules), (std::vector<std::string>{"MaMa", "paMy"}));
    // Joined by a line break: "ма" + "ма" stay two words.
    EXPECT_EQ(zerkalon::FindWords(std::vector<std::string_view>{"Мам", "ама"}, rules),
              (std::vector<std::string>{"aMa", "MaM"}));
    // An empty text is a valid input with an empty result, whereas empty rules throw (see
    // ErrorsCarryTheProgramsMessages).
    EXPECT_TRUE(zerkalon::FindWords("", rules).empty());

    zerkalon::Options o;
    // The options show together in one result: "кот" has 3 letters and falls to the minimum of 4,
    // "мама" becomes "MaMa" and matches the dictionary's "MAMA" regardless of case, and "раму" is
    // capitalised first and so converts to "PaMy", not "paMy".
    o.uniqOnly = true;
    o.upperCase = true;
    o.minLength = 4;
    const auto dictionary = zerkalon::Dictionary::FromWords({"MAMA"});
    EXPECT_EQ(zerkalon::FindWords("мама кот раму", rules, dictionary, o), (std::vector<std::string>{"PaMy"}));

    // The Windows-1251 entry: the same words, in Windows-1251.
    zerkalon::Options cp1251;
    // The bytes EC E0 EC E0 are "мама" in Windows-1251. The converted word is plain ASCII, so the
    // expected value reads the same in either encoding.
    cp1251.encoding = zerkalon::TextEncoding::Windows1251;
    EXPECT_EQ(zerkalon::FindWords("\xEC\xE0\xEC\xE0", rules, {}, cp1251), (std::vector<std::string>{"MaMa"}));
}

TEST_F(Library, PartsMergedGiveTheWholeTextsWords) {
    const std::string text = GeneratedText(3000);
    // The cut falls on a line break past the middle, and that break is left out of both halves. A
    // cut inside a word would give two fragments that the whole text does not contain.
    const std::size_t cut = text.find('\n', text.size() / 2);
    const std::string first = text.substr(0, cut), second = text.substr(cut + 1);
    zerkalon::Options o;
    o.lowerCase = true;
    const auto whole = zerkalon::FindWords(text, rules, {}, o);
    // Two empty lists would compare equal and prove nothing, so the test stops here if the text
    // gave no words.
    ASSERT_FALSE(whole.empty());
    // Parts made without lower-casing are lowered by the merge; not the other way round.
    EXPECT_EQ(zerkalon::Merge({zerkalon::Partial({first}), zerkalon::Partial({second})}, rules, {}, o), whole);
    EXPECT_THROW(zerkalon::Merge({zerkalon::Partial({first}, o)}, rules), zerkalon::TextError);
    // A string that no Partial call produced is refused, not taken as a part without words.
    EXPECT_THROW(zerkalon::Merge({"no part"}, rules), zerkalon::TextError);
}

TEST_F(Library, MirrorRestoreAndDetectKeepEverythingElse) {
    const std::string text = "Мама 🙂 пришла,\r\nHет пaпa";
    // Only "Мама" changes. "пришла" has letters without a look-alike, and "Hет", which already
    // holds a Latin letter, is left as it is.
    EXPECT_EQ(zerkalon::Mirror(text, rules), "MaMa 🙂 пришла,\r\nHет пaпa");
    EXPECT_EQ(zerkalon::Restore(text, rules), "Мама 🙂 пришла,\r\nНет папа");
    // Lines and columns count from 1, and columns count characters: "Hет " is 4 characters but 6
    // bytes in UTF-8, so the second word stands at column 5, not 7. "Мама" is wholly Cyrillic and
    // is not reported.
    EXPECT_EQ(zerkalon::Detect(text, rules),
              (std::vector<zerkalon::Detection>{{2, 1, "Hет", "Нет"}, {2, 5, "пaпa", "папа"}}));
    // A word of Latin letters only is restored, in Russian text, when the
    // dictionary holds it (the lexicons are left out to show just that).
    zerkalon::Options noLexicon;
    noLexicon.lexicon = "none";
    const auto mama = zerkalon::Dictionary::FromWords({"MAMA"});
    EXPECT_EQ(zerkalon::Restore("MaMa пришла", rules, {}, noLexicon), "MaMa пришла");
    EXPECT_EQ(zerkalon::Restore("MaMa пришла", rules, mama, noLexicon), "мама пришла");
    // The same word and dictionary as before, but with no Russian word beside it the text does not
    // count as Russian, so the word stays Latin.
    EXPECT_EQ(zerkalon::Restore("MaMa", rules, mama, noLexicon), "MaMa");
    zerkalon::Options missing;
    // A lexicon named by path must be readable; a missing one raises FileError and does not
    // quietly turn the lexicon off.
    missing.lexicon = "/nonexistent/ru_RU";
    EXPECT_THROW(zerkalon::Restore("Hет", rules, {}, missing), zerkalon::FileError);
    zerkalon::Options known;
    // With knownOnly the dictionary decides what may be converted: "раму" could become "paMy", but
    // it is not in the dictionary and stays.
    known.knownOnly = true;
    EXPECT_EQ(zerkalon::Mirror("мама раму", rules, zerkalon::Dictionary::FromWords({"MAMA"}), known), "MaMa раму");
}

TEST_F(Library, ErrorsCarryTheProgramsMessages) {
    const auto looping = zerkalon::Rules::FromText("е=e\nс=c\nт=xт\n");
    try {
        zerkalon::FindWords("тест", looping);
        // Without this a call that throws nothing would skip the handler and the test would pass.
        FAIL() << "no error";
    } catch (const zerkalon::RuleError& e) {
        EXPECT_EQ(e.Line(), 3);
        EXPECT_EQ(e.Key(), "т");
        EXPECT_NE(std::string(e.what()).find("Правило в строке 3: \"т=xт\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(zerkalon::Mirror("тест", looping), zerkalon::RuleError);
    try {
        zerkalon::Rules::FromFile("/nonexistent/x.zkp");
        FAIL() << "no error";
    } catch (const zerkalon::FileError& e) {
        EXPECT_STREQ(e.what(), "cannot read '/nonexistent/x.zkp': No such file or directory");
    }
    // The byte FF cannot occur in UTF-8, so the rules text is refused as a whole.
    EXPECT_THROW(zerkalon::Rules::FromText("а=\xFF\n"), zerkalon::TextError);
    // The dictionary file holds one word a line, so a word with a line break inside would turn
    // into two.
    EXPECT_THROW(zerkalon::Dictionary::FromWords({"a\nb"}), zerkalon::TextError);
    zerkalon::Options shortWords;
    shortWords.minLength = 2;
    EXPECT_THROW(zerkalon::FindWords("мама", rules, {}, shortWords), zerkalon::OptionError);
    try {
        // The message equals the one the progress window's start check gives for zero rule lines.
        zerkalon::FindWords("мама", zerkalon::Rules::FromText(""));
        FAIL() << "no error";
    } catch (const zerkalon::TextError& e) {
        EXPECT_STREQ(e.what(), "Правила не загружены!");
    }
}

TEST_F(Library, ALineFilterGivesTheWholeTextsResultsLineByLine) {
    const std::string text = GeneratedText(2000);
    // The two filters are separate objects because each carries its own position in the text from
    // one Feed to the next.
    zerkalon::LineFilter restore(zerkalon::LookAlikeCommand::Restore, rules);
    zerkalon::LineFilter detect(zerkalon::LookAlikeCommand::Detect, rules);
    std::string restored;
    std::vector<zerkalon::Detection> found;
    for (std::size_t at = 0; at < text.size();) {
        // One past the next line break, or the text's end when none is left: with 10 bytes and no
        // further '\n', min(npos, 9) + 1 is 10. The end lies beyond at, so the loop moves on. A
        // lone \r does not cut, and stays inside its piece.
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        restored += restore.Feed(text.substr(at, end - at));
        // The pieces carry no line numbers, so these match the whole text's only if the filter
        // keeps counting across calls.
        for (auto& d : detect.FeedDetect(text.substr(at, end - at))) found.push_back(d);
        at = end;
    }
    EXPECT_EQ(restored, zerkalon::Restore(text, rules));
    EXPECT_EQ(found, zerkalon::Detect(text, rules));
    // Makes sure the text really came in many pieces, since one long line would make the
    // comparisons above trivial.
    EXPECT_GT(detect.Lines(), 100);
    zerkalon::Options utf16;
    utf16.encoding = zerkalon::TextEncoding::Utf16Le;
    EXPECT_THROW(zerkalon::LineFilter(zerkalon::LookAlikeCommand::Restore, rules, {}, utf16), zerkalon::OptionError);
}

TEST_F(Library, TellsEncodingsAsTheProgramDoes) {
    // Pure ASCII reads the same in both encodings and is reported as Windows-1251.
    EXPECT_EQ(zerkalon::DetectEncoding("plain"), zerkalon::TextEncoding::Windows1251);
    EXPECT_EQ(zerkalon::DetectEncoding("мама"), zerkalon::TextEncoding::Utf8);
    // FF FE is the little-endian byte order mark. The length is given because the text contains a
    // zero byte, at which a plain literal would be cut.
    EXPECT_EQ(zerkalon::DetectEncoding(std::string_view("\xFF\xFEx\0", 4)), zerkalon::TextEncoding::Utf16Le);
    EXPECT_EQ(zerkalon::EncodingName(zerkalon::TextEncoding::Koi8R), "KOI8-R");
    EXPECT_EQ(zerkalon::EncodingNamed("cp1251"), zerkalon::TextEncoding::Windows1251);
    EXPECT_FALSE(zerkalon::EncodingNamed("latin-9").has_value());
}

// The library gives what zerkalon-cli gives: words, mirror, restore and
// detect, on a generated text and on real Russian prose, in UTF-8 and in
// Windows-1251.
TEST_F(Library, GivesWhatTheProgramGives) {
    const std::string sample = ReadFile(ZERKALON_SAMPLE);  // Windows-1251
    const auto dictionary = zerkalon::Dictionary::FromWords({"мама", "Вера", "сон"});
    // The same three words as in the dictionary object above, as a file for the program. The two
    // must be changed together, or the comparisons would fail for no fault of the library.
    const std::string dictPath = Scratch("dict.zkw", "мама\nВера\nсон\n");
    const std::string rulesPath = kDataDir + "/default.zkp";
    struct Case {
        std::string name, bytes;
        zerkalon::TextEncoding encoding;
    };
    const std::string generated = GeneratedText(20000);
    // The prose with look-alikes in it: every other line with Latin a, o, e
    // for the Cyrillic ones, the words mirrored whole after it.
    zerkalon::Options cp1251;
    cp1251.encoding = zerkalon::TextEncoding::Windows1251;
    std::string prose;
    std::istringstream lines(sample);
    for (std::string line; std::getline(lines, line);) {
        std::string mixed = line;
        // Works byte by byte because Windows-1251 has one byte a letter: E0 is а, EE is о, E5 is
        // е. The same loop on UTF-8 would damage letters.
        for (char& c : mixed) c = c == '\xE0' ? 'a' : c == '\xEE' ? 'o' : c == '\xE5' ? 'e' : c;
        prose += line + "\n" + mixed + "\n" + zerkalon::Mirror(line, rules, {}, cp1251) + "\n";
    }
    for (const Case& c : {Case{"generated.txt", generated, zerkalon::TextEncoding::Utf8},
                          Case{"prose.txt", prose, zerkalon::TextEncoding::Windows1251}}) {
        SCOPED_TRACE(c.name);
        const std::string path = Scratch(c.name, c.bytes);
        // Starts with a blank so that further options can be put directly in front of it.
        const std::string files = " --rules " + rulesPath + " --dict " + dictPath + " " + path;
        zerkalon::Options o;
        o.encoding = c.encoding;
        const auto words = zerkalon::FindWords(c.bytes, rules, dictionary, o);
        // Equal but nearly empty results would show little, so a minimum is asked for; this also
        // catches a sample that could not be read.
        EXPECT_GT(words.size(), 10u);
        // (Compared as truth values: a difference would print whole texts.)
        EXPECT_TRUE(Lines(words) == Cli(files));
        zerkalon::Options run = o;
        run.uniqOnly = run.upperCase = true;
        EXPECT_TRUE(Lines(zerkalon::FindWords(c.bytes, rules, dictionary, run)) ==
                    Cli("--uniq-only --upper-case" + files));
        const std::string mirrored = zerkalon::Mirror(c.bytes, rules, dictionary, o);
        // Library and program would also agree if neither changed anything, so the text must
        // differ from its source.
        EXPECT_TRUE(mirrored != c.bytes);
        EXPECT_TRUE(mirrored == Cli("--mirror" + files));
        const std::string restored = zerkalon::Restore(c.bytes, rules, dictionary, o);
        EXPECT_TRUE(restored != c.bytes);
        EXPECT_TRUE(restored == Cli("--restore" + files));
        const auto found = zerkalon::Detect(c.bytes, rules, dictionary, o);
        EXPECT_GT(found.size(), 10u);
        EXPECT_TRUE(Listing(found) == Cli("--detect" + files));

        // The file read as the program reads it: the same bytes, in the
        // encoding the program tells.
        const zerkalon::TextFile file = zerkalon::ReadTextFile(path);
        EXPECT_TRUE(file.bytes == c.bytes);
        EXPECT_EQ(file.encoding, c.encoding);
        EXPECT_TRUE(zerkalon::ReadFileRange(path, 100, 5000) == c.bytes.substr(100, 5000));
        // A range that reaches past the end gives what is there, here the last 3 bytes of the 100
        // asked for; one that starts past the end, as in the next check, gives an empty string and
        // no error.
        EXPECT_TRUE(zerkalon::ReadFileRange(path, c.bytes.size() - 3, 100) == c.bytes.substr(c.bytes.size() - 3));
        EXPECT_TRUE(zerkalon::ReadFileRange(path, c.bytes.size() + 10, 100).empty());
        // The same file twice, with no encoding passed: the function has to tell it itself and
        // report it with the words.
        const zerkalon::FoundWords inFiles = zerkalon::FindWordsInFiles({path, path}, rules, dictionary);
        EXPECT_EQ(inFiles.encoding, c.encoding);
        EXPECT_TRUE(Lines(inFiles.words) == Cli(files + " " + path));
        // Restored into the caller's memory: the same text, where restore
        // takes one in place.
        if (c.encoding == zerkalon::TextEncoding::Windows1251) {
            // The output buffer starts as large as the source. The call returns how many bytes it
            // wrote, and the string is cut to that length before it is compared.
            std::string into = c.bytes;
            into.resize(zerkalon::RestoreWindows1251Into(c.bytes, into.data(), rules, dictionary, o));
            EXPECT_TRUE(into == restored);
        } else {
            std::string into = c.bytes;
            EXPECT_THROW(zerkalon::RestoreWindows1251Into(c.bytes, into.data(), rules, dictionary, o),
                         zerkalon::TextError);
        }
    }
    const std::string missing = ::testing::TempDir() + "zerkalon_lib_missing.txt";
    EXPECT_THROW(zerkalon::ReadTextFile(missing), zerkalon::FileError);
    EXPECT_THROW(zerkalon::FindWordsInFiles({missing}, rules), zerkalon::FileError);
    EXPECT_THROW(zerkalon::ReadFileRange(missing, 0, 10), zerkalon::FileError);
}

}  // namespace
