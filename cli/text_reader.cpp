#include "cli/text_reader.h"

#include <cerrno>
#include <cstdio>

#include "cli/cli_io.h"
#include "cli/terminal_progress.h"
#include "storage/encoding_detection.h"

namespace zerkalon::cli {
namespace {

// How much of a text one look for its encoding takes, when none is given.
constexpr std::size_t kDetectionBytes = std::size_t{16} << 20;
constexpr std::size_t kPiece = std::size_t{4} << 20;

}  // namespace

void TextReader::Read(const std::string& path) {
    const std::uint64_t lengthBefore = collector_.Length();
    taken_ = 0;
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) throw FileProblem{"cannot read '" + path + "': " + Reason(errno)};
    struct Closer {
        std::FILE* f;
        ~Closer() {
            if (f != stdin) std::fclose(f);
        }
    } closer{f};
    std::optional<Encoding> encoding = named_;
    std::optional<PieceDecoder> decoder;
    std::uint64_t decoderStart = 0;  // the text's byte where the decoder began
    bool last = false;
    if (encoding) decoder.emplace(*encoding);
    // Until a piece holds more than ASCII, which every candidate but
    // UTF-16 (told at the start) reads the same, the text goes in as it is.
    PieceDecoder ascii(Encoding::Windows1251);
    for (bool atStart = true; !encoding && !last && !collector_.Ended(); atStart = false) {
        if (TerminalProgress::interrupted) throw ReadInterrupted{};
        std::string window(kDetectionBytes, '\0');
        window.resize(std::fread(window.data(), 1, window.size(), f));
        Check(f, path);
        last = window.size() < kDetectionBytes;
        encoding = DetectEncodingOfPiece(window, atStart, !last);
        if (encoding && !anyShown_) {
            shown_ = *encoding;
            anyShown_ = true;
        }
        PieceDecoder* into = &ascii;
        if (encoding || last) {
            decoder.emplace(encoding.value_or(Encoding::Windows1251), atStart);
            decoderStart = taken_;
            into = &*decoder;
        }
        // In pieces, as the rest comes: the collector's chunks stay small.
        std::string_view rest = window;
        std::string working;
        do {
            const std::string_view piece = rest.substr(0, kPiece);
            rest.remove_prefix(piece.size());
            Take(*into, piece, last && rest.empty(), working, encoding.value_or(Encoding::Windows1251));
        } while (!rest.empty());
    }
    const Encoding reading = encoding.value_or(Encoding::Windows1251);
    const bool cp1251 = reading == Encoding::Windows1251;
    std::string buf, working;
    while (!last && !collector_.Ended()) {
        if (TerminalProgress::interrupted) throw ReadInterrupted{};
        // Windows-1251 goes straight into the collector's buffer.
        char* to = cp1251 ? collector_.Space(kPiece) : (buf.resize(kPiece), buf.data());
        const std::size_t n = std::fread(to, 1, kPiece, f);
        last = n < kPiece;
        if (last) Check(f, path);
        if (cp1251) {
            collector_.Commit(n);
            taken_ += n;
        } else {
            Take(*decoder, std::string_view(to, n), last, working, reading);
        }
    }
    if (TerminalProgress::interrupted) throw ReadInterrupted{};
    // Windows-1251 bytes are the working text's own, which the collector
    // counted up to the NUL; other encodings had the piece searched.
    if (collector_.Ended() && cp1251) nulByte_ = collector_.Length() - lengthBefore;
    if (decoder) {
        InvalidPieces invalid = decoder->Invalid();
        for (std::uint64_t& at : invalid.offsets) at += decoderStart;
        if (warn_) warn_(path, reading, invalid);
    }
}

void TextReader::Check(std::FILE* f, const std::string& path) {
    if (std::ferror(f)) throw FileProblem{"cannot read '" + ShownName(path) + "': " + Reason(errno)};
}

void TextReader::Take(PieceDecoder& decoder, std::string_view piece, bool last, std::string& working,
                      Encoding encoding) {
    working.clear();
    decoder.Decode(piece, last, working);
    const bool ended = collector_.Ended();
    collector_.Add(working);
    // A decoder holds back no NUL (it is a whole character), so the NUL
    // the collector stopped at lies in this piece.
    if (!ended && collector_.Ended()) {
        const std::size_t at = NulCharacterAt(piece, encoding);
        nulByte_ = taken_ + (at == std::string_view::npos ? piece.size() : at);
    }
    taken_ += piece.size();
}

}  // namespace zerkalon::cli
