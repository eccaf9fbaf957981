// The encodings of zerkalon-cli's files: the source text is read in the
// encoding named with --encoding, or else in the one its bytes show (see
// encoding_detection.h), as the rules and dictionary files always are; the
// words go out in the source text's encoding (FromWorkingText) and a
// dictionary is written back in its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text_encodings.h"

namespace zerkalon::cli {

// A file's text as the program works on it (Windows-1251), and the encoding
// it came in.
struct ReadText {
    std::string working;
    Encoding encoding = Encoding::Windows1251;
};

// A file that cannot be read faithfully; `reason` completes "cannot read
// 'FILE': ".
struct EncodingProblem {
    std::string reason;
};

// A source text, in `forced` or in the encoding detected (plain ASCII:
// Windows-1251, which reads it the same). A character Windows-1251 lacks
// becomes the foreign-character stand-in, so no word holding one is found.
ReadText ReadSourceText(std::string bytes, std::optional<Encoding> forced);

// A rules or dictionary file in the encoding detected. Throws EncodingProblem when
// a character has no Windows-1251 form or a byte is not valid in the
// encoding: a rule or word would be misread, and a dictionary rewritten
// damaged.
ReadText ReadDataFile(std::string_view bytes);

// A working text written in `encoding`, byte-order mark included. Throws
// EncodingProblem naming the encoding when it lacks a character: the file
// would change other than asked.
std::string WriteDataFile(std::string_view working, Encoding encoding);

}  // namespace zerkalon::cli
