#include "app/look_alike_commands.h"

#include <string_view>

#include "engine/look_alikes.h"
#include "engine/word_alignment.h"
#include "engine/word_set.h"
#include "storage/cp1251_utf8.h"
#include "storage/text_area.h"
#include "storage/text_encodings.h"

namespace zerkalon::app {
namespace {

// The search page's text in both forms: the Unicode text the window holds,
// and the working text (Windows-1251) the engine reads. Their words line up
// (WordAlignment), so a word found in the working text is located in the
// Unicode text.
class PageText {
public:
    explicit PageText(const WindowPort& window)
        : unicode_(window.SearchTextUnicode()), working_(Utf8ToWorkingText(unicode_)), align_(working_, unicode_) {}

    const std::string& Working() const { return working_; }
    const std::string& Unicode() const { return unicode_; }

    // Where the working word [begin, end) lies in the Unicode text, or
    // nothing when that word holds a character the working text could not
    // show (rewriting it would lose the character). Ask in text order.
    std::optional<WordAlignment::Span> UnicodeWord(std::size_t begin, std::size_t end) {
        const WordAlignment::Span span = align_.OtherWord(begin);
        const std::string_view working(working_.data() + begin, end - begin);
        if (working.find(kForeignCharacter) != std::string_view::npos &&
            Cp1251ToUtf8(working) != std::string_view(unicode_).substr(span.begin, span.end - span.begin))
            return std::nullopt;
        return span;
    }

private:
    std::string unicode_;
    std::string working_;
    WordAlignment align_;
};

// Builds the rewritten Unicode text from the words heard in text order.
class Rewrite {
public:
    explicit Rewrite(PageText& text) : text_(text), workingSize_(text.Working().size()) {}

    WordRewrite Hear() {
        return [this](std::size_t begin, std::size_t end, std::string_view replacement) {
            const auto span = text_.UnicodeWord(begin, end);
            if (!span) return;
            out_.append(text_.Unicode(), copied_, span->begin - copied_);
            out_ += Cp1251ToUtf8(replacement);
            copied_ = span->end;
            workingSize_ += replacement.size();
            workingSize_ -= end - begin;
            ++words_;
        };
    }

    // The new text into the window, when a word changed.
    RewriteOutcome Apply(WindowPort& window) {
        if (words_ == 0) return {};
        // A text area holds so many characters, one working byte each.
        if (workingSize_ > kTextAreaCapacity) throw TextAreaCapacityError();
        out_.append(text_.Unicode(), copied_, std::string::npos);
        window.SetSearchTextUnicode(std::move(out_));
        return {words_, std::nullopt};
    }

private:
    PageText& text_;
    std::string out_;
    std::size_t copied_ = 0;
    std::size_t workingSize_;
    std::int64_t words_ = 0;
};

}  // namespace

RewriteOutcome MirrorSearchTextCommand(WindowPort& window, const SearchOptions& options, bool knownOnly) {
    PageText text(window);
    // Only the known-only mirror reads the dictionary.
    const WordSet dictionary = knownOnly ? WordSet(window.DictionaryText()) : WordSet();
    MirrorOptions mirror;
    mirror.minWordLength = options.minWordLength;
    mirror.latinAlsoAllowed = options.latinAlsoAllowed;
    mirror.knownOnly = knownOnly;
    Rewrite rewrite(text);
    if (auto failure =
            ForEachMirroredWord(text.Working(), RuleRowsOf(window.Rules()), dictionary, mirror, rewrite.Hear()))
        return {0, std::move(failure)};
    return rewrite.Apply(window);
}

RewriteOutcome RestoreSearchTextCommand(WindowPort& window, const RestoreOptions& restore) {
    PageText text(window);
    const WordSet dictionary(window.DictionaryText());
    Rewrite rewrite(text);
    ForEachRestoredWord(text.Working(), Restorer(RuleRowsOf(window.Rules()), restore), dictionary, rewrite.Hear());
    return rewrite.Apply(window);
}

std::vector<FoundLookAlike> DetectLookAlikesCommand(WindowPort& window, const RestoreOptions& restore) {
    PageText text(window);
    const WordSet dictionary(window.DictionaryText());
    std::vector<FoundLookAlike> found;
    ForEachLookAlike(text.Working(), Restorer(RuleRowsOf(window.Rules()), restore), dictionary,
                     [&](const LookAlike& word) {
                         const auto span = text.UnicodeWord(word.offset, word.offset + word.length);
                         if (!span) return;
                         found.push_back({span->begin, span->end, word.line, word.column, std::string(word.restored)});
                     });
    return found;
}

}  // namespace zerkalon::app
