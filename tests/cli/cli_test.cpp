#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli/text_pieces.h"
#include "storage/text_encodings.h"
#include "tests/support/cp1251.h"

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
    // `shellPrefix` runs before it in the same shell (limits, say).
    Result Run(const std::string& args, const std::string& stdinFile = "/dev/null",
               const std::string& shellPrefix = "") const {
        const std::string out = Path("stdout"), err = Path("stderr");
        const std::string cmd = shellPrefix + std::string("'") + ZERKALON_CLI + "' " + args + " <'" + stdinFile +
                                "' >'" + out + "' 2>'" + err + "'";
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
        // A broken rule is named with its line under the message.
        {W("к=k\r\n=x\r\nт=t\r\n"), W("кот"), 1, "проверь.\nПравило в строке 2: \"=x\""},
        {W("о=o\r\nт=tк\r\nк=kт\r\n"), W("кот"), 1, "правила.\nПравило в строке 3: \"к=kт\""},
        // A word over the bound by itself is no rule's fault.
        {W("о=o\r\n"), std::string(std::size_t{1} << 20 | 1, W("о")[0]), 1,
         "Слово текста длиннее 1048576 символов. Раздели его или убери из текста."},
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

TEST_F(Cli, ADictionaryThatCannotBeWrittenAfterTheWordsWereOutHasItsOwnExitStatus) {
    // A dictionary of 1 000 words, and a limit on the size of a written file
    // (the shell's ulimit -f, in 512-byte blocks) that it passes: the disk is
    // full for it, not for the few words printed.
    std::string words;
    for (int k = 0; k < 1000; ++k) {
        words += 'w';
        words += std::to_string(100000 + k);
        words += "\r\n";
    }
    const std::string dict = Put("d.zkw", words);
    const std::string text = Put("t.txt", W("кот ток\r\n"));
    const std::string full = "trap '' XFSZ; ulimit -f 4; ";
    Result r = Run("--rules '" + Rules() + "' --dict '" + dict + "' --add '" + text + "'", "/dev/null", full);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "kot\ntok\n");
    EXPECT_NE(r.err.find("the words were printed, the dictionary is unchanged"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nothing was written"), std::string::npos) << r.err;
    EXPECT_EQ(Read("d.zkw"), words);
    // With --output the message names where the words went.
    r = Run("--rules '" + Rules() + "' --dict '" + dict + "' --add --output '" + Path("o.txt") + "' '" + text + "'",
            "/dev/null", full);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("the words were written to '" + Path("o.txt") + "', the dictionary is unchanged"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Read("o.txt"), "kot\r\ntok\r\n");
    EXPECT_EQ(Read("d.zkw"), words);
}

TEST_F(Cli, RulesDictionariesAndPartsAreReadOnlyUpToTheirStatedLimit) {
    const std::string text = Put("t.txt", W("кот ток\r\n"));
    // A device that never ends: once read until memory ran out.
    Result r = Run("--rules /dev/zero '" + text + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read '/dev/zero': it is larger than a rules file may be (64 MiB)"), std::string::npos)
        << r.err;
    r = Run("--merge --rules '" + Rules() + "' /dev/zero");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not a part file"), std::string::npos) << r.err;
    // A dictionary past what a text area holds is refused by its size.
    const std::string big = Path("big.zkw");
    ASSERT_EQ(::truncate(Put("big.zkw", "").c_str(), (off_t{1} << 30) + 5), 0);
    r = Run("--rules '" + Rules() + "' --dict '" + big + "' --uniq-only '" + text + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("it is larger than a dictionary may be (1 GiB)"), std::string::npos) << r.err;
    fs::remove(big);
    // A pipe (as process substitution gives) is read as before.
    r = Run("--rules /dev/stdin '" + text + "'", Rules());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "kot\ntok\n");
    ASSERT_EQ(Run("--partial --output '" + Path("p") + "' '" + text + "'").status, 0);
    r = Run("--merge --rules '" + Rules() + "' -", Path("p"));
    EXPECT_EQ(r.out, "kot\ntok\n") << r.err;
}

TEST_F(Cli, AFileAnInterruptedSaveLeftABackupOfIsNotWrittenUntilTheUserChooses) {
    const std::string text = Put("t.txt", W("торт кот ток"));
    const std::string rules = Rules(), dict = Path("d.zkw"), out = Path("out.txt");
    const std::string args =
        "--rules '" + rules + "' --dict '" + dict + "' --add --output '" + out + "' '" + text + "'";
    Put("d.zkw", "b\r\n");
    const Result clean = Run(args);
    ASSERT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.err, "");
    const std::string words = Read("out.txt"), added = Read("d.zkw");

    // A backup beside a file only read is warned of once; one beside a file
    // to be written refuses the run before anything is written.
    Put("d.zkw", "b\r\n");
    Put("out.txt", "old output\r\n");
    const std::string ruleBackup = Put(".rules.zkp.zerkalon-old-x1y2z3", "old rules\r\n");
    const std::string dictBackup = Put(".d.zkw.zerkalon-old-AbC123", "old words\r\n");
    Put(".d.zkw.zerkalon-old-AbC12", "not a backup: its suffix is short\r\n");
    Result r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Read("out.txt"), "old output\r\n");
    EXPECT_EQ(Read("d.zkw"), "b\r\n");
    EXPECT_EQ(r.err.find("warning: an interrupted save of '" + rules + "' left its earlier content in '" + ruleBackup +
                         "'\n"),
              r.err.rfind("warning: an interrupted save of '" + rules))
        << r.err;
    EXPECT_NE(r.err.find("cannot write '" + dict + "': an interrupted save left its earlier content in '" + dictBackup +
                         "'; run zerkalon-cli --recover"),
              std::string::npos)
        << r.err;
    // --discard-backup keeps the file as it is; then the run goes ahead.
    r = Run("--discard-backup '" + dict + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "removed '" + dictBackup + "'\n");
    EXPECT_FALSE(fs::exists(dictBackup));
    EXPECT_TRUE(fs::exists(Path(".d.zkw.zerkalon-old-AbC12")));
    r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("out.txt"), words);
    EXPECT_EQ(Read("d.zkw"), added);
    // --recover puts the backup's content back, through a hard link too.
    fs::create_hard_link(dict, Path("link.zkw"));
    Put(".d.zkw.zerkalon-old-Zz9Zz9", "old words\r\n");
    r = Run("--recover '" + dict + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("d.zkw"), "old words\r\n");
    EXPECT_EQ(Read("link.zkw"), "old words\r\n");
    EXPECT_FALSE(fs::exists(Path(".d.zkw.zerkalon-old-Zz9Zz9")));
    // Nothing to recover or discard, or both asked: exit status 2.
    EXPECT_EQ(Run("--recover '" + dict + "'").status, 2);
    EXPECT_EQ(Run("--discard-backup '" + dict + "'").status, 2);
    EXPECT_EQ(Run("--recover '" + dict + "' --discard-backup '" + dict + "'").status, 2);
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

