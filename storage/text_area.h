// The text a text area holds: its line breaks, its capacity, its status text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/counts_text.h"
#include "engine/errors.h"

namespace zerkalon {

// The most a text area holds: 256 MiB of text (after line breaks became
// CR LF). A larger text is refused with TextAreaCapacityError.
inline constexpr std::size_t kTextAreaCapacity = std::size_t{256} << 20;
inline constexpr const char* kTextAreaCapacityMessage = "Text is larger than a text area holds";

class TextAreaCapacityError : public Error {
public:
    TextAreaCapacityError() : Error(kTextAreaCapacityMessage) {}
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

// The status text of an area holding `text`: the engine's CountsText of
// CountText(text), "Количество строк: N, Количество символов: M" in
// Windows-1251.
std::string CountsText(std::string_view text);

}  // namespace zerkalon
