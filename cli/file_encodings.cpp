#include "file_encodings.h"

#include "cp1251_utf8.h"
#include "encoding_detection.h"

namespace zerkalon::cli {
namespace {

std::size_t Occurrences(std::string_view text, std::string_view piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

}  // namespace

ReadText ReadSourceText(std::string bytes, std::optional<Encoding> forced) {
    const Encoding encoding = forced ? *forced : DetectEncoding(bytes);
    // A Windows-1251 text is its own working text: no second copy of a large text.
    if (encoding == Encoding::Windows1251) return {std::move(bytes), encoding};
    return {ToWorkingText(bytes, encoding), encoding};
}

ReadText ReadDataFile(std::string_view bytes) {
    const Encoding encoding = DetectEncoding(bytes);
    if (encoding == Encoding::Windows1251) return {std::string(bytes), encoding};
    const DecodedText decoded = DecodeToUtf8(bytes, encoding);
    std::string working = Utf8ToWorkingText(decoded.utf8);
    // Every stand-in must be a U+0098 of the file's own: any other is a
    // character the working text lost.
    if (!decoded.exact || Occurrences(working, std::string(1, kForeignCharacter)) !=
                              Occurrences(decoded.utf8, Cp1251ToUtf8(std::string(1, kForeignCharacter)))) {
        throw EncodingProblem{"it is not valid " + std::string(EncodingName(encoding)) +
                              ", or holds characters that Windows-1251 lacks"};
    }
    return {std::move(working), encoding};
}

std::string WriteDataFile(std::string_view working, Encoding encoding) {
    EncodedText out = FromWorkingText(working, encoding);
    if (!out.exact) throw EncodingProblem{std::string(EncodingName(encoding)) + " lacks some of its characters"};
    return std::move(out.bytes);
}

}  // namespace zerkalon::cli
