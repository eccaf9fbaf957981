#include "storage/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

#include <unicode/uchar.h>

#include "storage/cp1251_utf8.h"
#include "storage/file_lock.h"
#include "storage/safe_save.h"

namespace zerkalon {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Section and key names match in any letter case, Cyrillic included: each
// byte's character, case-folded (within the code page, folding pairs exactly
// the letters that have both cases).
char32_t FoldedName(char c) {
    return static_cast<char32_t>(
        u_foldCase(static_cast<UChar32>(Cp1251ToUnicode(static_cast<unsigned char>(c))), U_FOLD_CASE_DEFAULT));
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldedName(a[i]) != FoldedName(b[i])) return false;
    return true;
}

// A name in one form for all its letter cases, as a key of the section index.
std::string FoldedNameKey(std::string_view name) {
    std::string key;
    key.reserve(name.size() * 4);
    for (const char c : name) {
        const char32_t folded = FoldedName(c);
        key.append(reinterpret_cast<const char*>(&folded), sizeof folded);
    }
    return key;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// One line of the file: [start, contentEnd) is its text, [contentEnd, end)
// its line break (CR LF, LF or CR; none on an unterminated last line).
struct Line {
    std::size_t start, contentEnd, end;
};

class LineCursor {
public:
    explicit LineCursor(std::string_view bytes, std::size_t from = 0) : bytes_(bytes), pos_(from) {}
    bool Next(Line& line) {
        if (pos_ >= bytes_.size()) return false;
        line.start = pos_;
        std::size_t p = std::min(NextOf('\r', nextCr_), NextOf('\n', nextLf_));
        line.contentEnd = p;
        if (p < bytes_.size() && bytes_[p] == '\r') ++p;
        if (p < bytes_.size() && bytes_[p] == '\n') ++p;
        line.end = p;
        pos_ = p;
        return true;
    }

private:
    // The next `c` at or after pos_, found with memchr and remembered, so a
    // huge file is scanned at memory speed.
    std::size_t NextOf(char c, std::size_t& cached) {
        if (cached != kUnknown && cached >= pos_) return cached;
        const void* hit = std::memchr(bytes_.data() + pos_, c, bytes_.size() - pos_);
        cached = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes_.data()) : bytes_.size();
        return cached;
    }

    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::string_view bytes_;
    std::size_t pos_;
    std::size_t nextCr_ = kUnknown, nextLf_ = kUnknown;
};

// The name of a section header line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view content) {
    content = Trim(content);
    if (content.empty() || content.front() != '[') return std::nullopt;
    const std::size_t close = content.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(content.substr(1, close - 1));
}

// Key and raw value of a key line, or nullopt for any other line.
struct KeyLine {
    std::string_view key, value;
    std::size_t valueOffset;  // where the value's text starts, blanks after "=" included in the prefix
};
std::optional<KeyLine> ParseKeyLine(std::string_view content) {
    const std::string_view trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
    const std::size_t eq = content.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::size_t valueStart = eq + 1;
    while (valueStart < content.size() && IsBlank(content[valueStart])) ++valueStart;
    return KeyLine{Trim(content.substr(0, eq)), Trim(content.substr(eq + 1)), valueStart};
}

// Where a key lives in the file.
struct Location {
    bool sectionFound = false;
    std::size_t insertAt = 0;       // after the section's last non-blank line
    bool insertNeedsBreak = false;  // that line has no line break
    bool keyFound = false;
    Line keyLine{};
    std::string_view value;
    std::size_t valueOffset = 0;
};

// Looks for the section's first header at or after `from`, then for the key
// in that section.
Location Find(std::string_view bytes, std::string_view section, std::string_view key, std::size_t from = 0) {
    Location loc;
    LineCursor cursor(bytes, from);
    Line line{};
    while (cursor.Next(line)) {
        const auto name = SectionName(bytes.substr(line.start, line.contentEnd - line.start));
        if (name && SameName(*name, section)) {
            loc.sectionFound = true;
            break;
        }
    }
    if (!loc.sectionFound) return loc;
    loc.insertAt = line.end;
    loc.insertNeedsBreak = line.end == line.contentEnd;
    while (cursor.Next(line)) {
        const std::string_view content = bytes.substr(line.start, line.contentEnd - line.start);
        if (SectionName(content)) break;
        if (!Trim(content).empty()) {
            loc.insertAt = line.end;
            loc.insertNeedsBreak = line.end == line.contentEnd;
        }
        if (const auto kl = ParseKeyLine(content); kl && SameName(kl->key, key)) {
            loc.keyFound = true;
            loc.keyLine = line;
            loc.value = kl->value;
            loc.valueOffset = kl->valueOffset;
            return loc;
        }
    }
    return loc;
}

// For a text that ends in a line break: whether its last line is blank.
bool EndsWithBlankLine(std::string_view text) {
    text.remove_suffix(text.ends_with("\r\n") ? 2 : 1);
    const std::size_t lastBreak = text.find_last_of("\r\n");
    const std::string_view last = lastBreak == std::string_view::npos ? text : text.substr(lastBreak + 1);
    return Trim(last).empty();
}

