// Source texts in UTF-8 for the command-line tool: the program works in
// Windows-1251, so a UTF-8 text is converted on the way in and the results
// on the way out.
#pragma once

#include <string>
#include <string_view>

namespace zerkalon::cli {

// Stands in for every character Windows-1251 lacks (and for every byte that
// is not valid UTF-8). It is the one byte the code page leaves unassigned:
// no delimiter, no letter, so the word around it stays whole and no rule
// accepts it (rules holding it are refused), and the word is filtered out.
inline constexpr char kUnmappable = '\x98';

// A UTF-8 text in Windows-1251; a leading byte-order mark is dropped.
std::string Utf8TextToCp1251(std::string_view utf8);

// Utf8TextToCp1251 for a text read in pieces: the pieces' results, one after
// another, are the whole text's. A sequence cut between two pieces waits for
// the rest.
class Utf8PieceDecoder {
public:
    // Appends the Windows-1251 form of the next piece to `out`; `last` marks
    // the text's final piece (it may be empty).
    void Decode(std::string_view piece, bool last, std::string& out);

private:
    std::string held_;  // the start of a sequence the piece before cut off
    bool started_ = false;
};

}  // namespace zerkalon::cli
