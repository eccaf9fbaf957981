// A file's bytes in every encoding: a text read exactly saves back as the
// same bytes, the working text agrees with the Unicode form, and detection
// names an encoding the bytes are valid in.
#include <cstdint>
#include <string>
#include <string_view>

#include "cp1251_utf8.h"
#include "encoding_detection.h"
#include "text_encodings.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (Encoding e : kAllEncodings) {
        const DecodedText decoded = DecodeToUtf8(bytes, e);
        Check(IsValidUtf8(decoded.utf8));
        Check(ToWorkingText(bytes, e) == Utf8ToWorkingText(decoded.utf8));
        if (decoded.exact) {
            const EncodedText encoded = EncodeFromUtf8(decoded.utf8, e);
            Check(encoded.exact);
            Check(encoded.bytes == Resaved(bytes, e));
        }
    }
    // A UTF-8 mark is believed whatever follows it; any other answer reads
    // the bytes exactly.
    const Encoding detected = DetectEncoding(bytes);
    Check(detected == Encoding::Utf8Bom || DecodeToUtf8(bytes, detected).exact);
    return 0;
}
