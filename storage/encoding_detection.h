// Which encoding a file's bytes are in, told from the bytes alone (never from
// the file's name).
//
//  1. A byte-order mark: UTF-8, UTF-16LE or UTF-16BE.
//  2. Nothing but ASCII (or nothing at all): every candidate reads it the
//     same, so `plainAscii`, the encoding a new file of its kind gets.
//  3. Valid UTF-8: UTF-8. (Russian in a single-byte code page is practically
//     never valid UTF-8: a capital or lower-case letter there is followed by
//     another letter, not by a UTF-8 continuation byte.)
//  4. CP866, when its reading is by far the most Russian-looking one
//     (ICU's detector does not know this code page; see below).
//  5. KOI8-R, when ICU's charset detector prefers it to Windows-1251 with
//     some confidence.
//  6. Otherwise Windows-1251: a short file gives a statistical detector too
//     little to go on, and Windows-1251 is what the program has always read.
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

#include <string_view>

#include "storage/text_encodings.h"

namespace zerkalon {

Encoding DetectEncoding(std::string_view bytes, Encoding plainAscii = Encoding::Windows1251);

// The same for the first bytes of a longer text (a large file read in
// pieces): a UTF-8 or UTF-16 character that the cut splits at the end does
// not count against its encoding, as the rest of it is still to come.
Encoding DetectEncodingOfStart(std::string_view start, Encoding plainAscii = Encoding::Windows1251);

}  // namespace zerkalon
