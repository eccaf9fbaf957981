// The source text of zerkalon-cli, read in the encoding named with
// --encoding or else in the one its bytes show (see encoding_detection.h),
// as the rules and dictionary files always are (text_files.h). The words go
// out in the source text's encoding (FromWorkingText).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/text_encodings.h"

namespace zerkalon::cli {

// A file's text as the program works on it (Windows-1251), and the encoding
// it came in.
struct ReadText {
    std::string working;
    Encoding encoding = Encoding::Windows1251;
};

// A source text, in `forced` or in the encoding detected (plain ASCII:
// Windows-1251, which reads it the same). A character Windows-1251 lacks
// becomes the foreign-character stand-in, so no word holding one is found.
ReadText ReadSourceText(std::string bytes, std::optional<Encoding> forced);

}  // namespace zerkalon::cli
