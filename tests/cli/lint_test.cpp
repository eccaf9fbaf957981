// zerkalon-cli --detect as a linter over files: -r, the formats, --fix and
// --fix --dry-run, against the real program.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

#include "cli/lint_command.h"
#include "storage/text_encodings.h"
#include "tests/support/cp1251.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out, err;
};

class Lint : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zerkalon-lint-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Rules of the common look-alikes, each Latin letter standing for one
    // Cyrillic letter, so that what restore gives needs no choice of case.
    void SetUp() override {
        fs::create_directories(dir);
        Put("rules.zkp", test::W("а=a\r\nВ=B\r\nе=e\r\nо=o\r\nр=p\r\nс=c\r\nт=T\r\nі=i\r\n"));
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Put(const std::string& name, const std::string& bytes) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Runs the program in the test's folder with the arguments (shell words).
    Result Run(const std::string& args, const std::string& input = "/dev/null") const {
        const std::string out = (dir.parent_path() / (dir.filename().string() + ".out")).string();
        const std::string err = out + ".err";
        const std::string cmd = "cd '" + dir.string() + "' && '" + std::string(ZERKALON_CLI) + "' --rules rules.zkp " +
                                args + " <'" + input + "' >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(cmd.c_str());
        auto slurp = [](const std::string& p) {
            std::ifstream in(p, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
        fs::remove(out);
        fs::remove(err);
        return r;
    }
    int Shell(const std::string& command) const {
        return std::system(("cd '" + dir.string() + "' && " + command + " >/dev/null 2>&1").c_str());
    }
};

// Latin B and o in a Russian word, a Cyrillic с in an English one: found,
// fixed in place with every other byte kept, and clean after.
TEST_F(Lint, FindsAndFixesBothDirectionsInATree) {
    Put("tree/ru.txt", "Boт, сказал он.\r\nИ ушёл.");
    Put("tree/en.txt", "It may сontain\ttabs\n\nand more.\n");
    Result r = Run("--detect -r tree");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "tree/en.txt:1:8: сontain -> contain\ntree/ru.txt:1:1: Boт -> Вот\n");

    r = Run("--detect -r tree --fix");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "tree/en.txt: 1 word fixed\ntree/ru.txt: 1 word fixed\n2 words fixed in 2 files\n");
    EXPECT_EQ(Read("tree/ru.txt"), "Вот, сказал он.\r\nИ ушёл.");
    EXPECT_EQ(Read("tree/en.txt"), "It may contain\ttabs\n\nand more.\n");

    r = Run("--detect -r tree");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Run("--fix -r tree").status, 0);
}

// A file whose only Cyrillic letter is a rare one still has its look-alikes
// found: a word of Latin look-alikes the dictionary holds, beside it.
TEST_F(Lint, ARareCyrillicLetterIsRussianContextInEveryEncoding) {
    Put("d.zkw", "Bop\r\n");
    for (const char* letter : {"ґ", "ё", "Ђ"}) {
        const std::string text = std::string(letter) + " Bop\n";
        Put("u.txt", text);
        Put("w.txt", test::W(text));
        const Result r = Run("--detect --lexicon none --dict d.zkw u.txt w.txt");
        EXPECT_EQ(r.status, 1) << letter << r.err;
        EXPECT_EQ(r.out, "u.txt:1:3: Bop -> Вор\nw.txt:1:3: Bop -> Вор\n") << letter;
    }
}

TEST_F(Lint, WalksWhatGitListsAndSkipsBinaryFiles) {
    const std::string look = "It may сontain\n";
    Put("t/a.txt", look);
    Put("t/ignored.log", look);
    Put("t/.gitignore", "*.log\n");
    Put("t/sub/b.txt", look);
    Put("t/image.bin", "\x89PNG\r\n" + std::string(1, '\0') + look);
    // Not yet a work tree: every file but the binary one.
    Result r = Run("--detect -r t/");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "t/a.txt:1:8: сontain -> contain\nt/ignored.log:1:8: сontain -> contain\n"
              "t/sub/b.txt:1:8: сontain -> contain\n");
    // In a work tree: what .gitignore excludes is left out, tracked or not
    // the others are in.
    ASSERT_EQ(Shell("cd t && git init -q . && git add a.txt"), 0);
    r = Run("--detect -r t");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "t/a.txt:1:8: сontain -> contain\nt/sub/b.txt:1:8: сontain -> contain\n");
    // A file named is linted whatever git says of it.
    EXPECT_EQ(Run("--detect t/ignored.log t/image.bin").out, "t/ignored.log:1:8: сontain -> contain\n");
}

