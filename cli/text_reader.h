// The source texts of a search run read from their files in pieces, one
// after another, into a WordCollector: no text is ever held whole. Each
// text's encoding is the one named, else its own, told from the first
// piece that holds more than ASCII (as zerkalon-cli reads its TEXTs).
//
//   WordCollector collector({});
//   TextReader reader(std::nullopt, collector);
//   for (const std::string& path : paths) reader.Read(path);  // joined by "\n" in between, by the caller
//   CollectedWords words = collector.Finish();
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/text_pieces.h"
#include "engine/word_collector.h"
#include "storage/text_encodings.h"

namespace zerkalon::cli {

// A SIGINT or SIGTERM (TerminalProgress::interrupted) while the texts are read.
struct ReadInterrupted {};

class TextReader {
public:
    // Told of the pieces of a text that are not valid in its encoding.
    using InvalidPiecesWarning =
        std::function<void(const std::string& path, Encoding encoding, const InvalidPieces& invalid)>;

    TextReader(std::optional<Encoding> encoding, WordCollector& collector, InvalidPiecesWarning warn = {})
        : named_(encoding), collector_(collector), warn_(std::move(warn)) {}

    // The encoding the results are written in: the one named, else that of
    // the first text that showed one (Windows-1251 when all were plain
    // ASCII).
    Encoding TextEncoding() const { return named_ ? *named_ : shown_; }

    // The byte of the last text read at which a NUL character ended the
    // texts, counted from its start; nullopt while none has.
    std::optional<std::uint64_t> NulByte() const { return nulByte_; }

    // Reads the file ("-": standard input) to its end, or to a NUL. Throws
    // FileProblem when it cannot be read, ReadInterrupted on a signal.
    void Read(const std::string& path);

private:
    static void Check(std::FILE* f, const std::string& path);
    void Take(PieceDecoder& decoder, std::string_view piece, bool last, std::string& working, Encoding encoding);

    std::optional<Encoding> named_;
    // (Not an optional: GCC takes one read here for an uninitialised one.)
    Encoding shown_ = Encoding::Windows1251;
    bool anyShown_ = false;
    WordCollector& collector_;
    InvalidPiecesWarning warn_;
    std::uint64_t taken_ = 0;  // bytes of the text being read taken so far
    std::optional<std::uint64_t> nulByte_;
};

}  // namespace zerkalon::cli
