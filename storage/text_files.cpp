#include "storage/text_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/cp1251_utf8.h"
#include "storage/encoding_detection.h"
#include "storage/safe_save.h"
#include "storage/utf8_fast_paths.h"

namespace zerkalon {
namespace {

// The most bytes one character takes in any of the encodings (UTF-8 and a
// UTF-16 surrogate pair: 4), so a file over this many times the capacity is
// sure to exceed it and is not read whole.
constexpr std::size_t kMaxBytesPerCharacter = 4;

std::string ReadBounded(const std::string& path, std::size_t limit) {
    // Non-blocking, so a FIFO with no writer is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw ReadOpenError(path, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw ReadOpenError(path, errno);
    if (S_ISDIR(st.st_mode)) throw ReadOpenError(path, EISDIR);
    if (!S_ISREG(st.st_mode)) throw ReadOpenError(path, kNotRegularFile);
    std::string raw;
    if (st.st_size > 0) raw.reserve(std::min(static_cast<std::size_t>(st.st_size), limit + 1));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ReadOpenError(path, errno);
        }
        if (n == 0) break;
        raw.append(buffer, static_cast<std::size_t>(n));
        if (raw.size() > limit) throw TextAreaCapacityError();
    }
    return raw;
}

// Characters of a UTF-8 text (its bytes that begin one).
std::size_t CharacterCount(std::string_view utf8) { return utf8fast::CountCharacters(utf8); }

std::string LostCharactersMessage(const std::string& path, Encoding encoding) {
    return "В кодировке " + std::string(EncodingName(encoding)) + " нет некоторых символов текста, файл " + path +
           " не записан";
}

}  // namespace

std::string FormatName(const FileFormat& format) {
    std::string name(EncodingName(format.encoding));
    if (format.lineEnds == LineEnds::Lf) name += ", LF";
    if (format.lineEnds == LineEnds::Cr) name += ", CR";
    return name;
}

LineEnds DetectLineEnds(std::string_view text) {
    const auto [crlf, lf, cr] = CountLineBreakKinds(text);
    if (lf > crlf && lf >= cr) return LineEnds::Lf;
    if (cr > crlf && cr > lf) return LineEnds::Cr;
    return LineEnds::CrLf;
}

std::string WithLineEnds(std::string_view crlfText, LineEnds lineEnds) {
    if (lineEnds == LineEnds::CrLf) return std::string(crlfText);
    const char end = lineEnds == LineEnds::Lf ? '\n' : '\r';
    std::string out;
    out.reserve(crlfText.size());
    for (std::size_t i = 0; i < crlfText.size(); ++i) {
        if (crlfText[i] == '\r' && i + 1 < crlfText.size() && crlfText[i + 1] == '\n') {
            out += end;
            ++i;
        } else {
            out += crlfText[i];
        }
    }
    return out;
}

LoadedText ReadTextFile(const std::string& path, std::optional<Encoding> encoding, std::size_t capacity) {
    // A large text: no more copies of it alive at once than the step at hand
    // needs (the file's bytes go once they are decoded; a text that is UTF-8
    // with CR LF line breaks already is never copied).
    std::string raw = ReadBounded(path, capacity * kMaxBytesPerCharacter + 4);
    LoadedText out;
    out.format.encoding = encoding ? *encoding : DetectEncoding(raw, Encoding::Utf8);
    std::string utf8;
    const bool utf8File = out.format.encoding == Encoding::Utf8 || out.format.encoding == Encoding::Utf8Bom;
    if (utf8File && IsValidUtf8(raw)) {
        const std::string_view mark = ByteOrderMark(Encoding::Utf8Bom);
        if (std::string_view(raw).substr(0, mark.size()) == mark) raw.erase(0, mark.size());
        utf8 = std::move(raw);
    } else {
        DecodedText decoded = DecodeToUtf8(raw, out.format.encoding);
        std::string().swap(raw);
        out.exact = decoded.exact;
        utf8 = std::move(decoded.utf8);
    }
    // A text area holds the text up to its first NUL character.
    if (const auto nul = utf8.find('\0'); nul != std::string::npos) {
        utf8.resize(nul);
        out.cut = true;
    }
    out.format.lineEnds = DetectLineEnds(utf8);
    out.utf8 = NormalizeTextAreaTextInPlace(std::move(utf8), std::string::npos);
    if (CharacterCount(out.utf8) > capacity) throw TextAreaCapacityError();
    return out;
}

void WriteTextFile(const std::string& path, std::string_view utf8, const FileFormat& format) {
    const EncodedText encoded = EncodeFromUtf8(WithLineEnds(utf8, format.lineEnds), format.encoding);
    if (!encoded.exact) throw EncodingError(LostCharactersMessage(path, format.encoding));
    SaveFile(path, encoded.bytes);
}

LoadedData DecodeDataFile(const std::string& path, std::string_view bytes, std::optional<Encoding> encoding) {
    LoadedData out;
    out.format.encoding = encoding ? *encoding : DetectEncoding(bytes);
    if (out.format.encoding == Encoding::Windows1251) {
        out.working = bytes;
        return out;
    }
    const DecodedText decoded = DecodeToUtf8(bytes, out.format.encoding);
    out.working = Utf8ToWorkingText(decoded.utf8);
    // Every stand-in must be a U+0098 of the file's own: any other is a
    // character the working text lost.
    const std::string itself = Cp1251ToUtf8(std::string(1, kForeignCharacter));
    std::size_t standIns = 0, own = 0;
    for (char c : out.working) standIns += c == kForeignCharacter;
    for (auto at = decoded.utf8.find(itself); at != std::string::npos; at = decoded.utf8.find(itself, at + 2)) ++own;
    if (!decoded.exact || standIns != own) {
        throw EncodingError("Файл " + path + " не в кодировке " + std::string(EncodingName(out.format.encoding)) +
                            " или содержит символы, которых нет в Windows-1251");
    }
    return out;
}

std::string EncodeDataFile(const std::string& path, std::string_view working, Encoding encoding) {
    EncodedText encoded = FromWorkingText(working, encoding);
    if (!encoded.exact) throw EncodingError(LostCharactersMessage(path, encoding));
    return std::move(encoded.bytes);
}

LoadedData ReadDataFile(const std::string& path, std::optional<Encoding> encoding, std::size_t capacity) {
    LoadedData data = DecodeDataFile(path, ReadBounded(path, capacity * kMaxBytesPerCharacter + 4), encoding);
    data.cut = data.working.find('\0') != std::string::npos;  // the text area ends the text there
    data.working = NormalizeTextAreaText(data.working, capacity);
    return data;
}

void WriteDataFile(const std::string& path, std::string_view working, Encoding encoding) {
    SaveFile(path, EncodeDataFile(path, working, encoding));
}

}  // namespace zerkalon
