// The text a text area holds: its line breaks and its capacity.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "storage/errors.h"

namespace zerkalon {

// The most a text area holds: 256 MiB of text (after line breaks became
// CR LF). A larger text is refused with TextAreaCapacityError.
inline constexpr std::size_t kTextAreaCapacity = std::size_t{256} << 20;
inline constexpr const char* kTextAreaCapacityMessage = "Text is larger than a text area holds";

class TextAreaCapacityError : public StorageError {
public:
    TextAreaCapacityError() : StorageError(kTextAreaCapacityMessage) {}
};

// The line breaks of a text by kind: CR LF pairs, lone LF, lone CR (LF CR
// is a lone LF, then a CR that starts whatever follows).
struct LineBreakKinds {
    std::size_t crlf = 0, lf = 0, cr = 0;
};
LineBreakKinds CountLineBreakKinds(std::string_view text);

// The text as a text area holds it: cut at the first NUL byte, then every
// line break made CR LF (CR LF stays, a lone CR or LF becomes CR LF, so LF CR
// is two breaks). TextAreaCapacityError when the result would exceed `capacity`.
std::string NormalizeTextAreaText(std::string_view bytes, std::size_t capacity = kTextAreaCapacity);
// The same for a text that is no longer needed: when its line breaks are
// CR LF already, it is the result itself, with no copy made.
std::string NormalizeTextAreaTextInPlace(std::string&& bytes, std::size_t capacity = kTextAreaCapacity);

}  // namespace zerkalon
