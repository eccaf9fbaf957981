#include "text_area.h"

#include <cstring>

namespace zerkalon {

std::string NormalizeMemoText(std::string_view bytes, std::size_t capacity) {
    if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size()))
        bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
    // Size first, so a text over the limit is refused before it is copied.
    std::size_t size = bytes.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            else ++size;
        } else if (bytes[i] == '\n') {
            ++size;
        }
    }
    if (size > capacity) throw EMemoCapacityError();
    if (size == bytes.size()) return std::string(bytes);
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void AssignText(TextArea& area, std::string_view bytes) {
    std::string text = NormalizeMemoText(bytes);
    if (area.Text() == text) return;
    area.SetText(std::move(text));
}

std::string CountsText(std::string_view text) {
    std::size_t breaks = 0;
    std::size_t lastLineStart = 0;
    for (std::size_t pos = text.find("\r\n"); pos != std::string_view::npos; pos = text.find("\r\n", pos + 2)) {
        ++breaks;
        lastLineStart = pos + 2;
    }
    const std::size_t lines = breaks + 1 - (lastLineStart == text.size() ? 1 : 0);
    // "Количество строк: " and ", Количество символов: " in Windows-1251.
    static const std::string kLines = "\xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xF1\xF2\xF0\xEE\xEA: ";
    static const std::string kChars =
        ", \xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xF1\xE8\xEC\xE2\xEE\xEB\xEE\xE2: ";
    return kLines + std::to_string(lines) + kChars + std::to_string(text.size());
}

}  // namespace zerkalon
