/*
 * Reads and edits byte strings by 1-based position; out of range, reading throws, inserting clamps
 * and deleting does nothing.
 */
#include "engine/text_ops.h"

#include "engine/errors.h"

namespace zerkalon {

char CharAt(std::string_view text, long long position) {
    if (position < 1 || position > static_cast<long long>(text.size())) {
        throw PositionError("Range check error");
    }
    return text[static_cast<std::size_t>(position - 1)];
}

void InsertText(std::string_view what, std::string& target, long long position) {
    if (what.empty()) return;
    long long at = position < 1 ? 0 : position - 1;
    // std::string::insert throws for an offset past the size, so the clamp comes first.
    if (at > static_cast<long long>(target.size())) at = static_cast<long long>(target.size());
    target.insert(static_cast<std::size_t>(at), what);
}

void DeleteText(std::string& text, long long position, long long count) {
    const long long len = static_cast<long long>(text.size());
    if (position < 1 || position > len || count <= 0) return;
    // Length 5, position 4 leaves 2, so a count of 9 erases 2; position + count, which could
    // overflow, is never formed.
    const long long avail = len - position + 1;
    text.erase(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count < avail ? count : avail));
}

}  // namespace zerkalon
