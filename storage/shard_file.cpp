/*
 * Writes the words collected from one shard as a small text format and reads it back.
 * ShardFileText puts out a first line, six named header lines and then the words; ParseShardFile
 * takes the same fields in the same order from a view that each helper shortens as it succeeds, so
 * writer and reader have to change together. Parsing is all or nothing, with nullopt for a header
 * or list that does not fit.
 */
#include "storage/shard_file.h"

#include <charconv>
#include <cstdint>

namespace zerkalon {
namespace {

constexpr std::string_view kMagic = "zerkalon-part 1";

// Reads "name value\n" at the front of `rest`.
bool Field(std::string_view& rest, std::string_view name, std::uint64_t& value) {
    const std::size_t eol = rest.find('\n');
    if (eol == std::string_view::npos) return false;
    const std::string_view line = rest.substr(0, eol);
    // The length test comes first so that line[name.size()] is in range, and it asks for at least
    // one character after the space: for "words", "words 3" passes and "words " does not.
    if (line.size() <= name.size() + 1 || line.substr(0, name.size()) != name || line[name.size()] != ' ') return false;
    const std::string_view digits = line.substr(name.size() + 1);
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so "12x" is caught by the pointer
    // test and an overflowing number by ec.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
    rest.remove_prefix(eol + 1);
    return true;
}

bool Flag(std::string_view& rest, std::string_view name, bool& flag) {
    std::uint64_t v = 0;
    if (!Field(rest, name, v) || v > 1) return false;
    flag = v == 1;
    return true;
}

bool EncodingField(std::string_view& rest, Encoding& encoding) {
    constexpr std::string_view name = "encoding ";
    const std::size_t eol = rest.find('\n');
    // `name` ends in its space and holds no LF, so once it matches, eol is at least name.size()
    // and the subtraction below cannot wrap.
    if (eol == std::string_view::npos || rest.substr(0, name.size()) != name) return false;
    const auto e = EncodingFromName(rest.substr(name.size(), eol - name.size()));
    if (!e) return false;
    encoding = *e;
    rest.remove_prefix(eol + 1);
    return true;
}

}  // namespace

std::string ShardFileText(const CollectedWords& c, bool lowerCase, Encoding encoding) {
    std::string out(kMagic);
    out += "\nlength " + std::to_string(c.length);
    out += "\nended-at-nul " + std::to_string(c.endedAtNul ? 1 : 0);
    out += "\nbreak-adds-empty-line " + std::to_string(c.breakAddsEmptyLine ? 1 : 0);
    out += "\nlower-case " + std::to_string(lowerCase ? 1 : 0);
    out += "\nencoding ";
    out += EncodingName(encoding);
    out += "\nwords " + std::to_string(c.words.Count()) + "\n";
    out.reserve(out.size() + c.words.LineBytes() + c.words.Count());
    c.words.ForEach([&out](std::string_view w) {
        out += w;
        out += '\n';
    });
    return out;
}

std::size_t ShardFileStartSize() { return kMagic.size() + 1; }

bool StartsAsShardFile(std::string_view start) {
    // The LF belongs to the test: without it "zerkalon-part 10" would pass as this format.
    return start.substr(0, kMagic.size()) == kMagic && start.size() > kMagic.size() && start[kMagic.size()] == '\n';
}

std::optional<ShardFile> ParseShardFile(std::string_view rest) {
    if (rest.substr(0, kMagic.size() + 1) != std::string(kMagic) + "\n") return std::nullopt;
    rest.remove_prefix(kMagic.size() + 1);
    ShardFile p;
    std::uint64_t count = 0;
    if (!Field(rest, "length", p.words.length) || !Flag(rest, "ended-at-nul", p.words.endedAtNul) ||
        !Flag(rest, "break-adds-empty-line", p.words.breakAddsEmptyLine) || !Flag(rest, "lower-case", p.lowerCase) ||
        !EncodingField(rest, p.encoding) || !Field(rest, "words", count)) {
        return std::nullopt;
    }
    const char* end = rest.data() + rest.size();
    // A count larger than the list ends at the first missing LF, so the loop is bounded by the
    // bytes present.
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::size_t eol = rest.find('\n');
        if (eol == std::string_view::npos) return std::nullopt;
        const std::string_view word = rest.substr(0, eol);
        // The length 2 is given because a view made from the bare literal would stop at its NUL.
        if (word.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos) return std::nullopt;
        p.words.words.Offer(word, end);
        rest.remove_prefix(eol + 1);
    }
    p.words.words.Flush();
    // Every word listed once, nothing after the last.
    if (!rest.empty() || p.words.words.Count() != count) return std::nullopt;
    return p;
}

}  // namespace zerkalon
