#include "ini_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <stdexcept>

#include "cp1251_case.h"
#include "file_io.h"

namespace zerkalon {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperByte(a[i]) != UpperByte(b[i])) return false;
    return true;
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
        std::size_t p = bytes_.find_first_of("\r\n", pos_);
        if (p == std::string_view::npos) p = bytes_.size();
        line.contentEnd = p;
        if (p < bytes_.size() && bytes_[p] == '\r') ++p;
        if (p < bytes_.size() && bytes_[p] == '\n' && (p == line.contentEnd || bytes_[p - 1] == '\r')) ++p;
        line.end = p;
        pos_ = p;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t pos_;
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
    std::size_t insertAt = 0;         // after the section's last non-blank line
    bool insertNeedsBreak = false;    // that line has no line break
    bool keyFound = false;
    Line keyLine{};
    std::string_view value;
    std::size_t valueOffset = 0;
};

Location Find(std::string_view bytes, std::string_view section, std::string_view key) {
    Location loc;
    LineCursor cursor(bytes);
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

void CheckName(std::string_view name, bool isSection) {
    const bool bad = name.empty() || name != Trim(name) || name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos ||
                     (isSection ? name.find(']') != std::string_view::npos
                                : name.find('=') != std::string_view::npos || name.front() == ';' || name.front() == '[');
    if (bad) throw std::invalid_argument("unusable settings " + std::string(isSection ? "section" : "key") + " name");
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
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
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
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        state_ = State::Missing;
        return;
    }
    try {
        bytes_ = ReadFileBytes(path_);
        state_ = State::Read;
    } catch (const EFOpenError&) {
        state_ = State::Unreadable;
    }
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) {
    if (state_ == State::NotRead) Load();
    const Location loc = Find(bytes_, section, key);
    if (!loc.keyFound) return std::string(def);
    return Unquote(loc.value);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) {
    const std::string value = ReadString(section, key, "");
    return ParseIniInteger(value).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    CheckName(section, true);
    CheckName(key, false);
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw EIniFileException(UnableToWriteMessage(path_));
    // Always against the file as it is now, so nothing written meanwhile is lost.
    Load();
    if (state_ == State::Unreadable) throw EIniFileException(UnableToWriteMessage(path_));

    const std::string encoded = Encode(value);
    const Location loc = Find(bytes_, section, key);
    std::string updated;
    if (loc.keyFound) {
        updated.reserve(bytes_.size() + encoded.size() + 2);
        updated.append(bytes_, 0, loc.keyLine.start + loc.valueOffset);
        updated += encoded;
        updated += "\r\n";
        updated.append(bytes_, loc.keyLine.end, std::string::npos);
    } else if (loc.sectionFound) {
        updated.append(bytes_, 0, loc.insertAt);
        if (loc.insertNeedsBreak) updated += "\r\n";
        updated.append(key).append("=").append(encoded).append("\r\n");
        updated.append(bytes_, loc.insertAt, std::string::npos);
    } else {
        updated = bytes_;
        if (!updated.empty()) {
            if (updated.back() != '\n' && updated.back() != '\r') updated += "\r\n";
            // A blank line between sections, unless the file already ends in one.
            Line last{};
            std::size_t lastStart = 0;
            LineCursor cursor(updated);
            while (cursor.Next(last)) lastStart = last.start;
            if (!Trim(std::string_view(updated).substr(lastStart, last.contentEnd - lastStart)).empty())
                updated += "\r\n";
        }
        updated.append("[").append(section).append("]\r\n");
        updated.append(key).append("=").append(encoded).append("\r\n");
    }
    if (state_ == State::Read && updated == bytes_) return;
    try {
        WriteFileBytes(path_, updated);
    } catch (const Error&) {
        throw EIniFileException(UnableToWriteMessage(path_));
    }
    bytes_ = std::move(updated);
    state_ = State::Read;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace zerkalon
