// The data files as the commands read and write them (ReadDataFile,
// WriteDataFile: word lists, rules tables), and the whole-file reader under
// them.
#include "storage/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/rules_table.h"
#include "engine/search_run.h"
#include "engine/word_list.h"
#include "storage/errors.h"
#include "storage/safe_save.h"
#include "storage/text_area.h"
#include "storage/text_files.h"
#include "tests/support/cp1251.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;
using test::W;

namespace {

// The tests compare raw bytes, so the encoding is fixed by name: each Cyrillic letter is then one
// byte on disk.
constexpr Encoding kCp1251 = Encoding::Windows1251;

struct Row {
    std::string key, value;
};

// Copies the rows in table order into plain pairs, so that one EXPECT_EQ compares number, order
// and content together.
std::vector<Row> Rows(const RulesTable& t) {
    std::vector<Row> rows;
    for (const RuleRow& rule : RuleRowsOf(t)) rows.push_back({rule.key, rule.value});
    return rows;
}

// Comparing two vectors of Row needs this operator; it is found because it stands in the same
// namespace as Row.
bool operator==(const Row& a, const Row& b) { return a.key == b.key && a.value == b.value; }
// GoogleTest picks this up by its name and parameter types, and a failed comparison then shows
// readable rows instead of raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << "{" << r.key << "|" << r.value << "}"; }

// A rules file loaded as the rules command loads it.
void LoadRules(RulesTable& t, const std::string& path) { t.Strings().SetText(ReadDataFile(path, kCp1251).working); }

}  // namespace

TEST(DataFiles, WordListsRoundTripAndTheirErrors) {
    test::TempDir dir;
    const std::string path = dir.File(W("словарь.zkw"));
    WordList l;
    // A blank line in the middle must survive, and so must bytes above 0x7F, which here are the
    // letters "ая".
    for (const char* line : {"a", "", "\xE0\xFF"}) l.Add(line);
    WriteDataFile(path, l.Text(), kCp1251);
    EXPECT_EQ(test::Slurp(path), "a\r\n\r\n\xE0\xFF\r\n");

    WordList back;
    back.SetText(ReadDataFile(path, kCp1251).working);
    EXPECT_EQ(back.Lines(), l.Lines());

    // An empty list becomes a file of zero bytes, not a single line break, and it replaces the
    // longer file written before.
    WriteDataFile(path, WordList().Text(), kCp1251);
    EXPECT_EQ(test::Slurp(path), "");
    EXPECT_EQ(ReadDataFile(path, kCp1251).working, "");

    // The folder "none" does not exist, so the same path can be neither opened nor created.
    const std::string missing = dir.File("none/x.zkw");
    try {
        (void)ReadDataFile(missing);
        // Reached only when nothing was thrown. An exception of another type passes the handler
        // and fails the test as well.
        ADD_FAILURE();
    } catch (const FileOpenError& e) {
        EXPECT_EQ(e.what(), "Cannot open file " + missing);
    }
    try {
        WriteDataFile(missing, "keep\r\n", kCp1251);
        ADD_FAILURE();
    } catch (const FileCreateError& e) {
        EXPECT_EQ(e.what(), "Cannot create file " + missing);
    }
    EXPECT_THROW((void)ReadDataFile(dir.Dir()), FileOpenError);  // a folder
}

TEST(DataFiles, AShortWriteKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.File("d.zkw");
    WriteDataFile(path, "old\r\n", kCp1251);
    // The limiter lets through half of what it is asked for: 27 bytes offered at once would shrink
    // to 13. It stays in force until it is reset, so it must be cleared before any later save.
    SetSaveWriteLimiterForTesting([](std::size_t n) { return n / 2; });
    try {
        WriteDataFile(path, "a much longer new content\r\n", kCp1251);
        ADD_FAILURE();
    } catch (const FileWriteError& e) {
        // Both sides are C strings, which EXPECT_EQ would compare by address; EXPECT_STREQ
        // compares their characters.
        EXPECT_STREQ(e.what(), "The file was not written completely");
    }
    SetSaveWriteLimiterForTesting(nullptr);
    EXPECT_EQ(test::Slurp(path), "old\r\n");
    EXPECT_EQ(dir.EntryCount(), 1u);  // no temp file left
}