// A prose-like Windows-1251 text of about `bytes` bytes: words of look-alike
// letters and others, in several cases, between every kind of delimiter and
// line end, with repeats near and far.
std::string ProseText(std::size_t bytes, unsigned seed) {
    std::mt19937 rng(seed);
    const std::string letters = W("аокетрсмнхувбдлж");
    const std::vector<std::string> gaps = {" ", " ", ", ", ". ", "\r\n", "\n", "\r", " - ", "(", ") ", "\t", "!"};
    std::vector<std::string> vocabulary(30000);
    for (std::string& w : vocabulary) {
        for (unsigned k = 0, n = 2 + rng() % 7; k < n; ++k) w += letters[rng() % letters.size()];
    }
    std::string t;
    while (t.size() < bytes) {
        // Common words often, the rest now and then.
        std::string w = vocabulary[rng() % 4 ? rng() % 300 : rng() % vocabulary.size()];
        if (rng() % 5 == 0) w[0] = static_cast<char>(w[0] - 0x20);  // capital
        t += w;
        t += gaps[rng() % gaps.size()];
    }
    return t;
}

TEST_F(Cli, SeveralTextsAndMergedShardPartsPrintWhatTheWholeTextDoes) {
    // Large enough for several chunks on several threads.
    const std::string whole = ProseText(std::size_t{5} << 20, 5);
    // Four shards cut right after line ends, so the line breaks joining them
    // only add empty lines (which no run keeps).
    std::vector<std::string> shards;
    std::size_t from = 0;
    for (std::size_t cut : {whole.size() / 7, whole.size() / 2, whole.size() * 5 / 6}) {
        const std::size_t end = whole.find('\n', cut) + 1;
        shards.push_back(Put("s" + std::to_string(shards.size()), whole.substr(from, end - from)));
        from = end;
    }
    shards.push_back(Put("s3", whole.substr(from)));
    const std::string wholePath = Put("whole.txt", whole);
    std::string names;
    for (const std::string& s : shards) names += " '" + s + "'";

    const std::string dict = Put("d.zkw", W("кот\r\nТОК\r\nкок\r\n"));
    for (const std::string& opts : {std::string(), std::string("--lower-case --min-length 5"),
                                    std::string("--uniq-only --lat-also --min-length 4 --dict '" + dict + "'")}) {
        const std::string base = "--rules '" + Rules() + "' " + opts;
        const Result expected = Run(base + " '" + wholePath + "'");
        ASSERT_EQ(expected.status, 0) << expected.err;
        ASSERT_GT(expected.out.size(), 500u) << opts;

        const Result several = Run(base + names);
        EXPECT_EQ(several.status, 0) << several.err;
        EXPECT_TRUE(several.out == expected.out) << opts;

        std::string parts;
        for (std::size_t k = 0; k < shards.size(); ++k) {
            const std::string part = Path("p" + std::to_string(k));
            // The first shard through standard input, the others by name.
            const bool byStdin = k == 0;
            const std::string lower = opts.find("--lower-case") != std::string::npos && k % 2 ? "--lower-case " : "";
            const Result r = Run("--partial " + lower + "--output '" + part + "' " +
                                     (byStdin ? std::string("-") : "'" + shards[k] + "'"),
                                 byStdin ? shards[k] : "/dev/null");
            ASSERT_EQ(r.status, 0) << r.err;
            parts += " '" + part + "'";
        }
        const Result merged = Run("--merge " + base + parts);
        EXPECT_EQ(merged.status, 0) << merged.err;
        EXPECT_TRUE(merged.out == expected.out) << opts;
    }
}

