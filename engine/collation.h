// The order of lines in sorted word lists: a fixed, case-insensitive
// collation for Windows-1251 text that gives the same result on every machine.
//
// CompareStrings(a, b):
//  1. Both lines are folded to lower case with the Windows-1251 case pairs.
//  2. First level: the folded lines are compared with every hyphen (0x2D) and
//     apostrophe (0x27) left out, byte by byte through a weight table. The
//     weights put first all bytes that are neither digits nor letters, by byte
//     value; then the digits 0-9; then Latin a-z; then Cyrillic in the order
//     а б в г ґ д ђ ѓ е ё є ж з ѕ и і ї й ј к л љ м н њ о п р с т ћ ќ у ў ф
//     х ц ч џ ш щ ъ ы ь э ю я. A line that runs out first sorts first.
//  3. Second level, only when the first is equal: the whole folded lines,
//     hyphens and apostrophes included, compared the same way.
// Two lines are therefore equal (0) exactly when their folded bytes are equal;
// "вот-вот" sorts next to "вотвот", and a line sorts before its extensions.
// Nothing is allocated.
#pragma once

#include <cstddef>
#include <string_view>

namespace zerkalon {

// Negative when a sorts before b, 0 when equal, positive when after (-1/0/+1).
int CompareStrings(std::string_view a, std::string_view b);

// Hash and equality consistent with CompareStrings() == 0, for hash sets that
// remove repeats without folding copies of the lines.
std::size_t FoldedHash(std::string_view s);
bool FoldedEqual(std::string_view a, std::string_view b);

}  // namespace zerkalon