TEST(DataFiles, AReadOnlyFileIsRefusedAndKept) {
    test::TempDir dir;
    const std::string path = dir.File("r.zkp");
    WriteDataFile(path, "old\r\n", kCp1251);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    // Renaming a new file over an old one needs write permission on the folder only, and this
    // folder is writable. The refusal therefore has to come from the permissions of the file
    // itself.
    EXPECT_THROW(WriteDataFile(path, "new\r\n", kCp1251), FileCreateError);
    EXPECT_EQ(test::Slurp(path), "old\r\n");
    // A writable file keeps its own permissions when replaced.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    WriteDataFile(path, "new\r\n", kCp1251);
    EXPECT_EQ(test::Slurp(path), "new\r\n");
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(DataFiles, SavingThroughALinkReplacesTheFileItNames) {
    test::TempDir dir;
    const std::string target = dir.File("real.zkw"), link = dir.File("link.zkw");
    WriteDataFile(target, "old\r\n", kCp1251);
    std::filesystem::create_symlink(target, link);
    WriteDataFile(link, "new\r\n", kCp1251);
    // A save that renamed its new file onto the link's own path would turn the link into a regular
    // file and leave the target with "old". Both checks are needed to rule that out.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::Slurp(target), "new\r\n");
}

TEST(DataFiles, RulesFilesOfEveryShapeLoad) {
    struct Case {
        std::string bytes;
        int lines;
        std::vector<Row> rows;
    };
    // An empty file has 0 lines yet still shows one empty row. Repeated keys stay as separate rows
    // in file order. The explicit length 7 gets the NUL into the string; loading ends there, so
    // "z=w" gives no row.
    const std::vector<Case> cases = {
        {W("а=a\r\nо=o"), 2, {{W("а"), "a"}, {W("о"), "o"}}},
        {"", 0, {{"", ""}}},
        {"\r\n", 1, {{"", ""}}},
        {W("а=a\r\nа=o"), 2, {{W("а"), "a"}, {W("а"), "o"}}},
        {std::string("x=y\0z=w", 7), 1, {{"x", "y"}}},
    };
    test::TempDir dir;
    const std::string path = dir.File("r.zkp");
    for (const Case& c : cases) {
        test::Spit(path, c.bytes);
        RulesTable t;
        LoadRules(t, path);
        EXPECT_EQ(t.LineCount(), c.lines);
        EXPECT_EQ(Rows(t), c.rows);
    }
}

TEST(DataFiles, RulesFilesAreSavedWithCrLfAfterEveryLine) {
    struct Case {
        std::string loaded, saved;
    };
    test::TempDir dir;
    const std::string path = dir.File("r.zkp");
    // A lone CR and a lone LF each end a line, so "a=b\rc=d\n" is saved as two CR LF lines. A
    // missing final line end is added, but an empty file gains none.
    for (const Case& c : std::vector<Case>{{W("а=a\r\n\r\n"), W("а=a\r\n\r\n")},
                                           {"", ""},
                                           {W("а=a"), W("а=a\r\n")},
                                           {"a=b\rc=d\n", "a=b\r\nc=d\r\n"}}) {
        test::Spit(path, c.loaded);
        RulesTable t;
        LoadRules(t, path);
        WriteDataFile(path, t.Strings().Text(), kCp1251);
        EXPECT_EQ(test::Slurp(path), c.saved);
    }
}

TEST(DataFiles, ATextThatCannotFitIsRefusedWithoutReadingItWhole) {
    test::TempDir dataFolder;
    struct Case {
        std::string bytes;
        std::size_t capacity;
        std::optional<std::string> text;
    };
    // The limit is inclusive and applies to the text after its line ends are converted: "abcd"
    // just fits in 4, while "ab\n\n" grows from 4 bytes to 6 and misses 5.
    const Case cases[] = {
        {"abcd", 4, "abcd"},
        {"abcde", 4, std::nullopt},
        {"ab\n\n", 5, std::nullopt},  // 6 bytes once CR LF
        {std::string(200000, 'y'), 100000, std::nullopt},
    };
    const std::string path = dataFolder.File("t.zkw");
    for (const auto& c : cases) {
        test::Spit(path, c.bytes);
        if (c.text) {
            EXPECT_EQ(ReadDataFile(path, kCp1251, c.capacity).working, *c.text);
        } else {
            EXPECT_THROW((void)ReadDataFile(path, kCp1251, c.capacity), TextAreaCapacityError) << c.bytes.size();
        }
    }

    // A huge file is read only as far as it can still fit: 8 GiB, mostly a hole.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "word\n";
    }
    // Growing the file this way adds zero bytes without writing them. The first line alone already
    // decides the outcome: "word" would fit in 4, but its line end takes it over.
    std::filesystem::resize_file(path, std::uintmax_t{8} << 30);
    EXPECT_THROW((void)ReadDataFile(path, kCp1251, 4), TextAreaCapacityError);
}

