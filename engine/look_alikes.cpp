#include "look_alikes.h"

#include <algorithm>
#include <array>

#include "cp1251_case.h"
#include "word_breaks.h"

namespace zerkalon {
namespace {

// Calls fn(begin, end) for every word of the text, in order.
template <typename Fn>
void ForEachWord(std::string_view text, Fn&& fn) {
    const std::size_t n = text.size();
    const char* t = text.data();
    std::size_t i = 0;
    for (;;) {
        while (i < n && IsWordBreak(t[i])) ++i;
        if (i == n) return;
        const std::size_t begin = i;
        while (i < n && !IsWordBreak(t[i])) ++i;
        fn(begin, i);
    }
}

// What mirror needs to know of a letter, decided once per byte: whether the
// letter filter accepts it, and whether the substitution maps it to exactly
// one character (no rule, or a rule whose value is one character long), so
// that words made only of such letters skip the general substitution.
enum class MirrorLetter : std::uint8_t { Reject, Broken, OneToOne, Expands };

}  // namespace

bool IsCyrillicLetter(char c) { return static_cast<unsigned char>(c) >= 0x80 && IsLetterByte(c); }

std::optional<SearchFailure> ForEachMirroredWord(std::string_view text, const std::vector<RuleRow>& rules,
                                                 const WordSet& dictionary, const MirrorOptions& options,
                                                 const WordRewrite& rewrite) {
    const LetterFilter filter(rules, options.latAlso);
    Substitution substitution(rules);

    std::array<MirrorLetter, 256> kind{};
    std::array<char, 256> oneToOne{};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const LetterFilter::Verdict v = filter.Of(c);
        if (v != LetterFilter::Verdict::Accept) {
            kind[b] = v == LetterFilter::Verdict::BrokenRule ? MirrorLetter::Broken : MirrorLetter::Reject;
            continue;
        }
        // The substitution applies the first rule whose key is this one letter.
        const auto rule = std::find_if(rules.begin(), rules.end(),
                                       [c](const RuleRow& r) { return r.key.size() == 1 && r.key[0] == c; });
        if (rule == rules.end()) {
            kind[b] = MirrorLetter::OneToOne;
            oneToOne[b] = c;
        } else if (rule->value.size() == 1) {
            kind[b] = MirrorLetter::OneToOne;
            oneToOne[b] = rule->value[0];
        } else {
            kind[b] = MirrorLetter::Expands;
        }
    }

    const std::int64_t minLength = options.minWordLength;
    std::string converted;
    SearchFailure failure;
    bool failed = false;
    ForEachWord(text, [&](std::size_t begin, std::size_t end) {
        if (failed || static_cast<std::int64_t>(end - begin) < minLength) return;
        const std::string_view word = text.substr(begin, end - begin);
        bool simple = word.size() <= kMaxConvertedWordLength;
        for (char c : word) {
            const MirrorLetter k = kind[static_cast<unsigned char>(c)];
            if (k == MirrorLetter::OneToOne) continue;
            if (k == MirrorLetter::Expands) {
                simple = false;
                continue;
            }
            if (k == MirrorLetter::Broken) {
                const int r = filter.BrokenRuleOf(c);
                const RuleRow& row = rules[static_cast<std::size_t>(r)];
                failure = SearchFailure{SearchFailure::Cause::EmptyKey, r, row.key, row.value};
                failed = true;
            }
            return;  // the filter stops at the first letter it does not accept
        }
        if (simple) {
            converted.resize(word.size());
            for (std::size_t k = 0; k < word.size(); ++k) converted[k] = oneToOne[static_cast<unsigned char>(word[k])];
        } else if (!substitution.Convert(word, converted, failure)) {
            failed = true;
            return;
        }
        if (converted == word) return;
        if (options.knownOnly && !dictionary.Holds(converted)) return;
        rewrite(begin, end, converted);
    });
    if (failed) return failure;
    return std::nullopt;
}

namespace {

// A text with some of its words replaced, built as the words are heard.
class TextBuilder {
public:
    explicit TextBuilder(std::string_view text) : text_(text) {}
    void Replace(std::size_t begin, std::size_t end, std::string_view replacement) {
        if (out_.empty()) out_.reserve(text_.size() + text_.size() / 16);
        out_.append(text_, copied_, begin - copied_);
        out_ += replacement;
        copied_ = end;
        ++replaced_;
    }
    RewriteResult Finish() {
        RewriteResult r;
        r.rewrittenWords = replaced_;
        if (replaced_ == 0) {
            r.text.assign(text_);
        } else {
            out_.append(text_, copied_, std::string_view::npos);
            r.text = std::move(out_);
        }
        return r;
    }

private:
    std::string_view text_;
    std::string out_;
    std::size_t copied_ = 0;  // text before this is in out_ already
    std::int64_t replaced_ = 0;
};

}  // namespace

