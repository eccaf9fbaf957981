// Putting a loaded text into a text area: the NUL cut and the CR LF
// normalisation against a byte-at-a-time reading, the capacity refusal at a
// fuzzed capacity, the line/character counts, and ShowSearchText's "no change
// notification for the same text".
#include <cstdint>
#include <string>

#include "app/commands.h"
#include "engine/counts_text.h"
#include "storage/text_area.h"
#include "tests/support/window_port_stub.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

std::string Reference(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        if (bytes[i] == '\r') {
            out += "\r\n";
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (bytes[i] == '\n') {
            out += "\r\n";
        } else {
            out += bytes[i];
        }
    }
    return out;
}

// A window whose search text counts its changes.
struct Window : test::WindowPortStub {
    std::string text;
    int changes = 0;
    std::string SearchText() const override { return text; }
    void SetSearchText(std::string t) override {
        text = std::move(t);
        ++changes;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string expected = Reference(bytes);

    Check(zerkalon::NormalizeTextAreaText(bytes) == expected);
    // Normalising twice changes nothing.
    Check(zerkalon::NormalizeTextAreaText(expected) == expected);

    // A capacity just at the size fits; one below is refused.
    Check(zerkalon::NormalizeTextAreaText(bytes, expected.size()) == expected);
    if (!expected.empty()) {
        bool refused = false;
        try {
            zerkalon::NormalizeTextAreaText(bytes, expected.size() - 1);
        } catch (const zerkalon::TextAreaCapacityError&) {
            refused = true;
        }
        Check(refused);
    }

    Window window;
    zerkalon::app::ShowSearchText(window, bytes);
    Check(window.text == expected);
    Check(window.changes == (expected.empty() ? 0 : 1));
    zerkalon::app::ShowSearchText(window, bytes);
    Check(window.changes == (expected.empty() ? 0 : 1));

    // Counts: lines as CR LF pairs (one more unless the text ends in one or is empty).
    std::size_t breaks = 0;
    for (std::size_t i = 0; i + 1 < expected.size(); ++i)
        if (expected[i] == '\r' && expected[i + 1] == '\n') ++breaks;
    const bool endsOpen = !expected.empty() && !expected.ends_with("\r\n");
    const std::string counts = zerkalon::CountsText(expected);
    const std::string tail = ": " + std::to_string(breaks + (endsOpen ? 1 : 0)) + ", ";
    Check(counts.find(tail) != std::string::npos);
    Check(counts.ends_with(": " + std::to_string(expected.size())));
    return 0;
}