TEST_F(Lint, ProblemsExitWithTwoAndTheOtherFilesAreStillLinted) {
    Put("d/a.txt", "сontain\n");
    Put("b.txt", "сontain\n");
    const struct {
        const char* args;
        const char* told;
    } cases[] = {
        {"--detect d b.txt", "'d' is a folder (give -r to lint the files in it)"},
        {"--detect missing.txt b.txt", "cannot read 'missing.txt': No such file or directory"},
        {"--fix - b.txt", "cannot fix standard input"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.told), std::string::npos) << c.args << ": " << r.err;
        EXPECT_NE(r.out.find("b.txt"), std::string::npos) << c.args;
    }
    Put("b.txt", "сontain\n");  // fixed by the case above
    for (const char* args :
         {"--dry-run --detect b.txt", "--fix --mirror b.txt", "--fix --format=gnu b.txt", "--format=xml --detect b.txt",
          "-r --restore d", "--format=json b.txt", "--fix --output o.txt b.txt"}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("Try 'zerkalon-cli --help'"), std::string::npos) << args << r.err;
    }
    EXPECT_EQ(Read("b.txt"), "сontain\n");
}

TEST_F(Lint, FormatsNameEveryFieldAndTheDecidingRule) {
    Put("a\"b.txt", "ok Boт\n\tаpple");
    Result r = Run("--detect --format=json 'a\"b.txt'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "{\"file\":\"a\\\"b.txt\",\"line\":1,\"column\":4,\"word\":\"Boт\",\"fixed\":\"Вот\","
              "\"direction\":\"latin-in-cyrillic\",\"rule\":\"mixed-script\"}\n"
              "{\"file\":\"a\\\"b.txt\",\"line\":2,\"column\":2,\"word\":\"аpple\",\"fixed\":\"apple\","
              "\"direction\":\"cyrillic-in-latin\",\"rule\":\"mostly-latin\"}\n");
    r = Run("--detect --format=tsv --crlf 'a\"b.txt'");
    EXPECT_EQ(r.out,
              "a\"b.txt\t1\t4\tBoт\tВот\tlatin-in-cyrillic\tmixed-script\r\n"
              "a\"b.txt\t2\t2\tаpple\tapple\tcyrillic-in-latin\tmostly-latin\r\n");
    // One text without a format: the listing as it always was, with both
    // directions, in the text's own encoding.
    Put("w.txt", test::W("ok Boт\n\tаpple"));
    r = Run("--detect w.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, test::W("1:4\tBoт\tВот\n2:2\tаpple\tapple\n"));
    // Standard input among files, in UTF-8 whatever the file's encoding.
    r = Run("--detect --format=gnu w.txt -", Path("a\"b.txt"));
    EXPECT_EQ(r.out,
              "w.txt:1:4: Boт -> Вот\nw.txt:2:2: аpple -> apple\n(standard input):1:4: Boт -> Вот\n"
              "(standard input):2:2: аpple -> apple\n");
}

// Each encoding keeps its bytes, its byte-order mark and its line ends; only
// the words change.
TEST_F(Lint, FixKeepsEveryOtherByteInEachEncoding) {
    using zerkalon::Encoding;
    const std::string before = "Ω Boт,\r\nсontain\rдом\n", after = "Ω Вот,\r\ncontain\rдом\n";
    const std::pair<Encoding, const char*> encodings[] = {
        {Encoding::Utf8, "utf-8"},       {Encoding::Utf8Bom, "utf-8-bom"},  {Encoding::Utf16Le, "utf-16le"},
        {Encoding::Utf16Be, "utf-16be"}, {Encoding::Windows1251, "cp1251"}, {Encoding::Koi8R, "koi8-r"},
        {Encoding::Cp866, "cp866"}};
    for (const auto& [e, name] : encodings) {
        const zerkalon::EncodedText old = zerkalon::EncodeFromUtf8(before, e);
        Put("t.txt", old.bytes);
        const std::string enc = std::string(" --encoding ") + name + " ";
        Result r = Run("--fix" + enc + "t.txt");
        EXPECT_EQ(r.status, 1) << name << r.err;
        EXPECT_EQ(Read("t.txt"), zerkalon::EncodeFromUtf8(after, e).bytes) << name;
        EXPECT_EQ(Run("--detect" + enc + "t.txt").status, 0) << name;
    }
    // KOI8-R has no і, which restore gives кiт: the file stays as it was.
    const std::string koi8 = zerkalon::EncodeFromUtf8("кiт кот", Encoding::Koi8R).bytes;
    Put("k.txt", koi8);
    const Result r = Run("--fix --encoding koi8-r k.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("written back in KOI8-R it would not keep its other bytes"), std::string::npos) << r.err;
    EXPECT_EQ(Read("k.txt"), koi8);
}

TEST_F(Lint, DryRunPrintsAUnifiedDiffAndChangesNothing) {
    std::string text;
    for (int line = 1; line <= 12; ++line) text += line == 2 || line == 11 ? "x сontain\n" : "line\n";
    text += "last Boт";  // no line end
    Put("t.txt", text);
    const Result r = Run("--fix --dry-run t.txt");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "--- t.txt\n+++ t.txt\n"
              "@@ -1,5 +1,5 @@\n line\n-x сontain\n+x contain\n line\n line\n line\n"
              "@@ -8,6 +8,6 @@\n line\n line\n line\n-x сontain\n+x contain\n line\n-last Boт\n\\ No newline at end of "
              "file\n+last Вот\n\\ No newline at end of file\n");
    EXPECT_EQ(Read("t.txt"), text);
    Put("clean.txt", "line\n");
    const Result clean = Run("--fix --dry-run clean.txt");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");
}

}  // namespace
