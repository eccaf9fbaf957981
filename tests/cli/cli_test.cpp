#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cp1251.h"
#include "text_encodings.h"

using test::W;
namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out, err;
};

class Cli : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zerkalon-cli-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Runs the program with the arguments (shell words), `stdinFile` as input.
    Result Run(const std::string& args, const std::string& stdinFile = "/dev/null") const {
        const std::string out = Path("stdout"), err = Path("stderr");
        const std::string cmd =
            std::string("'") + ZERKALON_CLI + "' " + args + " <'" + stdinFile + "' >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(cmd.c_str());
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read("stdout"), Read("stderr")};
        fs::remove(out);
        fs::remove(err);
        return r;
    }
    // A rules file of the common look-alikes.
    std::string Rules() const { return Put("rules.zkp", W("а=a\r\nо=o\r\nк=k\r\nт=t\r\nр=p\r\nс=c\r\nе=e\r\n")); }
};

TEST_F(Cli, RunsWithTheDefaultFilesBesideIt) {
    const std::string sample = (fs::path(ZERKALON_CLI).parent_path() / "sample.txt").string();
    const Result r = Run("'" + sample + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nkoT\n"), std::string::npos) << r.out;  // кот, with the shipped rules
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    EXPECT_EQ(r.err, "");  // not a terminal: no progress bar
}

TEST_F(Cli, PrintsTheConvertedWordsSortedOnePerLine) {
    const std::string text = Put("t.txt", W("Кот, ток; СОК - кот рот-сок. торт"));
    struct Case {
        std::string args;
        std::string out;
    };
    const Case cases[] = {
        // Кот and СОК come first and keep their capitals, which have no rules.
        {"", "pot\ntok\ntopt\n"},
        {"--lower-case", "cok\nkot\npot\ntok\ntopt\n"},
        {"--min-length 4", "topt\n"},
        {"--min-length=4 --upper-case --lat-also", ""},  // capitals have no rules
        {"--crlf --lower-case", "cok\r\nkot\r\npot\r\ntok\r\ntopt\r\n"},
    };
    for (const Case& c : cases) {
        const Result r = Run("--rules '" + Rules() + "' " + c.args + " '" + text + "'");
        EXPECT_EQ(r.status, 0) << c.args << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    // Standard input, and --output with CR LF line ends.
    Result r = Run("--rules '" + Rules() + "' -", text);
    EXPECT_EQ(r.out, "pot\ntok\ntopt\n");
    r = Run("--rules '" + Rules() + "' --output '" + Path("out.txt") + "' '" + text + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Read("out.txt"), "pot\r\ntok\r\ntopt\r\n");
}

TEST_F(Cli, UsageErrorsExitWithTwo) {
    const std::string text = Put("t.txt", W("кот"));
    const char* cases[] = {
        "",        "--bogus t", "--min-length 2 t", "--min-length 101 t", "--min-length 5x t", "--encoding latin1 t",
        "--rules", "a b",       "--add=yes t",
    };
    for (const char* args : cases) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("zerkalon-cli: "), std::string::npos) << args;
        EXPECT_EQ(r.out, "") << args;
    }
    EXPECT_EQ(Run("--help").status, 0);
    const Result v = Run("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("zerkalon-cli ", 0), 0u);
}

TEST_F(Cli, FilesThatCannotBeReadOrWrittenAreNamedWithTheReason) {
    const std::string text = Put("t.txt", W("кот"));
    const std::string rules = Rules();
    struct Case {
        std::string args;
        std::string named;
    };
    const Case cases[] = {
        {"--rules '" + rules + "' '" + Path("missing.txt") + "'", Path("missing.txt")},
        {"--rules '" + Path("none.zkp") + "' '" + text + "'", Path("none.zkp")},
        {"--rules '" + rules + "' --uniq-only --dict '" + Path("none.zkw") + "' '" + text + "'", Path("none.zkw")},
        {"--rules '" + rules + "' --output '" + Path("no/such/dir/out.txt") + "' '" + text + "'",
         Path("no/such/dir/out.txt")},
        {"--rules '" + rules + "' '" + dir.string() + "'", dir.string()},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find("'" + c.named + "'"), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.find("No such file") != std::string::npos || r.err.find("directory") != std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Cli, RefusedStartsAndTheRunErrorPath) {
    const std::string text = Put("t.txt", W("кот"));
    struct Case {
        std::string rules;
        std::string text;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"", "", 2, "Правила не загружены!"},
        {W("к=k\r\n"), "", 2, "Сначала загрузи текст для анализа!"},
        {"\r\n", W("кот"), 1, "Фигня случилась, батенька! По всей видимости не загружены правила, проверь."},
        {W("к=kк\r\nо=o\r\nт=t\r\n"), W("кот"), 1, "Правило \"к=kк\" зацикливается"},
    };
    for (const Case& c : cases) {
        Put("out.txt", "old\r\n");
        const Result r = Run("--rules '" + Put("r.zkp", c.rules) + "' --output '" + Path("out.txt") + "' '" +
                             Put("t.txt", c.text) + "'");
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;  // messages are UTF-8
        EXPECT_EQ(Read("out.txt"), "old\r\n");                         // nothing written
    }
}

TEST_F(Cli, AddMergesIntoTheDictionaryAsTheAddCommandAndSaveDo) {
    const std::string text = Put("t.txt", W("торт кот ток"));
    // Unsorted, with a repeat in other case, an empty line and no final line break.
    Put("d.zkw", "b\r\nKOT\r\n\r\na\nB");
    const std::string base = "--rules '" + Rules() + "' --dict '" + Path("d.zkw") + "' ";
    Result r = Run(base + "--add '" + text + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "kot\ntok\ntopt\n");
    EXPECT_EQ(Read("d.zkw"), "a\r\nb\r\nKOT\r\ntok\r\ntopt\r\n");  // the dictionary's own KOT stays

    // With --uniq-only the words already there are not found again.
    r = Run(base + "--uniq-only --add '" + Put("t2.txt", W("кот сено торс")) + "'");
    EXPECT_EQ(r.out, "topc\n");
    EXPECT_EQ(Read("d.zkw"), "a\r\nb\r\nKOT\r\ntok\r\ntopc\r\ntopt\r\n");

    // A dictionary that does not exist yet is created.
    r = Run("--rules '" + Rules() + "' --dict '" + Path("new.zkw") + "' --add '" + text + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Read("new.zkw"), "kot\r\ntok\r\ntopt\r\n");
}

TEST_F(Cli, Utf8TextsKeepForeignCharactersInsideTheirWords) {
    const std::string rules = Put("r.zkp", "\xD0\xBA=k\r\n\xD0\xBE=o\r\n\xD1\x82=t\r\n");  // к о т in UTF-8
    // A byte-order mark; ѣ and Ω are not in Windows-1251, \xFF is no UTF-8;
    // the typographic quotes are in it but are no delimiters.
    const std::string text = Put("u.txt",
                                 "\xEF\xBB\xBF"
                                 "кот ток кѣот ко\xFF"
                                 "т Ωтокот «тот»");
    const Result r = Run("--encoding utf-8 --rules '" + rules + "' '" + text + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "kot\ntok\n");

    // A dictionary that would lose a character is refused and left alone.
    const std::string dict = Put("d.zkw", "\xD1\xA3\r\n");
    const Result add = Run("--encoding utf-8 --rules '" + rules + "' --dict '" + dict + "' --add '" + text + "'");
    EXPECT_EQ(add.status, 2);
    EXPECT_NE(add.err.find(dict), std::string::npos);
    EXPECT_EQ(Read("d.zkw"), "\xD1\xA3\r\n");
}

TEST_F(Cli, OutputsThatAreNoRegularFileAreWrittenThroughNeverReplaced) {
    const std::string text = Put("t.txt", W("кот"));
    const std::string fifo = Path("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader on the FIFO, as a pipeline has one.
    const std::string cmd = "cat '" + fifo + "' > '" + Path("got") + "' & '" + ZERKALON_CLI + "' --rules '" + Rules() +
                            "' --output '" + fifo + "' '" + text + "'; status=$?; wait; exit $status";
    const int raw = std::system(("bash -c \"" + cmd + "\"").c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(Read("got"), "kot\r\n");
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // /dev/stdout is the open standard output (here a file the caller reads).
    const Result r = Run("--rules '" + Rules() + "' --output /dev/stdout '" + text + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "kot\r\n");
}

// Exit status 2 promises that nothing was written, and the message names the
// file and the real reason.
TEST_F(Cli, RefusedInputsAndOutputsWriteNothing) {
    const std::string text = Put("t.txt", W("кот ток"));
    const std::string rules = Rules();
    const std::string readOnlyDict = Put("ro.zkw", "a\r\n");
    ::chmod(readOnlyDict.c_str(), 0444);
    fs::create_directory(Path("folder"));
    struct Case {
        std::string args;
        std::string named;
        std::string reason;
    };
    const Case cases[] = {
        // The read-only dictionary is refused before --output is written.
        {"--dict '" + readOnlyDict + "' --add", readOnlyDict, "Permission denied"},
        {"--dict '" + Put("nul.zkw", std::string("a\r\n\0b\r\nc\r\n", 9)) + "' --add", Path("nul.zkw"), "NUL"},
        // UTF-16 that decodes, but holds U+0000.
        {"--dict '" +
             Put("u16.zkw", std::string("\xFF\xFE"
                                        "a\0\0\0b\0\r\0\n\0",
                                        12)) +
             "' --add",
         Path("u16.zkw"), "NUL"},
        {"--rules '" + Put("nul.zkp", std::string("\xEA=k\0\r\n", 6)) + "'", Path("nul.zkp"), "NUL"},
        {"--dict '" + Path("folder") + "' --add", Path("folder"), "Is a directory"},
    };
    for (const Case& c : cases) {
        fs::remove(Path("o.txt"));
        const std::string name = c.named.substr(dir.string().size() + 1);
        const std::string before = fs::is_regular_file(c.named) ? Read(name) : "";
        const Result r = Run("--rules '" + rules + "' " + c.args + " --output '" + Path("o.txt") + "' '" + text + "'");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find("'" + c.named + "'"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(Path("o.txt"))) << c.args;
        if (fs::is_regular_file(c.named)) EXPECT_EQ(Read(name), before) << c.args;
    }
    // An output that is a folder or read-only names that, not "Invalid argument".
    const std::string readOnlyOut = Put("ro.txt", "old");
    ::chmod(readOnlyOut.c_str(), 0444);
    for (const auto& [out, reason] :
         {std::pair{Path("folder"), "Is a directory"}, std::pair{readOnlyOut, "Permission denied"}}) {
        const Result r = Run("--rules '" + rules + "' --output '" + out + "' '" + text + "'");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    }
    EXPECT_EQ(Read("ro.txt"), "old");
}

TEST_F(Cli, AddIntoStandardInputTheTextOrTheRulesIsAUsageError) {
    const std::string text = Put("t.txt", W("кот"));
    const std::string rules = Rules();
    ASSERT_EQ(::link(text.c_str(), Path("same.txt").c_str()), 0);
    const std::string cases[] = {
        "--dict - --add '" + text + "'",
        "--dict '" + text + "' --add '" + text + "'",
        "--dict '" + Path("same.txt") + "' --add '" + text + "'",  // another name of the same file
        "--dict '" + rules + "' --add '" + text + "'",
    };
    for (const std::string& args : cases) {
        const Result r = Run("--rules '" + rules + "' " + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("--add"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists("-"));
    EXPECT_FALSE(fs::exists(Path("-")));
    EXPECT_EQ(Read("t.txt"), W("кот"));
}

// A few lines of prose with words of look-alike letters only.
const std::string kProse =
    "Утром Вера вышла к реке. Над рекой стоял туман, а на траве блестела роса.\r\n"
    "У самой воды сидел старый рыбак Тарас и смотрел на поплавок. Рядом на\r\n"
    "камне грелся кот, а в кустах у берега кричала ворона. Ток, сок, торт.\r\n";

TEST_F(Cli, TheSameWordsComeOutOfATextInEveryEncodingWrittenInThatEncoding) {
    // The rules map е to ё, which all five encodings have, so the words are
    // not plain ASCII.
    const std::string rules = Put("r.zkp", W("а=a\r\nо=o\r\nк=k\r\nт=t\r\nр=p\r\nс=c\r\nе=ё\r\n"));
    const Result baseline = Run("--rules '" + rules + "' '" + Put("t.txt", W(kProse)) + "'");
    ASSERT_EQ(baseline.status, 0) << baseline.err;
    EXPECT_EQ(baseline.out, W("cok\nkot\npoca\npёkё\ntopt\n"));  // Ток: no rule for capitals
    for (zerkalon::Encoding e : zerkalon::kAllEncodings) {
        const std::string name(zerkalon::EncodingName(e));
        const std::string text = Put("t.txt", zerkalon::EncodeFromUtf8(kProse, e).bytes);
        const Result r = Run("--rules '" + rules + "' '" + text + "'");
        EXPECT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(r.out, zerkalon::FromWorkingText(baseline.out, e).bytes) << name;
        // Standard input is detected the same way.
        EXPECT_EQ(Run("--rules '" + rules + "' -", text).out, r.out) << name;
    }
}

TEST_F(Cli, RulesAndDictionaryFilesAreReadInTheirOwnEncodingAndWrittenBackInIt) {
    const std::string text = Put("t.txt", W("торт кот ток"));
    // UTF-8 rules: once read as Windows-1251 they gave wrong words.
    const std::string rules = Put("r.zkp", "к=k\r\nо=ё\r\nт=t\r\nр=p\r\n");
    // A KOI8-R dictionary long enough to tell, holding words of its own.
    const std::string dictText = "коврик\r\nмолоко\r\nподорожник\r\nсамовар\r\nтоп\r\n";
    Put("d.zkw", zerkalon::EncodeFromUtf8(dictText, zerkalon::Encoding::Koi8R).bytes);
    Result r = Run("--rules '" + rules + "' --dict '" + Path("d.zkw") + "' --add '" + text + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, W("kёt\ntёk\ntёpt\n"));  // in the text's Windows-1251
    EXPECT_EQ(Read("d.zkw"),
              zerkalon::EncodeFromUtf8("kёt\r\ntёk\r\ntёpt\r\n" + dictText, zerkalon::Encoding::Koi8R).bytes);

    // A new dictionary is Windows-1251 whatever the text is in.
    r = Run("--rules '" + rules + "' --dict '" + Path("new.zkw") + "' --add '" + Put("u.txt", "кот тоот ё\r\n") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "kёt\ntёёt\n");
    EXPECT_EQ(Read("new.zkw"), W("kёt\r\ntёёt\r\n"));
}

TEST_F(Cli, ANamedEncodingIsTakenAsItIs) {
    const std::string rules = Rules();
    // Three letters of KOI8-R: too short to tell, so detection reads them as
    // Windows-1251 and finds nothing; named, they are the word.
    const std::string text = Put("k.txt", zerkalon::EncodeFromUtf8("кот", zerkalon::Encoding::Koi8R).bytes);
    EXPECT_EQ(Run("--rules '" + rules + "' '" + text + "'").out, "");
    const Result named = Run("--encoding koi8-r --rules '" + rules + "' '" + text + "'");
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, "kot\n");
    // --encoding auto is the default; an unknown name is a usage error.
    EXPECT_EQ(Run("--encoding auto --rules '" + rules + "' '" + text + "'").out, "");
    EXPECT_EQ(Run("--encoding latin1 --rules '" + rules + "' '" + text + "'").status, 2);
}

}  // namespace
