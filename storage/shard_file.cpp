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
    if (line.size() <= name.size() + 1 || line.substr(0, name.size()) != name || line[name.size()] != ' ') return false;
    const std::string_view digits = line.substr(name.size() + 1);
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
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
    if (eol == std::string_view::npos || rest.substr(0, name.size()) != name) return false;
    const auto e = EncodingFromName(rest.substr(name.size(), eol - name.size()));
    if (!e) return false;
    encoding = *e;
    rest.remove_prefix(eol + 1);
    return true;
}

}  // namespace

std::string ShardFileHead(const ShardHead& head) {
    std::string out(kMagic);
    out += "\nlength " + std::to_string(head.length);
    out += "\nended-at-nul " + std::to_string(head.endedAtNul ? 1 : 0);
    out += "\nbreak-adds-empty-line " + std::to_string(head.breakAddsEmptyLine ? 1 : 0);
    out += "\nlower-case " + std::to_string(head.lowerCase ? 1 : 0);
    out += "\nencoding ";
    out += EncodingName(head.encoding);
    out += "\nwords " + std::to_string(head.wordCount) + "\n";
    return out;
}

std::size_t ShardFileStartSize() { return kMagic.size() + 1; }

bool StartsAsShardFile(std::string_view start) {
    return start.substr(0, kMagic.size()) == kMagic && start.size() > kMagic.size() && start[kMagic.size()] == '\n';
}

std::optional<ShardFile> ParseShardFile(std::string_view rest) {
    if (rest.substr(0, kMagic.size() + 1) != std::string(kMagic) + "\n") return std::nullopt;
    rest.remove_prefix(kMagic.size() + 1);
    ShardFile p;
    ShardHead& h = p.head;
    if (!Field(rest, "length", h.length) || !Flag(rest, "ended-at-nul", h.endedAtNul) ||
        !Flag(rest, "break-adds-empty-line", h.breakAddsEmptyLine) || !Flag(rest, "lower-case", h.lowerCase) ||
        !EncodingField(rest, h.encoding) || !Field(rest, "words", h.wordCount)) {
        return std::nullopt;
    }
    const std::string_view words = rest;
    for (std::uint64_t k = 0; k < h.wordCount; ++k) {
        const std::size_t eol = rest.find('\n');
        if (eol == std::string_view::npos) return std::nullopt;
        if (rest.substr(0, eol).find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(eol + 1);
    }
    // Nothing after the last word.
    if (!rest.empty()) return std::nullopt;
    p.words = words;
    return p;
}

}  // namespace zerkalon
