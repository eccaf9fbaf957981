#include "storage/text_area.h"

#include <cstring>
#include <utility>

namespace zerkalon {

namespace {

// The length of the text with every line break made CR LF.
std::size_t NormalizedSize(std::string_view bytes) {
    const LineBreakKinds k = CountLineBreakKinds(bytes);
    return bytes.size() + k.lf + k.cr;
}

std::string_view UpToNul(std::string_view bytes) {
    // An empty view may have no data at all, which memchr must not be given.
    if (bytes.empty()) return bytes;
    if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size()))
        return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
    return bytes;
}

}  // namespace

LineBreakKinds CountLineBreakKinds(std::string_view text) {
    // Lines are long next to a byte: jump from LF to LF and from CR to CR
    // (memchr looks at many bytes at once).
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const auto each = [&](char c, auto&& found) {
        for (const char* p = begin; p != end;) {
            const auto* at = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
            if (!at) break;
            found(at);
            p = at + 1;
        }
    };
    LineBreakKinds k;
    std::size_t lfs = 0, crs = 0;
    each('\n', [&](const char* lf) {
        ++lfs;
        if (lf != begin && lf[-1] == '\r') ++k.crlf;
    });
    each('\r', [&](const char*) { ++crs; });
    k.lf = lfs - k.crlf;
    k.cr = crs - k.crlf;
    return k;
}

std::string NormalizeTextAreaTextInPlace(std::string&& bytes, std::size_t capacity) {
    bytes.resize(UpToNul(bytes).size());
    const std::size_t size = NormalizedSize(bytes);
    if (size > capacity) throw TextAreaCapacityError();
    if (size == bytes.size()) return std::move(bytes);
    return NormalizeTextAreaText(std::string_view(bytes), capacity);
}

std::string NormalizeTextAreaText(std::string_view bytes, std::size_t capacity) {
    bytes = UpToNul(bytes);
    // Size first, so a text over the limit is refused before it is copied.
    const std::size_t size = NormalizedSize(bytes);
    if (size > capacity) throw TextAreaCapacityError();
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

}  // namespace zerkalon
