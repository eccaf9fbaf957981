// Which encoding a file's bytes are in, told from the bytes alone (never from
// the file's name).
//
//  1. A byte-order mark: UTF-8, UTF-16LE or UTF-16BE.
//  2. UTF-16 without a mark, by its zero bytes: the high byte of every ASCII
//     character (spaces, line breaks), never a low one.
//  3. Nothing but ASCII (or nothing at all): every candidate reads it the
//     same, so `plainAscii`, the encoding a new file of its kind gets.
//  4. Valid UTF-8: UTF-8. (Russian in a single-byte code page is practically
//     never valid UTF-8: a capital or lower-case letter there is followed by
//     another letter, not by a UTF-8 continuation byte.)
//  5. CP866, when its reading is by far the most Russian-looking one
//     (ICU's detector does not know this code page; see below).
//  6. KOI8-R, when ICU's charset detector prefers it to Windows-1251 with
//     some confidence.
//  7. Otherwise Windows-1251: a short file gives a statistical detector too
//     little to go on, and Windows-1251 is what the program has always read.
//
// A few invalid pieces (up to 8: a stray byte, a text cut inside a
// character, a lone surrogate) do not make a UTF-8 or UTF-16 text a
// single-byte one, as long as valid characters outnumber them far
// (FindInvalidPieces, text_encodings.h, finds them for a warning).
//
// The CP866 check reads the non-ASCII bytes in each of the three Cyrillic
// code pages and adds up, for every Russian letter met, that letter's
// frequency in Russian text. The code pages place the same letters at
// different bytes, so a wrong reading pairs the text's most common letters
// with rarer ones, and the sum of a wrong reading is smaller (the
// rearrangement inequality). CP866 is taken only when nearly every
// non-ASCII byte reads as a Russian letter there and its sum clearly beats
// both others'.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "storage/text_encodings.h"

namespace zerkalon {

Encoding DetectEncoding(std::string_view bytes, Encoding plainAscii = Encoding::Windows1251);

// The same for the first bytes of a longer text (a large file read in
// pieces): a UTF-8 or UTF-16 character that the cut splits at the end does
// not count against its encoding, as the rest of it is still to come.
Encoding DetectEncodingOfStart(std::string_view start, Encoding plainAscii = Encoding::Windows1251);

// For a text read piece by piece until one decides: the encoding `piece`
// shows, or nullopt when it holds only ASCII, which reads the same in every
// candidate (the next piece decides). `atTextStart`: the piece begins the
// text, so a byte-order mark and UTF-16 are looked for; `more`: the text
// goes on past the piece (a character cut at its end does not count).
std::optional<Encoding> DetectEncodingOfPiece(std::string_view piece, bool atTextStart, bool more);

// How many invalid pieces a UTF-8 or UTF-16 text may hold and still be told
// as that encoding.
inline constexpr std::size_t kToleratedInvalidPieces = 8;

}  // namespace zerkalon