std::string Unquote(std::string_view value) {
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (value.size() > kIniValueMax) value = value.substr(0, kIniValueMax);
    return std::string(value);
}

// The value as written so that reading gives `value` back.
std::string Encode(std::string_view value) {
    const bool edgeBlank = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    const bool quoted = value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
    std::string out;
    out.reserve(value.size() + 2);
    if (edgeBlank || quoted) out += '"';
    out += value;
    if (edgeBlank || quoted) out += '"';
    return out;
}

// Names are the program's own constants; one that could not be read back as
// the same name is a mistake in the caller.
void CheckName(std::string_view name, bool isSection) {
    bool bad = name.empty() || name != Trim(name) ||
               name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    if (!bad && isSection) bad = name.find(']') != std::string_view::npos;
    if (!bad && !isSection)
        bad = name.find('=') != std::string_view::npos || name.front() == ';' || name.front() == '[';
    if (bad) throw std::invalid_argument("unusable settings " + std::string(isSection ? "section" : "key") + " name");
}

// The file's bytes with the key set to the (encoded) value: replaced in its
// line, else added at the end of its section, else in a new section at the
// end. Every other byte stays.
std::string WithValue(const std::string& bytes, std::string_view section, std::string_view key,
                      const std::string& encoded) {
    const Location loc = Find(bytes, section, key);
    std::string updated;
    updated.reserve(bytes.size() + section.size() + key.size() + encoded.size() + 16);
    if (loc.keyFound) {
        updated.append(bytes, 0, loc.keyLine.start + loc.valueOffset);
        updated += encoded;
        updated += "\r\n";
        updated.append(bytes, loc.keyLine.end, std::string::npos);
    } else if (loc.sectionFound) {
        updated.append(bytes, 0, loc.insertAt);
        if (loc.insertNeedsBreak) updated += "\r\n";
        updated.append(key).append("=").append(encoded).append("\r\n");
        updated.append(bytes, loc.insertAt, std::string::npos);
    } else {
        updated = bytes;
        if (!updated.empty()) {
            if (updated.back() != '\n' && updated.back() != '\r') updated += "\r\n";
            if (!EndsWithBlankLine(updated)) updated += "\r\n";  // a blank line between sections
        }
        updated.append("[").append(section).append("]\r\n");
        updated.append(key).append("=").append(encoded).append("\r\n");
    }
    return updated;
}

}  // namespace

std::string UnableToWriteMessage(const std::string& path) { return "Unable to write to " + path; }

std::optional<int> ParseIniInteger(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    long long magnitude = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

void IniFile::Load() {
    bytes_.clear();
    sections_.clear();
    indexed_ = false;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        state_ = State::Missing;
        return;
    }
    try {
        bytes_ = ReadRegularFile(path_, kIniFileMax);
        state_ = State::Read;
    } catch (const FileOpenError&) {
        state_ = State::Unreadable;
    }
}

void IniFile::Index() {
    sections_.clear();
    LineCursor cursor(bytes_);
    Line line{};
    while (cursor.Next(line)) {
        if (const auto name = SectionName(std::string_view(bytes_).substr(line.start, line.contentEnd - line.start)))
            sections_.emplace(FoldedNameKey(*name), line.start);  // the first one counts
    }
    indexed_ = true;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) {
    if (state_ == State::NotRead) Load();
    if (!indexed_) Index();
    section = Trim(section);
    const auto header = sections_.find(FoldedNameKey(section));
    if (header == sections_.end()) return std::string(def);
    const Location loc = Find(bytes_, section, Trim(key), header->second);
    if (!loc.keyFound) return std::string(def);
    std::string value = Unquote(loc.value);
    // Like any text handed out by a settings reader, a value ends at a NUL.
    if (const auto nul = value.find('\0'); nul != std::string::npos) value.resize(nul);
    return value;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) {
    const std::string value = ReadString(section, key, "");
    return ParseIniInteger(value).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    WriteStrings({IniValue{std::string(section), std::string(key), std::string(value)}});
}

void IniFile::WriteStrings(const std::vector<IniValue>& values) {
    for (const auto& v : values) {
        CheckName(v.section, true);
        CheckName(v.key, false);
        if (v.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            throw SettingsWriteError(UnableToWriteMessage(path_));
    }
    // Always against the file as it is now, and under the lock other writers
    // take too, so nothing written meanwhile is lost.
    const FolderLock lock(path_);
    Load();
    if (state_ == State::Unreadable) throw SettingsWriteError(UnableToWriteMessage(path_));

    std::string updated = bytes_;
    for (const auto& v : values) updated = WithValue(updated, v.section, v.key, Encode(v.value));
    if (state_ == State::Read && updated == bytes_) return;
    try {
        SaveFile(path_, updated);
    } catch (const StorageError&) {
        throw SettingsWriteError(UnableToWriteMessage(path_));
    }
    bytes_ = std::move(updated);
    state_ = State::Read;
    indexed_ = false;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace zerkalon