RewriteResult MirrorText(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                         const MirrorOptions& options) {
    TextBuilder out(text);
    std::optional<SearchFailure> failure = ForEachMirroredWord(
        text, rules, dictionary, options, [&out](std::size_t begin, std::size_t end, std::string_view replacement) {
            out.Replace(begin, end, replacement);
        });
    if (failure) {
        RewriteResult r;
        r.failure = std::move(failure);
        return r;
    }
    return out.Finish();
}

Restorer::Restorer(const std::vector<RuleRow>& rules) {
    for (const RuleRow& r : rules) {
        if (r.key.size() != 1 || r.value.empty()) continue;
        if (std::any_of(r.value.begin(), r.value.end(), IsCyrillicLetter)) continue;
        std::vector<Piece>& pieces = byFirst_[static_cast<unsigned char>(r.value[0])];
        // Of rules sharing a value, the first in table order wins.
        if (std::any_of(pieces.begin(), pieces.end(), [&r](const Piece& p) { return p.value == r.value; })) continue;
        pieces.push_back({r.value, r.key[0]});
        starts_[static_cast<unsigned char>(r.value[0])] = true;
    }
    for (std::vector<Piece>& pieces : byFirst_) {
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece& a, const Piece& b) { return a.value.size() > b.value.size(); });
    }
}

bool Restorer::Restore(std::string_view word, const WordSet& dictionary, std::string& out) const {
    out.clear();
    bool piece = false, cyrillic = false;
    for (std::size_t i = 0; i < word.size();) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (starts_[c]) {
            const std::string_view rest = word.substr(i);
            const auto match = std::find_if(byFirst_[c].begin(), byFirst_[c].end(),
                                            [rest](const Piece& p) { return rest.starts_with(p.value); });
            if (match != byFirst_[c].end()) {
                out += match->key;
                i += match->value.size();
                piece = true;
                continue;
            }
        }
        if (!IsCyrillicLetter(word[i])) return false;
        cyrillic = true;
        out += word[i];
        ++i;
    }
    if (!piece || out == word) return false;
    return cyrillic || dictionary.Holds(word);
}

void ForEachRestoredWord(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                         const WordRewrite& rewrite) {
    const Restorer restorer(rules);
    std::string restored;
    ForEachWord(text, [&](std::size_t begin, std::size_t end) {
        if (restorer.Restore(text.substr(begin, end - begin), dictionary, restored)) rewrite(begin, end, restored);
    });
}

RewriteResult RestoreText(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary) {
    TextBuilder out(text);
    ForEachRestoredWord(text, rules, dictionary,
                        [&out](std::size_t begin, std::size_t end, std::string_view replacement) {
                            out.Replace(begin, end, replacement);
                        });
    return out.Finish();
}

void ForEachLookAlike(std::string_view text, const Restorer& restorer, const WordSet& dictionary,
                      const std::function<void(const LookAlike&)>& found) {
    std::string restored;
    LookAlike a;
    std::size_t counted = 0;    // line ends before this are in a.line
    std::size_t lineStart = 0;  // offset of the current line's first character
    ForEachWord(text, [&](std::size_t begin, std::size_t end) {
        if (!restorer.Restore(text.substr(begin, end - begin), dictionary, restored)) return;
        // Words never hold a line end, so a CR LF pair lies wholly before
        // `begin` or wholly after the word.
        for (std::size_t k = counted; k < begin; ++k) {
            if (text[k] == '\r') {
                if (k + 1 < begin && text[k + 1] == '\n') ++k;
            } else if (text[k] != '\n') {
                continue;
            }
            ++a.line;
            lineStart = k + 1;
        }
        counted = end;
        a.offset = begin;
        a.length = end - begin;
        a.column = static_cast<std::int64_t>(begin - lineStart) + 1;
        a.restored = restored;
        found(a);
    });
}

std::string DetectListing(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                          std::string_view lineEnd) {
    std::string out;
    ForEachLookAlike(text, Restorer(rules), dictionary, [&](const LookAlike& a) {
        out += std::to_string(a.line);
        out += ':';
        out += std::to_string(a.column);
        out += '\t';
        out += text.substr(a.offset, a.length);
        out += '\t';
        out += a.restored;
        out += lineEnd;
    });
    return out;
}

}  // namespace zerkalon