TEST_F(Cli, SeveralTextsJoinByLineBreaks) {
    const std::string rules = Rules();
    // "кот" split over two texts stays two words; a NUL byte ends the joined
    // text, so the texts after it count for nothing.
    const std::string a = Put("a", W("ток ко")), b = Put("b", W("т рок")), c = Put("c", std::string("\0", 1) + "x");
    Result r = Run("--rules '" + rules + "' '" + a + "' '" + b + "'");
    EXPECT_EQ(r.out, "pok\ntok\n");
    r = Run("--rules '" + rules + "' '" + a + "' '" + c + "' '" + b + "'");
    EXPECT_EQ(r.out, "tok\n");
    // Empty texts alone are refused; the line break between two is a text.
    r = Run("--rules '" + rules + "' '" + Put("e", "") + "'");
    EXPECT_EQ(r.status, 2);
    r = Run("--rules '" + rules + "' '" + Path("e") + "' '" + Path("e") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(Cli, ANulByteThatEndsTheTextsIsWarnedAbout) {
    const std::string rules = Rules();
    const std::string nul("\0", 1);
    const std::string cut = Put("cut.txt", W("кот") + nul + W("ток")), plain = Put("plain.txt", W("рок"));
    // UTF-16: the offset counts the file's bytes, not the characters.
    const std::string wide = Put("wide.txt", std::string("\xFF\xFE\x3A\x04\x3E\x04\x42\x04\0\0\x3A\x04", 12));
    const std::string warning = "zerkalon-cli: warning: '";
    struct Case {
        std::string args, stdinFile, out, err;
    };
    const Case cases[] = {
        {"'" + cut + "'", "/dev/null", "kot\n",
         warning + cut + "' holds a NUL character at byte offset 3; the search reads it only up to there\n"},
        {"'" + cut + "' '" + plain + "' '" + Path("missing") + "'", "/dev/null", "kot\n",
         warning + cut +
             "' holds a NUL character at byte offset 3; the search reads it only up to there and none of the texts "
             "after it\n"},
        {"'" + plain + "' -", cut, "kot\npok\n",
         warning + "standard input' holds a NUL character at byte offset 3; the search reads it only up to there\n"},
        {"'" + wide + "'", "/dev/null", std::string("\xFF\xFEk\0o\0t\0\n\0", 10),
         warning + wide + "' holds a NUL character at byte offset 8; the search reads it only up to there\n"},
        {"'" + plain + "' '" + plain + "'", "/dev/null", "pok\n", ""},
        // The look-alike commands read past NUL bytes (a NUL is no delimiter,
        // so no word is covered here): nothing to warn about.
        {"--mirror '" + cut + "'", "/dev/null", Read("cut.txt"), ""},
    };
    for (const Case& c : cases) {
        const Result r = Run("--rules '" + rules + "' " + c.args, c.stdinFile);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

TEST_F(Cli, ShardFilesAreCheckedBeforeTheyAreMerged) {
    const std::string rules = Rules();
    const std::string text = Put("t.txt", W("кот ток"));
    ASSERT_EQ(Run("--partial --output '" + Path("p") + "' '" + text + "'").status, 0);
    EXPECT_EQ(Read("p"),
              "zerkalon-part 1\nlength 7\nended-at-nul 0\nbreak-adds-empty-line 0\nlower-case 0\n"
              "encoding Windows-1251\nwords 2\n" +
                  W("кот\nток\n"));
    ASSERT_EQ(Run("--partial --lower-case --output '" + Path("lower") + "' '" + text + "'").status, 0);
    const std::string good = Read("p");
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"--merge '" + Put("bad", good.substr(0, good.size() - 1)) + "'", "not a part file"},
        {"--merge '" + Put("bad2", good + "x\n") + "'", "not a part file"},
        {"--merge '" + Put("bad3", "kot\n") + "'", "not a part file"},
        {"--merge '" + Path("lower") + "'", "--lower-case"},
        {"--merge", "no part file"},
        {"--partial --merge '" + text + "'", "cannot go together"},
        {"--partial --add '" + text + "'", "--add"},
    };
    for (const Case& c : cases) {
        const Result r = Run("--rules '" + rules + "' " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const Result r = Run("--rules '" + rules + "' --merge '" + Path("p") + "' '" + Path("p") + "'");
    EXPECT_EQ(r.out, "kot\ntok\n");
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
        if (fs::is_regular_file(c.named)) {
            EXPECT_EQ(Read(name), before) << c.args;
        }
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

TEST_F(Cli, AddIntoStandardInputTheTextTheRulesOrTheOutputIsAUsageError) {
    const std::string text = Put("t.txt", W("кот"));
    const std::string rules = Rules();
    ASSERT_EQ(::link(text.c_str(), Path("same.txt").c_str()), 0);
    const std::string cases[] = {
        "--dict - --add '" + text + "'",
        "--dict '" + text + "' --add '" + text + "'",
        "--dict '" + Path("same.txt") + "' --add '" + text + "'",  // another name of the same file
        "--dict '" + rules + "' --add '" + text + "'",
        // The words written out would replace the merged dictionary, under
        // whatever name the output reaches it.
        "--dict '" + Put("d.zkw", "a\r\n") + "' --add --output '" + Path("d.zkw") + "' '" + text + "'",
        "--dict '" + Path("d.zkw") + "' --add --output '" + Path("d-link.zkw") + "' '" + text + "'",
        "--dict '" + Path("d.zkw") + "' --add --output '" + Path("d-hard.zkw") + "' '" + text + "'",
        "--dict '" + Path("d.zkw") + "' --add --output /dev/fd/3 '" + text + "' 3<'" + Path("d.zkw") + "'",
        "--dict '" + Path("sub/../d.zkw") + "' --add --output '" + Path("d.zkw") + "' '" + text + "'",
        // Standard input under another name.
        "--dict /dev/stdin --add -",
        "--dict /proc/self/fd/0 --add '" + text + "'",
    };
    fs::create_directory(Path("sub"));
    ASSERT_EQ(::symlink(Path("d.zkw").c_str(), Path("d-link.zkw").c_str()), 0);
    ASSERT_EQ(::link(Path("d.zkw").c_str(), Path("d-hard.zkw").c_str()), 0);
    for (const std::string& args : cases) {
        const Result r = Run("--rules '" + rules + "' " + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("--add"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists("-"));
    EXPECT_FALSE(fs::exists(Path("-")));
    EXPECT_EQ(Read("t.txt"), W("кот"));
    EXPECT_EQ(Read("d.zkw"), "a\r\n");
}

TEST_F(Cli, AddIntoTheDefaultDictionaryNamedAsTheOutputIsAUsageError) {
    // A portable copy: the default files beside the program are the user's.
    const fs::path bin = fs::path(ZERKALON_CLI).parent_path();
    fs::create_directory(Path("portable"));
    for (const char* name : {"zerkalon-cli", "default.zkp", "default.zkw"})
        fs::copy_file(bin / name, dir / "portable" / name);
    const std::string before = Read("portable/default.zkw");
    const std::string text = Put("t.txt", W("кот сок торт"));
    const std::string cmd = "cd '" + Path("portable") + "' && ./zerkalon-cli --add --output default.zkw '" + text +
                            "' >/dev/null 2>'" + Path("err") + "'";
    const int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << Read("err");
    EXPECT_NE(Read("err").find("--output"), std::string::npos) << Read("err");
    EXPECT_EQ(Read("portable/default.zkw"), before);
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

TEST_F(Cli, ALargeUtf8TextIsToldAsUtf8WhereverItsDetectedStartEnds) {
    // The encoding is told from the first 16 MB; here they end inside the
    // two bytes of a "т", which once made the whole text Windows-1251.
    const std::size_t detected = std::size_t{16} << 20;
    std::string text;
    text.reserve(detected + 64);
    while (text.size() < detected - 16) text += "кот ";
    text.append(detected - 1 - text.size(), ' ');
    text += "ток кот\r\n";
    ASSERT_EQ(text.substr(detected - 1, 2), "т");
    const std::string path = Put("u.txt", text);
    const Result r = Run("--rules '" + Rules() + "' '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "kot\ntok\n");
    // A part file keeps the text's words as they are.
    const Result part = Run("--partial --output '" + Path("p") + "' '" + path + "'");
    ASSERT_EQ(part.status, 0) << part.err;
    EXPECT_EQ(Run("--merge --rules '" + Rules() + "' '" + Path("p") + "'").out, "kot\ntok\n");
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

TEST_F(Cli, AStrayByteOrACutCharacterKeepsATextsEncodingWithAWarning) {
    const std::string rules = Put("r.zkp", W("а=a\r\nо=o\r\nк=k\r\nт=t\r\nр=p\r\nс=c\r\nе=ё\r\n"));
    const std::string expected = "cok\nkot\npoca\npёkё\ntopt\n";  // kProse's words, in UTF-8
    const std::string utf8 = kProse;
    const std::string le = zerkalon::EncodeFromUtf8(kProse, zerkalon::Encoding::Utf16Le).bytes;
    const struct {
        std::string bytes;
        zerkalon::Encoding encoding;
        std::size_t offset;
    } cases[] = {
        // Cut inside its last character: once read as Windows-1251, made-up words.
        {utf8 + "\xD1", zerkalon::Encoding::Utf8, utf8.size()},
        // One extra byte, a lone surrogate: once Windows-1251, with no word.
        {le + "x", zerkalon::Encoding::Utf16Le, le.size()},
        {le.substr(0, 10) + std::string("\x00\xDC", 2) + le.substr(10), zerkalon::Encoding::Utf16Le, 10},
    };
    for (const auto& c : cases) {
        const std::string text = Put("t.txt", c.bytes);
        const Result r = Run("--rules '" + rules + "' '" + text + "'");
        const std::string name(zerkalon::EncodingName(c.encoding));
        EXPECT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(r.out, zerkalon::EncodeFromUtf8(expected, c.encoding).bytes) << name;
        EXPECT_NE(r.err.find("holds 1 piece that is not valid " + name + ", at byte offset " +
                             std::to_string(c.offset) + "; they read as no letter"),
                  std::string::npos)
            << name << r.err;
        EXPECT_EQ(r.err.find("NUL"), std::string::npos) << r.err;
    }
    // --mirror rewrites such a text in its encoding: UTF-8 keeps the stray
    // byte, UTF-16 writes U+FFFD for it.
    Result r = Run("--rules '" + rules + "' --mirror '" + Put("t.txt", "кот ток\r\n\xD1") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "kot tok\r\n\xD1");
    EXPECT_NE(r.err.find("at byte offset 15; they are kept as they are"), std::string::npos) << r.err;
    r = Run("--rules '" + rules + "' --mirror '" +
            Put("t.txt", zerkalon::EncodeFromUtf8("кот ток кот\r\n", zerkalon::Encoding::Utf16Le).bytes + "x") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, zerkalon::EncodeFromUtf8("kot tok kot\r\n\uFFFD", zerkalon::Encoding::Utf16Le).bytes);
}

TEST_F(Cli, Utf16WithoutAMarkIsReadAndTheWordsWrittenWithoutOne) {
    for (zerkalon::Encoding e : {zerkalon::Encoding::Utf16LeNoBom, zerkalon::Encoding::Utf16BeNoBom}) {
        const std::string name(zerkalon::EncodingName(e));
        const std::string text = Put("t.txt", zerkalon::EncodeFromUtf8(kProse, e).bytes);
        const Result r = Run("--rules '" + Rules() + "' '" + text + "'");
        EXPECT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(r.out, zerkalon::EncodeFromUtf8("cok\nkot\npeke\npoca\ntopt\n", e).bytes) << name;
        EXPECT_EQ(r.err, "") << name;
        // The same through a part file and from standard input.
        ASSERT_EQ(Run("--partial --output '" + Path("p") + "' '" + text + "'").status, 0);
        EXPECT_EQ(Run("--merge --rules '" + Rules() + "' '" + Path("p") + "'").out, r.out) << name;
        EXPECT_EQ(Run("--rules '" + Rules() + "' -", text).out, r.out) << name;
    }
}

TEST_F(Cli, AnAsciiStartDecidesNothingAndEachTextIsReadInItsOwnEncoding) {
    // 16 MB of ASCII, then UTF-8: once read as Windows-1251, with no words.
    std::string text(std::size_t{16} << 20, ' ');
    for (std::size_t k = 0; k + 1 < text.size(); k += 64) text[k] = '\n';
    text += "кот ток\r\n";
    const std::string big = Put("big.txt", text);
    Result r = Run("--rules '" + Rules() + "' '" + big + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "kot\ntok\n");
    std::string().swap(text);

    // A Windows-1251 text, then a UTF-8 one: each is read as what it is, and
    // their parts merged give the same words.
    const std::string cp1251 = Put("a.txt", W(kProse)), utf8 = Put("b.txt", "сок торт ёж\r\n");
    r = Run("--rules '" + Rules() + "' '" + cp1251 + "' '" + utf8 + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, W("cok\nkot\npeke\npoca\ntopt\n"));
    ASSERT_EQ(Run("--partial --output '" + Path("pa") + "' '" + cp1251 + "'").status, 0);
    ASSERT_EQ(Run("--partial --output '" + Path("pb") + "' '" + utf8 + "'").status, 0);
    EXPECT_EQ(Run("--merge --rules '" + Rules() + "' '" + Path("pa") + "' '" + Path("pb") + "'").out, r.out);
    // A first text of plain ASCII leaves the results' encoding to the next.
    const std::string ascii = Put("c.txt", "plain\r\n");
    r = Run("--rules '" + Rules() + "' '" + ascii + "' '" + utf8 + "'");
    EXPECT_EQ(r.out, "cok\ntopt\n");
    ASSERT_EQ(Run("--partial --output '" + Path("pc") + "' '" + ascii + "'").status, 0);
    EXPECT_EQ(Run("--merge --rules '" + Rules() + "' '" + Path("pc") + "' '" + Path("pb") + "'").out, r.out);
}

// --mirror, --restore and --detect: the whole text, in its own encoding.
class LookAlikeCli : public Cli {
protected:
    // Distinct Latin values, the two cases of a letter given the two cases of
    // one Latin letter: a mirrored text restores with the --add dictionary.
    std::string CaseRules() const {
        return Put("case.zkp", W("а=a\r\nо=o\r\nк=k\r\nт=t\r\nр=p\r\nс=c\r\nК=K\r\nО=O\r\nТ=T\r\nС=C\r\n"));
    }
};

TEST_F(LookAlikeCli, MirrorThenRestoreWithTheAddedDictionaryGivesTheTextBack) {
    // Every word mirrored whole has a Cyrillic word near it on its line.
    const std::string original = W("Кот, ток; СОК - дом рот, сок. да торт\r\nдом\rкот ли\n\"ТОК\" ок кит");
    const std::string text = Put("t.txt", original);
    const std::string base = "--rules '" + CaseRules() + "' --dict '" + Path("d.zkw") + "' ";
    ASSERT_EQ(Run(base + "--add --quiet '" + text + "'").status, 0);

    Result r = Run(base + "--mirror --output '" + Path("m.txt") + "' '" + text + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Read("m.txt"), "Kot, tok; COK - " + W("дом ") + "pot, cok. " + W("да ") + "topt\r\n" + W("дом") +
                                 "\rkot " + W("ли") + "\n\"TOK\" " + W("ок кит"));

    r = Run(base + "--restore --lexicon none '" + Path("m.txt") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == original) << r.out;

    // Detect lists what restore changed; LF on standard output, CR LF in a
    // file; exit status 1: something was found.
    r = Run(base + "--detect --lexicon none '" + Path("m.txt") + "'");
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, W("1:1\tKot\tКот\n1:6\ttok\tток\n1:11\tCOK\tСОК\n1:21\tpot\tрот\n1:26\tcok\tсок\n"
                       "1:34\ttopt\tторт\n3:1\tkot\tкот\n4:2\tTOK\tТОК\n"));
    r = Run(base + "--detect --lexicon none --output '" + Path("list.txt") + "' '" + Path("m.txt") + "'");
    EXPECT_EQ(Read("list.txt").substr(0, 13), "1:1\tKot\t" + W("Кот") + "\r\n");
}

TEST_F(LookAlikeCli, KnownOnlyMixedScriptAndUntouchedBytes) {
    Put("d.zkw", "TOK\r\n");
    const std::string base = "--rules '" + CaseRules() + "' --dict '" + Path("d.zkw") + "' ";
    // NUL bytes and lone CR stay; the word around a NUL is no covered word.
    const std::string text = Put("t.txt", W("кот") + std::string("\0", 1) + W("кот\rток\r\rкот "));
    Result r = Run(base + "--mirror '" + text + "'");
    EXPECT_EQ(r.out, W("кот") + std::string("\0", 1) + W("кот") + "\rtok\r\rkot ");
    r = Run(base + "--mirror --known-only '" + text + "'");
    EXPECT_EQ(r.out, W("кот") + std::string("\0", 1) + W("кот") + "\rtok\r\r" + W("кот "));
    // Mixed script needs no dictionary; all-Latin words need the dictionary
    // or the lexicon.
    r = Run(base + "--restore --lexicon none '" + Put("m.txt", W("кoт kot tok тoк")) + "'");
    EXPECT_EQ(r.out, W("кот kot ток ток"));
    r = Run(base + "--restore '" + Path("m.txt") + "'");
    EXPECT_EQ(r.out, W("кот кот ток ток"));
}

TEST_F(LookAlikeCli, Utf8TextsAreRewrittenInUtf8KeepingEveryOtherByte) {
    const std::string rules = Put("r.zkp", "\xD0\xBA=k\r\n\xD0\xBE=o\r\n\xD1\x82=t\r\n");  // к о т in UTF-8
    // A byte-order mark; ѣ and Ω are not in Windows-1251, \xFF is no UTF-8.
    const std::string text = Put("u.txt",
                                 "\xEF\xBB\xBF"
                                 "кот кѣот ко\xFF"
                                 "т Ωток ток\r\n");
    Result r = Run("--encoding utf-8 --rules '" + rules + "' --mirror '" + text + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "\xEF\xBB\xBF"
              "kot кѣот ко\xFF"
              "т Ωток tok\r\n");
    r = Run("--encoding utf-8 --rules '" + rules + "' --detect '" + Put("m.txt", "Ωток кoт\nkoт") + "'");
    EXPECT_EQ(r.out, "1:6\tкoт\tкот\n2:1\tkoт\tкот\n");
}

TEST_F(LookAlikeCli, UsageErrorsAndTheRunErrorPath) {
    const std::string text = Put("t.txt", W("кот"));
    for (const char* args : {"--mirror --upper-case", "--mirror --lower-case", "--known-only", "--restore --known-only",
                             "--mirror --restore", "--detect --add", "--restore --uniq-only", "--detect --merge",
                             "--mirror --lexicon=none", "--lexicon none"}) {
        const Result r = Run("--rules '" + CaseRules() + "' " + args + " '" + text + "'");
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("Try 'zerkalon-cli --help'"), std::string::npos) << args;
    }
    // An empty key reached by the letter filter fails the mirror as it fails a
    // run; an empty value only deletes its letter, also with --lat-also.
    Put("out.txt", "old\r\n");
    Result r = Run("--rules '" + Put("r.zkp", W("к=k\r\n=x\r\nо=o\r\n")) + "' --mirror --output '" + Path("out.txt") +
                   "' '" + text + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Фигня случилась"), std::string::npos) << r.err;  // UTF-8
    EXPECT_EQ(Read("out.txt"), "old\r\n");
    r = Run("--rules '" + Put("r.zkp", W("о=\r\nк=k\r\nт=t\r\n")) + "' --mirror --lat-also '" + text + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "k" + W("т"));
    // A lexicon named must be readable.
    r = Run("--rules '" + CaseRules() + "' --restore --lexicon '" + Path("missing") + "' '" + text + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read the lexicon"), std::string::npos) << r.err;
    // The help describes the three commands with an example each.
    r = Run("--help");
    for (const char* example : {"zerkalon-cli --mirror --known-only", "zerkalon-cli --restore --rules unicode.zkp",
                                "zerkalon-cli --detect --encoding utf-8"})
        EXPECT_NE(r.out.find(example), std::string::npos) << example;
}

TEST(PieceDecoder, PiecesCutAnywhereGiveTheWholeTextsWorkingText) {
    // Two-, three- and four-byte sequences, stray bytes, a mark inside the
    // text and a sequence cut off at its very end.
    const std::string utf8 =
        "\xEF\xBB\xBF\xD0\xBA\xD0\xBE\xE2\x80\x9C\xF0\x9F\x98\x80x\xFF\xD0\xE2\x80z\xEF\xBB\xBFq\xD1";
    for (zerkalon::Encoding e : zerkalon::kAllEncodings) {
        // The same characters in each encoding (what it lacks turns into '?').
        std::string bytes = zerkalon::EncodeFromUtf8(utf8, e).bytes;
        if (e == zerkalon::Encoding::Utf8 || e == zerkalon::Encoding::Utf8Bom) bytes = utf8;
        if (e == zerkalon::Encoding::Utf16Le) bytes += '\x41';  // a lone last byte
        const std::string expected = zerkalon::ToWorkingText(bytes, e);
        for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
            zerkalon::cli::PieceDecoder d(e);
            std::string out;
            for (std::size_t k = 0; k < bytes.size(); k += piece) {
                d.Decode(std::string_view(bytes).substr(k, piece), k + piece >= bytes.size(), out);
            }
            EXPECT_EQ(out, expected) << zerkalon::EncodingName(e) << " in pieces of " << piece;
            EXPECT_EQ(d.Invalid().offsets, zerkalon::FindInvalidPieces(bytes, e).offsets)
                << zerkalon::EncodingName(e) << " in pieces of " << piece;
        }
    }
}

}  // namespace
