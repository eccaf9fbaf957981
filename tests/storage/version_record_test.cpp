/*
 * Checks how a program's version is stored in its ELF file and found again. A tree of VersionBlock
 * is serialized to bytes, placed as a section in an ELF image and written to disk; FileVersionText
 * goes the other way, from file to section to record to text. The tests follow that path: sections
 * alone, records alone, then both joined. Damaged or absent input is an ordinary result for the
 * readers, nullopt from the lookups and "0.0" from FileVersionText, while the serializer throws on
 * a tree it cannot store.
 */
#include "storage/version_record.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "storage/elf_section.h"
#include "tests/support/elf_image.h"

namespace fs = std::filesystem;
using zerkalon::FileVersionText;
using zerkalon::kVersionRecordSection;
using zerkalon::QueryVersionValue;
using zerkalon::ReadElfSection;
using zerkalon::ReadElfSectionFromImage;
using zerkalon::SerializeVersionBlock;
using zerkalon::StandardVersionRecord;
using zerkalon::VersionBlock;

namespace {

// A directory named after the running test, emptied on construction in case an earlier run left
// files in it. It must be made inside a test, since current_test_info() is null outside one. Two
// objects in the same test would get the same path and the second would wipe the first, so only
// one may live at a time.
class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("zk-version-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string& name, const std::string& bytes) const {
        const fs::path p = path_ / name;
        // Writing with an explicit size keeps the zero bytes of an image. The temporary stream
        // closes at the end of the statement, so the file is complete when its path is returned.
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    fs::path path() const { return path_; }

private:
    fs::path path_;
};

std::string Pair(std::uint16_t language, std::uint16_t codePage) {
    // Both numbers are stored low byte first: 0x0419 and 0x04E3 give 19 04 E3 04. The matching
    // string table has the same numbers as its key in hex, "041904E3".
    return {static_cast<char>(language & 0xFF), static_cast<char>(language >> 8), static_cast<char>(codePage & 0xFF),
            static_cast<char>(codePage >> 8)};
}

// The flag true marks the value as text, for which the serializer adds a closing zero and counts
// it in the value length.
VersionBlock Text(std::string key, std::string value) { return {std::move(key), true, std::move(value), {}}; }

// A record with the given translation value and string tables.
VersionBlock Record(std::optional<std::string> translation, std::vector<VersionBlock> tables) {
    VersionBlock root{"VERSION_INFO", false, "", {{"StringFileInfo", false, "", std::move(tables)}}};
    // nullopt leaves out the whole VarFileInfo branch, which is not the same as a Translation with
    // too few bytes in it.
    if (translation) root.children.push_back({"VarFileInfo", false, "", {{"Translation", false, *translation, {}}}});
    return root;
}

std::string ElfWithRecord(const VersionBlock& record, bool is64 = true, bool bigEndian = false) {
    test::ElfLayout layout;
    layout.is64 = is64;
    layout.bigEndian = bigEndian;
    // The record stands between two other sections, so it is found only by name and offset. Class
    // and byte order change the ELF structures around it; the record's own bytes are the same in
    // each.
    layout.sections = {{".text", std::string(16, '\x90')},
                       {std::string(kVersionRecordSection), SerializeVersionBlock(record)},
                       {".comment", "built for a test"}};
    return test::MakeElf(layout);
}

const std::string kDated = "2006.10.30.1040";

}  // namespace

// ---- ELF sections ----------------------------------------------------------

TEST(ElfSection, FindsTheNamedSectionInEveryClassAndByteOrder) {
    for (bool is64 : {false, true})
        for (bool big : {false, true})
            for (bool extended : {false, true}) {
                test::ElfLayout layout{is64, big, extended, {{".data", "abc"}, {".zk", "wanted"}, {".zk2", "other"}}};
                SCOPED_TRACE(testing::Message()
                             << "64-bit " << is64 << ", big-endian " << big << ", extended " << extended);
                EXPECT_EQ(ReadElfSectionFromImage(test::MakeElf(layout), ".zk", 100), "wanted");
                EXPECT_EQ(ReadElfSectionFromImage(test::MakeElf(layout), ".data", 100), "abc");
            }
}

