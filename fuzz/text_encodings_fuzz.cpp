// A file's bytes in every encoding: a text read exactly saves back as the
// same bytes, the working text agrees with the Unicode form, and detection
// names an encoding the bytes are valid in. Every UTF-8 -> Windows-1251
// conversion gives the same bytes on its vector block path as on its
// portable one, for the bytes as UTF-8 and for their decoded forms (whole
// texts of the code page's characters, where the block path does most).
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/cp1251_utf8.h"
#include "storage/encoding_detection.h"
#include "storage/text_encodings.h"
#include "storage/utf8_fast_paths.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

using namespace zerkalon;

// The bytes a save of the decoded text gives: the encoding's own mark, then
// the text after any mark it was read with.
std::string Resaved(std::string_view bytes, Encoding e) {
    std::string_view mark = ByteOrderMark(e);
    if (e == Encoding::Utf8) mark = ByteOrderMark(Encoding::Utf8Bom);
    if (!mark.empty() && bytes.substr(0, mark.size()) == mark) bytes.remove_prefix(mark.size());
    return std::string(ByteOrderMark(e)) + std::string(bytes);
}

// Each UTF-8 -> Windows-1251 conversion, block path against portable path.
void CheckBlockPaths(std::string_view utf8) {
    struct Results {
        std::string cp1251, exactOut, working;
        bool exact;
        EncodedText encoded;
    };
    const auto convert = [utf8](bool plain) {
        utf8fast::ForcePlainPaths(plain);
        Results r;
        r.cp1251 = Utf8ToCp1251(utf8);
        r.exact = Utf8ToCp1251Exact(utf8, r.exactOut);
        r.working = Utf8ToWorkingText(utf8);
        r.encoded = EncodeFromUtf8(utf8, Encoding::Windows1251);
        utf8fast::ForcePlainPaths(false);
        return r;
    };
    const Results fast = convert(false), plain = convert(true);
    Check(fast.cp1251 == plain.cp1251);
    Check(fast.exact == plain.exact);
    Check(!fast.exact || fast.exactOut == plain.exactOut);
    Check(fast.working == plain.working);
    Check(fast.encoded.bytes == plain.encoded.bytes && fast.encoded.exact == plain.encoded.exact);
}

// Each single-byte code page -> UTF-8 conversion, block paths against
// portable paths, on the bytes repeated to a length the block paths take.
void CheckToUtf8BlockPaths(std::string_view bytes) {
    if (bytes.empty()) return;
    std::string text;
    while (text.size() < 5000) text += bytes;
    const auto convert = [&text](bool plain) {
        utf8fast::ForcePlainPaths(plain);
        std::string all = Cp1251ToUtf8(text);
        for (Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866})
            all += "|" + DecodeToUtf8(text, e).utf8;
        utf8fast::ForcePlainPaths(false);
        return all;
    };
    Check(convert(false) == convert(true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckBlockPaths(bytes);
    CheckToUtf8BlockPaths(bytes);
    for (Encoding e : kAllEncodings) {
        const DecodedText decoded = DecodeToUtf8(bytes, e);
        CheckBlockPaths(decoded.utf8);
        Check(IsValidUtf8(decoded.utf8));
        Check(ToWorkingText(bytes, e) == Utf8ToWorkingText(decoded.utf8));
        if (decoded.exact) {
            const EncodedText encoded = EncodeFromUtf8(decoded.utf8, e);
            Check(encoded.exact);
            Check(encoded.bytes == Resaved(bytes, e));
        }
    }
    // A UTF-8 mark is believed whatever follows it; any other answer reads
    // the bytes exactly, but for the few invalid pieces a UTF-8 or UTF-16
    // text may hold and keep its encoding.
    const Encoding detected = DetectEncoding(bytes);
    const bool singleByte =
        detected == Encoding::Windows1251 || detected == Encoding::Koi8R || detected == Encoding::Cp866;
    Check(detected == Encoding::Utf8Bom || DecodeToUtf8(bytes, detected).exact ||
          (!singleByte &&
           FindInvalidPieces(bytes, detected, 0, kToleratedInvalidPieces + 1).count <= kToleratedInvalidPieces));
    return 0;
}
