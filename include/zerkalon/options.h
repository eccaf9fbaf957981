// Options: everything that tunes a call, as one value, and the encodings
// texts may be given in.
//
//   zerkalon::Options o;
//   o.minLength = 4;
//   o.uniqOnly = true;                            // only words not in the dictionary
//   o.encoding = zerkalon::TextEncoding::Windows1251;  // texts in and out as Windows-1251 bytes
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zerkalon/export.h"

namespace zerkalon {

// The encodings of texts in and out. Utf8 is the default everywhere.
enum class TextEncoding {
    Utf8,
    Utf8Bom,  // UTF-8 with a byte-order mark
    Utf16Le,  // with a byte-order mark
    Utf16Be,
    Windows1251,  // the engine's own: no conversion at all
    Koi8R,
    Cp866,
    Utf16LeNoBom,  // UTF-16 without a byte-order mark
    Utf16BeNoBom,
};

// The encoding's name as zerkalon-cli shows it: "UTF-8", "Windows-1251", ...
ZERKALON_API std::string_view EncodingName(TextEncoding encoding);

// The encoding a user names ("utf-8", "cp1251", "koi8-r", ... in any case,
// as zerkalon-cli --encoding takes them), or nothing for an unknown name.
ZERKALON_API std::optional<TextEncoding> EncodingNamed(std::string_view name);

struct Options {
    int minLength = 3;       // --min-length: shortest word kept, 3 to 100
    bool upperCase = false;  // --upper-case: capitalise every found word
    bool uniqOnly = false;   // --uniq-only: drop the words the dictionary holds
    bool lowerCase = false;  // --lower-case: lower-case the text first
    bool latAlso = false;    // --lat-also: first Latin letters count as allowed
    bool knownOnly = false;  // --known-only (Mirror only)
    // --lexicon (Restore, Detect, LineFilter): empty for the installed
    // hunspell ru_RU and en_US (/usr/share/hunspell) where found, "none" for
    // no lexicons, else the Russian dictionary's path ("DIR/NAME", NAME.aff
    // or NAME.dic). Loaded once per process and path; FileError when a
    // named dictionary cannot be read.
    std::string lexicon;
    TextEncoding encoding = TextEncoding::Utf8;  // of the texts given and returned
};

}  // namespace zerkalon