TEST(ElfSection, GivesNothingForWhatIsNotThere) {
    // ".zk.long" begins with the wanted ".zk", and ".z" is the beginning of the wanted ".z.", so a
    // match has to cover the whole name up to its zero. ".big" has 200 bytes against a limit of
    // 100 and is refused, not cut to fit.
    const std::string elf =
        test::MakeElf({true, false, false, {{".zk.long", "x"}, {".z", "y"}, {".big", std::string(200, 'b')}}});
    test::ElfLayout noBits{true, false, false, {{".bss", "12345678"}}, 8};
    const struct {
        const char* what;
        std::string image;
        const char* name;
    } cases[] = {
        {"name not present", elf, ".zk"},
        {"longer name not matched", elf, ".z."},
        {"larger than allowed", elf, ".big"},
        {"section with no bytes in the file", test::MakeElf(noBits), ".bss"},
        {"not an ELF file", "just some text that is long enough to hold an ELF header............", ".z"},
        {"empty", "", ".z"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadElfSectionFromImage(c.image, c.name, 100), std::nullopt) << c.what;
}

TEST(ElfSection, EveryTruncatedFileGivesNothing) {
    const std::string elf = test::MakeElf({false, true, false, {{".zk", "wanted"}}});
    // Without this check the loop would also pass for an image that can never be read.
    ASSERT_EQ(ReadElfSectionFromImage(elf, ".zk", 100), "wanted");
    // Even a cut of one byte must fail, because the section headers are the last thing in the
    // image and the cut damages the last of them. If MakeElf put anything after the headers, some
    // shorter files could still give "wanted".
    for (std::size_t n = 0; n < elf.size(); ++n)
        EXPECT_EQ(ReadElfSectionFromImage(elf.substr(0, n), ".zk", 100), std::nullopt) << n << " bytes";
}

TEST(ElfSection, DamagedOffsetsAndSizesGiveNothing) {
    const test::ElfLayout layout{true, false, false, {{".zk", "wanted"}}};
    const std::string good = test::MakeElf(layout);
    const test::ElfWriter w(false);
    const std::size_t table = good.size() - 3 * 64;  // the headers close the file: null, .zk, .shstrtab
    // Some values are picked to wrap in 64 bits. A table offset of 2^64 - 9 plus three headers of
    // 64 bytes comes to 183, which is inside the file, and a section size of 2^64 - 1 added to its
    // offset gives one less than the offset. Adding first and comparing with the file size would
    // accept both. Index 3 is the first one past the three headers.
    const struct {
        const char* what;
        std::size_t at;
        std::uint64_t value;
        std::size_t width;
    } damages[] = {
        {"table offset past the end", 40, 1ull << 62, 8},
        {"table offset wraps around", 40, ~0ull - 8, 8},
        {"entries too small", 58, 16, 2},
        {"name table index out of range", 62, 3, 2},
        {"section count past the end", 60, 4000, 2},
        {"section offset past the end", table + 64 + 24, good.size(), 8},
        {"section size past the end", table + 64 + 32, ~0ull, 8},
        {"name offset past the name table", table + 64 + 0, 0xFFFFFFFF, 4},
        {"name table past the end", table + 128 + 32, 1ull << 40, 8},
    };
    for (const auto& d : damages) {
        // Each row starts from the intact image, so one damaged field alone has to be enough.
        std::string bad = good;
        w.Put(bad, d.at, d.value, d.width);
        EXPECT_EQ(ReadElfSectionFromImage(bad, ".zk", 1u << 20), std::nullopt) << d.what;
    }
}

TEST(ElfSection, ReadsPlainFilesOnly) {
    TempDir dir;
    const std::string file = dir.File("prog", test::MakeElf({true, false, false, {{".zk", "wanted"}}}));
    EXPECT_EQ(ReadElfSection(file, ".zk", 100), "wanted");
    EXPECT_EQ(ReadElfSection((dir.path() / "missing").string(), ".zk", 100), std::nullopt);
    // On Linux a directory can be opened for reading and fails only when read, so a successful
    // open does not prove a plain file.
    EXPECT_EQ(ReadElfSection(dir.path().string(), ".zk", 100), std::nullopt);
}

// ---- Record format ---------------------------------------------------------

TEST(VersionRecord, BlockLayoutIsLengthsTypeKeyAndAlignedValue) {
    // length 11, value length 3 ("xy" and its zero), type text, key "A", pad to 8.
    EXPECT_EQ(SerializeVersionBlock(Text("A", "xy")), std::string("\x0b\0\x03\0\x01\0A\0xy\0", 11));
    // A child starts on the next multiple of 4 and counts in the parent's length.
    EXPECT_EQ(SerializeVersionBlock({"P", false, "\x07", {Text("A", "")}}), std::string("\x15\0\x01\0\0\0P\0\x07\0\0\0"
                                                                                        "\x09\0\x01\0\x01\0A\0\0",
                                                                                        21));
}

TEST(VersionRecord, StandardRecordAnswersTheLookups) {
    const std::string record = SerializeVersionBlock(StandardVersionRecord(kDated, "1.0.0.0"));
    EXPECT_EQ(QueryVersionValue(record, "\\VarFileInfo\\Translation"), Pair(0x0419, 0x04E3));
    // Text values come back with their closing zero, which callers have to strip. The lower-case
    // path below finds the same value, so keys are compared without regard to case.
    EXPECT_EQ(QueryVersionValue(record, "\\StringFileInfo\\041904E3\\FileVersion"), kDated + '\0');
    EXPECT_EQ(QueryVersionValue(record, "\\StringFileInfo\\041904E3\\ProductVersion"), std::string("1.0.0.0\0", 8));
    EXPECT_EQ(QueryVersionValue(record, "\\stringfileinfo\\041904e3\\fileversion"), kDated + '\0');
    // These strings are present but empty, so the answer is a single zero byte and not nullopt.
    for (const char* other : {"Comments", "CompanyName", "FileDescription", "InternalName", "LegalCopyright",
                              "LegalTrademarks", "OriginalFilename", "PrivateBuild", "ProductName", "SpecialBuild"})
        EXPECT_EQ(QueryVersionValue(record, std::string("\\StringFileInfo\\041904E3\\") + other), std::string(1, '\0'))
            << other;
    // The root exists and has no value, which gives an empty view; nullopt is kept for paths that
    // lead nowhere. The last path below goes one step beyond a block without children.
    EXPECT_EQ(QueryVersionValue(record, "\\"), std::string_view{});
    EXPECT_EQ(QueryVersionValue(record, "\\StringFileInfo\\040904B0\\FileVersion"), std::nullopt);
    EXPECT_EQ(QueryVersionValue(record, "\\VarFileInfo\\Translation\\More"), std::nullopt);
}

TEST(VersionRecord, SerializingRefusesWhatTheFormatCannotHold) {
    // A zero inside a key would end it early when read back, so it is refused at once.
    EXPECT_THROW(SerializeVersionBlock(Text(std::string("a\0b", 3), "")), std::invalid_argument);
    // Lengths are 16-bit fields, so 65535 is the most a block can state.
    EXPECT_THROW(SerializeVersionBlock(Text("A", std::string(70000, 'x'))), std::length_error);
    // Each child fits, but the parent's length does not: a child takes 6 bytes of header, 4 of
    // key, 2 of padding and 2 of value, and the next starts at 16, so 8000 of them need about
    // 128000 bytes.
    EXPECT_THROW(SerializeVersionBlock({"P", false, "", std::vector<VersionBlock>(8000, Text("Key", "1"))}),
                 std::length_error);
}

TEST(VersionRecord, DamagedRecordsGiveNothing) {
    const std::string path = "\\StringFileInfo\\041904E3\\FileVersion";
    const std::string good = SerializeVersionBlock(StandardVersionRecord(kDated, "1.0.0.0"));
    // A cut record gives nothing even where FileVersion itself lies before the cut, because the
    // root's length no longer fits the bytes present.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(QueryVersionValue(good.substr(0, n), path), std::nullopt) << n << " bytes";

    // The first child of the root ("StringFileInfo") starts at 20.
    auto withU16 = [&](std::size_t at, std::uint16_t v) {
        std::string bad = good;
        bad[at] = static_cast<char>(v & 0xFF);
        bad[at + 1] = static_cast<char>(v >> 8);
        return bad;
    };
    // Pins the offsets used below: the child's length is at 20, its value length at 22 and its key
    // at 26, after the 6-byte header. Should the root's key change length, this stops the test
    // before it damages the wrong bytes.
    ASSERT_EQ(good.substr(26, 15), std::string("StringFileInfo\0", 15));
    // A length of 0 would keep a walk over the children on the same block for ever.
    EXPECT_EQ(QueryVersionValue(withU16(20, 0), path), std::nullopt) << "child of length 0";
    // Six bytes are just the header, with no room for even an empty key and its zero.
    EXPECT_EQ(QueryVersionValue(withU16(20, 6), path), std::nullopt) << "child without key";
    EXPECT_EQ(QueryVersionValue(withU16(20, 0xFFFF), path), std::nullopt) << "child longer than its parent";
    EXPECT_EQ(QueryVersionValue(withU16(22, 0xFFFF), path), std::nullopt) << "value longer than its block";
    std::string unterminated = good;
    // Filling to the very end leaves no later zero that could be taken for the end of the key.
    std::fill(unterminated.begin() + 26, unterminated.end(), 'K');
    EXPECT_EQ(QueryVersionValue(unterminated, path), std::nullopt) << "key without its zero";
}

// ---- The version the About window shows -------------------------------------

TEST(FileVersionText, FollowsTheFirstTranslationOrGivesZeroZero) {
    const VersionBlock russian{"041904E3", false, "", {Text("FileVersion", kDated)}};
    const VersionBlock english{"040904B0", false, "", {Text("FileVersion", "5.6.7.8")}};
    // The Translation value picks the table: its first pair, written as eight hex digits, is the
    // key looked up. In "first translation decides" the Russian table comes first in the record,
    // yet the English version wins because its pair leads. An empty FileVersion gives an empty
    // text, since "0.0" is only for a version that was not found.
    const struct {
        const char* what;
        std::optional<std::string> bytes;
        std::string expected;
    } cases[] = {
        {"no file", std::nullopt, "0.0"},
        {"not an ELF file", "#!/bin/sh\necho zerkalon\n", "0.0"},
        {"ELF file without a record", test::MakeElf({true, false, false, {{".text", "code"}}}), "0.0"},
        {"record without a translation", ElfWithRecord(Record(std::nullopt, {russian})), "0.0"},
        {"translation shorter than 4 bytes", ElfWithRecord(Record(Pair(0x0419, 0x04E3).substr(0, 3), {russian})),
         "0.0"},
        {"no table for the translation", ElfWithRecord(Record(Pair(0x0419, 0x04E3), {english})), "0.0"},
        {"table without FileVersion",
         ElfWithRecord(Record(Pair(0x0419, 0x04E3), {{"041904E3", false, "", {Text("ProductVersion", "1.0")}}})),
         "0.0"},
        {"the build's record", ElfWithRecord(StandardVersionRecord(kDated, "1.0.0.0")), kDated},
        {"32-bit big-endian file", ElfWithRecord(StandardVersionRecord(kDated, "1"), false, true), kDated},
        {"first translation decides",
         ElfWithRecord(Record(Pair(0x0409, 0x04B0) + Pair(0x0419, 0x04E3), {russian, english})), "5.6.7.8"},
        {"value without its zero",
         ElfWithRecord(Record(Pair(0x0419, 0x04E3), {{"041904E3", false, "", {{"FileVersion", false, "1.2", {}}}}})),
         "1.2"},
        {"text up to the first zero",
         ElfWithRecord(Record(Pair(0x0419, 0x04E3),
                              {{"041904E3", false, "", {Text("FileVersion", std::string("3.4\0junk", 8))}}})),
         "3.4"},
        {"empty FileVersion", ElfWithRecord(StandardVersionRecord("", "1.0.0.0")), ""},
    };
    for (const auto& c : cases) {
        // A new directory for each row keeps a file from one row out of the next.
        TempDir dir;
        const std::string file = (dir.path() / "zerkalon").string();
        // Without bytes no file is made, so the path given to FileVersionText does not exist.
        if (c.bytes) dir.File("zerkalon", *c.bytes);
        EXPECT_EQ(FileVersionText(file), c.expected) << c.what;
    }
}

TEST(FileVersionText, ReadsTheRecordTheBuildEmbeds) {
    EXPECT_EQ(FileVersionText(ZK_PROBE_DATED), kDated);
    auto product = zerkalon::ReadVersionRecord(ZK_PROBE_DATED);
    // Stops the test here if there is no record, as the next line dereferences it.
    ASSERT_TRUE(product);
    EXPECT_EQ(QueryVersionValue(*product, "\\StringFileInfo\\041904E3\\ProductVersion"), std::string("1.0.0.0\0", 8));

    // By default both versions are the project version in four numbers.
    std::string quad = ZK_PROJECT_VERSION;
    while (std::count(quad.begin(), quad.end(), '.') < 3) quad += ".0";
    EXPECT_EQ(FileVersionText(ZK_PROBE), quad);
}