TEST(WholeFileRead, StopsAtTheLimitsItIsGiven) {
    struct Case {
        ReadLimits limits;
        std::string expected;
    };
    const std::string bytes("ab\0cd", 5);
    // The NUL itself is dropped when reading stops at it, but counts as a byte otherwise: a limit
    // of 4 gives a, b, NUL, c. With both limits set, the one reached first wins. A limit of 0
    // means no bytes, not "no limit".
    const std::vector<Case> cases = {
        {{}, bytes},
        {{.stopAtNul = true}, "ab"},
        {{.maxBytes = 4}, std::string("ab\0c", 4)},
        {{.stopAtNul = true, .maxBytes = 1}, "a"},
        {{.maxBytes = 0}, ""},
    };
    test::TempDir dir;
    const std::string path = dir.File("t.txt");
    test::Spit(path, bytes);
    // The two readers differ in how they report failure: ReadWholeFile through its error field,
    // where 0 is success, and ReadFileBytes by throwing. Their bytes must agree.
    for (const Case& c : cases) {
        const FileRead read = ReadWholeFile(path, c.limits);
        EXPECT_EQ(read.error, 0);
        EXPECT_EQ(read.bytes, c.expected);
        EXPECT_EQ(ReadFileBytes(path, c.limits), c.expected);
    }
}

TEST(WholeFileRead, ALargeFileArrivesWhole) {
    // Larger than one read piece, and not a multiple of it.
    std::string bytes;
    // The numbers never repeat, so a lost, doubled or swapped piece changes the content and not
    // just the length.
    for (int i = 0; bytes.size() < (std::size_t{3} << 20) + 7; ++i) bytes += std::to_string(i) + "\r\n";
    test::TempDir dir;
    const std::string path = dir.File("big.txt");
    test::Spit(path, bytes);
    EXPECT_EQ(ReadWholeFile(path).bytes, bytes);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadWholeDescriptor(fd).bytes, bytes);
    // Had the reader closed the descriptor, this close would return -1.
    EXPECT_EQ(::close(fd), 0);  // the descriptor stays open for its owner
}

TEST(WholeFileRead, ReportsTheSystemsReason) {
    test::TempDir dir;
    EXPECT_EQ(ReadWholeFile(dir.File("missing")).error, ENOENT);
    // Linux lets a folder be opened for reading and reports EISDIR only at the read, so a
    // successful open proves nothing yet.
    EXPECT_EQ(ReadWholeFile(dir.Dir()).error, EISDIR);
    EXPECT_THROW(ReadFileBytes(dir.File("missing")), FileOpenError);
    EXPECT_THROW(ReadFileBytes(dir.Dir()), FileOpenError);
}
