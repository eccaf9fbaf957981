// The window's look-alike commands on a fuzzed search page (valid UTF-8, any
// characters): a rewrite keeps every word break and every word it does not
// rewrite byte for byte, never rewrites a word holding a character
// Windows-1251 lacks, and detect finds exactly the words restore changes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/look_alike_commands.h"
#include "engine/word_breaks.h"
#include "storage/cp1251_utf8.h"
#include "storage/text_encodings.h"
#include "tests/support/window_port_stub.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A window holding the page's Unicode text.
struct Window : test::WindowPortStub {
    std::string page, dictionary;
    int changes = 0;
    std::string DictionaryText() const override { return dictionary; }
    std::string SearchText() const override { return zerkalon::Utf8ToWorkingText(page); }
    void SetSearchText(std::string t) override { SetSearchTextUnicode(zerkalon::Cp1251ToUtf8(t)); }
    std::string SearchTextUnicode() const override { return page; }
    void SetSearchTextUnicode(std::string utf8) override {
        page = std::move(utf8);
        ++changes;
    }
};

// The text cut into words and the breaks between them (UTF-8 breaks are
// ASCII, so this is the same cut as on the working text).
struct Pieces {
    std::vector<std::string_view> words;
    std::string breaks;
};
Pieces Cut(std::string_view text) {
    Pieces p;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !zerkalon::IsWordBreak(text[i])) continue;
        p.words.push_back(text.substr(start, i - start));
        if (i < text.size()) p.breaks += text[i];
        start = i + 1;
    }
    return p;
}

bool AllWindows1251(std::string_view word) {
    std::string working;
    return zerkalon::Utf8ToCp1251Exact(word, working);
}

// Before and after a rewrite: the same breaks, and only words made of
// Windows-1251 characters changed.
void CheckRewrite(const std::string& before, const std::string& after) {
    const Pieces a = Cut(before), b = Cut(after);
    Check(a.breaks == b.breaks);
    Check(a.words.size() == b.words.size());
    for (std::size_t i = 0; i < a.words.size(); ++i)
        if (a.words[i] != b.words[i]) Check(AllWindows1251(a.words[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 14) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The page holds what a text area holds: valid UTF-8 without NUL.
    if (!zerkalon::IsValidUtf8(text) || text.find('\0') != std::string::npos) return 0;

    Window window;
    // Look-alike rules, a two-letter value, and a rule for the byte that
    // stands for foreign characters in the working text.
    window.rules.Strings().SetText(
        "\xE0=a\r\n\xE5=e\r\n\xEE=o\r\n\xF0=p\r\n\xF1=c\r\n\xF3=y\r\n\xF5=x\r\n\xDB=bl\r\n\xCE=O\r\n\x98=z\r\n");
    window.dictionary = "opex\r\nxop\r\nbl\r\n";
    zerkalon::SearchOptions options;
    options.minWordLength = 1;
    options.latinAlsoAllowed = size % 2 == 1;

    window.page = text;
    const auto mirrored = zerkalon::app::MirrorSearchTextCommand(window, options, size % 3 == 0);
    // These rules cannot break; a failure would leave the page as it was.
    if (mirrored.failure) Check(window.page == text && window.changes == 0);
    Check(window.changes == (mirrored.rewrittenWords > 0 ? 1 : 0));
    CheckRewrite(text, window.page);

    // Detect lists exactly what restore changes, and restore keeps the rest.
    window.page = text;
    window.changes = 0;
    const std::vector<zerkalon::app::FoundLookAlike> found = zerkalon::app::DetectLookAlikesCommand(window);
    std::string expected = text;
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        expected.replace(it->begin, it->end - it->begin, zerkalon::Cp1251ToUtf8(it->restored));
    const auto restored = zerkalon::app::RestoreSearchTextCommand(window);
    Check(restored.rewrittenWords == static_cast<std::int64_t>(found.size()));
    Check(window.page == expected);
    CheckRewrite(text, window.page);
    return 0;
}
