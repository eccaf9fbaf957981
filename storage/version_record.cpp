/*
 * Turns a tree of VersionBlock into the bytes of a version record, and finds single values in such
 * bytes again. Writing is recursive: a block's header is filled in once its children have been
 * appended. Reading follows a path from the root, one key at a time, and checks a block's bounds
 * against its parent before using it. A program's version takes two lookups, as the translation
 * found first gives the key for the second. The views handed out point into the record, which must
 * outlive them.
 */
#include "storage/version_record.h"

#include <algorithm>
#include <stdexcept>

#include "storage/elf_section.h"

namespace zerkalon {
namespace {

constexpr std::size_t kBlockHeader = 6;  // length, valueLength, type

// Rounds up to a multiple of 4: 18 gives 21 & ~3 = 20, and 20 stays 20.
std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Bytes E3 04 give 0x04E3. The casts keep a byte above 0x7F from turning negative and spoiling the
// high half. The caller makes sure that at + 1 is inside.
std::uint16_t GetU16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

void PutU16(std::string& out, std::size_t at, std::size_t value) {
    // Checked while the value is still a size_t; after the casts below an oversized length would
    // just look small.
    if (value > 0xFFFF) throw std::length_error("version record too large");
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

void PadTo4(std::string& out) { out.resize(Align4(out.size()), '\0'); }

// Appends the block at the end of `out`, which already sits on a multiple of 4.
void AppendBlock(const VersionBlock& block, std::string& out) {
    if (block.key.find('\0') != std::string::npos) throw std::invalid_argument("version record key holds a zero byte");
    const std::size_t start = out.size();
    // The header starts as zeros because the length is known only after the children are in.
    out.append(kBlockHeader, '\0');
    out += block.key;
    out.push_back('\0');
    PadTo4(out);
    // Text "1.2" counts as 4 bytes, and an empty text as 1.
    const std::size_t valueLength = block.value.size() + (block.text ? 1 : 0);
    out += block.value;
    if (block.text) out.push_back('\0');
    for (const VersionBlock& child : block.children) {
        // Padding goes before a child, not after the last one, so a block's length leaves out the
        // padding that follows it.
        PadTo4(out);
        AppendBlock(child, out);
    }
    // A "Translation" block with a 4-byte value gets length 24: 6 of header, 12 of key, 2 of
    // padding, 4 of value.
    PutU16(out, start, out.size() - start);
    PutU16(out, start + 2, valueLength);
    PutU16(out, start + 4, block.text ? 1 : 0);
}

// A block as found in the record; offsets are from the start of the record.
struct Block {
    std::string_view key;
    std::string_view value;
    std::size_t childrenBegin = 0;
    std::size_t end = 0;
};

// Reads the block at `at`, which must lie wholly before `limit`.
std::optional<Block> ReadBlock(std::string_view record, std::size_t at, std::size_t limit) {
    // The first test keeps limit - at from wrapping round.
    if (at > limit || limit - at < kBlockHeader) return std::nullopt;
    const std::size_t length = GetU16(record, at);
    const std::size_t valueLength = GetU16(record, at + 2);
    if (length <= kBlockHeader || length > limit - at) return std::nullopt;
    Block b;
    b.end = at + length;
    const std::size_t keyBegin = at + kBlockHeader;
    const std::size_t keyEnd = record.find('\0', keyBegin);
    // The search runs to the end of the record, so a zero byte found in a later block must not end
    // this key.
    if (keyEnd == std::string_view::npos || keyEnd >= b.end) return std::nullopt;
    b.key = record.substr(keyBegin, keyEnd - keyBegin);
    // A block without a value may end right after its key, before the next multiple of 4. Without
    // the min, the subtraction below would wrap.
    const std::size_t valueBegin = std::min(Align4(keyEnd + 1), b.end);
    if (valueLength > b.end - valueBegin) return std::nullopt;
    b.value = record.substr(valueBegin, valueLength);
    // For a block without children this can lie past the end; FindChild then makes no pass.
    b.childrenBegin = Align4(valueBegin + valueLength);
    return b;
}

bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The child of `parent` whose key is `key`.
std::optional<Block> FindChild(std::string_view record, const Block& parent, std::string_view key) {
    // Each pass moves forward, since ReadBlock accepts no length of 6 or less. A malformed child
    // ends the search, because its length is what leads to the next one. Of equal keys the first
    // wins.
    for (std::size_t at = parent.childrenBegin; at < parent.end;) {
        const std::optional<Block> child = ReadBlock(record, at, parent.end);
        if (!child) return std::nullopt;
        if (SameKey(child->key, key)) return child;
        at = Align4(child->end);
    }
    return std::nullopt;
}

std::string HexWord(std::uint16_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4) s[i] = kDigits[v & 0xF];
    return s;
}

}  // namespace

std::string SerializeVersionBlock(const VersionBlock& root) {
    std::string out;
    AppendBlock(root, out);
    return out;
}

VersionBlock StandardVersionRecord(std::string_view fileVersion, std::string_view productVersion) {
    auto text = [](std::string key, std::string_view value) {
        return VersionBlock{std::move(key), true, std::string(value), {}};
    };
    VersionBlock strings{HexWord(kRussianLanguage) + HexWord(kCodePage1251), false, "", {}};
    for (const char* key : {"Comments", "CompanyName", "FileDescription"}) strings.children.push_back(text(key, ""));
    strings.children.push_back(text("FileVersion", fileVersion));
    for (const char* key :
         {"InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename", "PrivateBuild", "ProductName"})
        strings.children.push_back(text(key, ""));
    strings.children.push_back(text("ProductVersion", productVersion));
    strings.children.push_back(text("SpecialBuild", ""));

    // Low byte first, language before code page: 19 04 E3 04.
    const std::string translation{static_cast<char>(kRussianLanguage & 0xFF), static_cast<char>(kRussianLanguage >> 8),
                                  static_cast<char>(kCodePage1251 & 0xFF), static_cast<char>(kCodePage1251 >> 8)};
    return VersionBlock{
        "VERSION_INFO",
        false,
        "",
        {
            VersionBlock{"StringFileInfo", false, "", {std::move(strings)}},
            VersionBlock{"VarFileInfo", false, "", {VersionBlock{"Translation", false, translation, {}}}},
        }};
}

std::optional<std::string_view> QueryVersionValue(std::string_view record, std::string_view path) {
    std::optional<Block> block = ReadBlock(record, 0, record.size());
    while (block && !path.empty()) {
        const std::size_t sep = path.find('\\');
        const std::string_view key = path.substr(0, sep);
        // For "\VarFileInfo\Translation" the first key is empty and skipped, so the root block
        // stays current; the last key leaves the path empty and ends the loop.
        path = sep == std::string_view::npos ? std::string_view{} : path.substr(sep + 1);
        if (!key.empty()) block = FindChild(record, *block, key);
    }
    if (!block) return std::nullopt;
    return block->value;
}

std::optional<std::string> ReadVersionRecord(const std::string& path) {
    return ReadElfSection(path, kVersionRecordSection, kMaxVersionRecordSize);
}

std::string FileVersionFromRecord(std::string_view record) {
    const std::string none = "0.0";
    const std::optional<std::string_view> translation = QueryVersionValue(record, "\\VarFileInfo\\Translation");
    if (!translation || translation->size() < 4) return none;
    const std::string key = HexWord(GetU16(*translation, 0)) + HexWord(GetU16(*translation, 2));
    // The path is a temporary, but the result points into the record and stays valid after this
    // statement.
    const std::optional<std::string_view> version =
        QueryVersionValue(record, "\\StringFileInfo\\" + key + "\\FileVersion");
    if (!version) return none;
    // Without a zero byte find gives npos, and the whole value is taken.
    return std::string(version->substr(0, version->find('\0')));
}

std::string FileVersionText(const std::string& path) {
    const std::optional<std::string> record = ReadVersionRecord(path);
    return record ? FileVersionFromRecord(*record) : "0.0";
}

}  // namespace zerkalon
