// The encodings a text, dictionary or rules file may be in, and the
// conversions between a file's bytes and the texts inside the program.
//
// Inside, the program works on Windows-1251 bytes: the "working text" the
// search run and the word lists read. Two forms come out of a file:
//  - the working text (ToWorkingText), for the search run and the command-line
//    tool; every character Windows-1251 lacks becomes kForeignCharacter;
//  - the text in Unicode, as UTF-8 (DecodeToUtf8), for the window's text
//    areas, which keep every character; a file is saved back from this form
//    (EncodeFromUtf8), so a character Windows-1251 lacks is never lost.
//
// KOI8-R and CP866 come from ICU's converter tables (their ASCII half is
// ASCII: ICU's table of CP866 swaps three control codes, which no text
// file means); Windows-1251 uses the program's own table, where every byte,
// the unassigned 0x98 included, round-trips. Every byte of a single-byte
// encoding decodes, so such a file loaded and saved unchanged is the same
// file again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerkalon {

enum class Encoding {
    Utf8,     // without a byte-order mark
    Utf8Bom,  // with one
    Utf16Le,  // with a byte-order mark
    Utf16Be,
    Windows1251,
    Koi8R,
    Cp866,
    Utf16LeNoBom,  // without one: told by where its zero bytes fall
    Utf16BeNoBom,
};

inline constexpr std::array<Encoding, 9> kAllEncodings = {
    Encoding::Utf8,         Encoding::Utf8Bom,     Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Utf16LeNoBom,
    Encoding::Utf16BeNoBom, Encoding::Windows1251, Encoding::Koi8R,   Encoding::Cp866,
};

// UTF-16 of either byte order, with or without a mark.
bool IsUtf16(Encoding encoding);
bool IsUtf16BigEndian(Encoding encoding);

// Stands in for every character Windows-1251 lacks in the working text. It
// is the one byte the code page leaves unassigned: no delimiter and no
// letter, so the word around it stays whole, no rule accepts it, and the word
// is never found. (A Windows-1251 file's own byte 0x98 reads as itself, U+0098,
// and behaves the same.)
inline constexpr char kForeignCharacter = '\x98';

// The name shown to the user: "UTF-8", "UTF-8 BOM", "UTF-16LE", "UTF-16BE",
// "UTF-16LE no BOM", "UTF-16BE no BOM", "Windows-1251", "KOI8-R", "CP866".
std::string_view EncodingName(Encoding encoding);

// The encoding a user names: the names above and the usual aliases (utf8,
// cp1251, windows1251, koi8r, koi8, ibm866, 866, dos, utf-16le, ...), in
// any case. "utf-16" means UTF-16LE. nullopt for anything else.
std::optional<Encoding> EncodingFromName(std::string_view name);

// The byte-order mark the encoding writes before the text ("" for none).
std::string_view ByteOrderMark(Encoding encoding);

// A text in Unicode (UTF-8) from a file's bytes; a leading byte-order mark of
// the encoding (for UTF-8, with or without one named) is dropped. `exact` is false when some bytes are not
// valid in the encoding (each such piece became U+FFFD): saving the text
// back would then not give the same bytes.
struct DecodedText {
    std::string utf8;
    bool exact = true;
};
DecodedText DecodeToUtf8(std::string_view bytes, Encoding encoding);

// The file's bytes for a UTF-8 text, byte-order mark included. `exact` is
// false when the encoding lacks some character (it became '?') or the text
// was not valid UTF-8.
struct EncodedText {
    std::string bytes;
    bool exact = true;
};
EncodedText EncodeFromUtf8(std::string_view utf8, Encoding encoding);

// The working text of a file's bytes: byte-order mark dropped, every
// character Windows-1251 lacks (and every piece that is not valid in the
// encoding) made kForeignCharacter. For Windows-1251 the bytes themselves.
std::string ToWorkingText(std::string_view bytes, Encoding encoding);

// The working text of a UTF-8 text (a text area's), as ToWorkingText but
// with nothing dropped: a mark inside a text is a character like any other.
std::string Utf8ToWorkingText(std::string_view utf8);

// The offset in a UTF-8 text `count` characters after `from`, characters
// counted as its working text counts them (an ill-formed piece is one);
// utf8.size() at most.
std::size_t Utf8CharactersOn(std::string_view utf8, std::size_t from, std::size_t count);

// The pieces of a file's bytes that are not valid in the encoding (a UTF-8
// sequence broken off or never begun, a lone UTF-16 surrogate, an odd last
// byte): how many, and the byte offsets of the first `keep` of them. Counting
// stops after `stopAfter`. A single-byte encoding has none.
struct InvalidPieces {
    std::size_t count = 0;
    std::vector<std::uint64_t> offsets;
};
InvalidPieces FindInvalidPieces(std::string_view bytes, Encoding encoding, std::size_t keep = 8,
                                std::size_t stopAfter = static_cast<std::size_t>(-1));

// A working text as a file in the encoding, byte-order mark included
// (results written in a text's encoding). A character the encoding lacks
// becomes '?' (and `exact` false).
EncodedText FromWorkingText(std::string_view working, Encoding encoding);

}  // namespace zerkalon
