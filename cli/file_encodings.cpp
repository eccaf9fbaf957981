#include "cli/file_encodings.h"

#include "storage/encoding_detection.h"

namespace zerkalon::cli {

ReadText ReadSourceText(std::string bytes, std::optional<Encoding> forced) {
    const Encoding encoding = forced ? *forced : DetectEncoding(bytes);
    // A Windows-1251 text is its own working text: no second copy of a large text.
    if (encoding == Encoding::Windows1251) return {std::move(bytes), encoding};
    return {ToWorkingText(bytes, encoding), encoding};
}

}  // namespace zerkalon::cli
