#include "engine/rule_conversion.h"

#include "engine/rules_table.h"

namespace zerkalon {

std::vector<RuleRow> RuleRowsOf(const RulesTable& rules) {
    std::vector<RuleRow> rows;
    // A table without lines still reads as one empty rule.
    if (rules.LineCount() == 0) return {RuleRow{}};
    rows.reserve(static_cast<std::size_t>(rules.LineCount()));
    for (const std::string& line : rules.Strings().Lines())
        rows.push_back({std::string(RulesTable::KeyOf(line)), std::string(RulesTable::ValueOf(line))});
    return rows;
}

LetterFilter::LetterFilter(const std::vector<RuleRow>& rules, bool latinAlsoAllowed) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        Verdict v = Verdict::Reject;
        int broken = -1;
        for (std::size_t r = 0; r < rules.size(); ++r) {
            const RuleRow& row = rules[r];
            if (row.key.empty()) {
                v = Verdict::BrokenRule;
                broken = static_cast<int>(r);
                break;
            }
            if (row.key[0] == c) {
                v = Verdict::Accept;
                break;
            }
            // An empty value (a deletion rule) accepts no letter.
            if (latinAlsoAllowed && !row.value.empty()) {
                if (row.value[0] == c) {
                    v = Verdict::Accept;
                    break;
                }
            }
        }
        verdict_[b] = v;
        broken_[b] = static_cast<std::int16_t>(broken);
    }
}

// The scan keeps the text still to scan as a stack of frames, so a word
// costs time in proportion to its result. Each frame knows which rules'
// expansions it belongs to: a rule met again inside its own expansion would
// repeat that expansion forever, which is reported instead of followed.
Substitution::Substitution(const std::vector<RuleRow>& rules) : rules_(rules) {
    for (int& f : first_) f = -1;
    for (std::size_t r = rules.size(); r-- > 0;) {
        if (rules[r].key.size() == 1) first_[static_cast<unsigned char>(rules[r].key[0])] = static_cast<int>(r);
    }
}

bool Substitution::Convert(std::string_view word, std::string& out, SearchFailure& failure) {
    out.clear();
    frames_.clear();
    frames_.push_back({word.data(), word.data() + word.size(), {}, -1});
    const char* c;
    Keys within;
    int frameRule = -1;
    int lastExpanded = -1;  // the word-level rule whose expansion last began
    // Every character added may cross the bound. A word that holds more
    // characters than the bound by itself is blamed on no rule; otherwise an
    // expansion made it that long: the word-level rule being expanded, or,
    // when the crossing character is no expansion's, the one expanded last.
    const auto tooLong = [&](int blamed) {
        if (out.size() <= kMaxConvertedWordLength) return false;
        if (word.size() > kMaxConvertedWordLength) {
            blamed = -1;
        } else if (frameRule < 0) {
            blamed = lastExpanded;
        }
        Fail(SearchFailure::Cause::TooLongWord, blamed, failure);
        return true;
    };
    while (Next(c, within, frameRule)) {
        const unsigned char b = static_cast<unsigned char>(*c);
        const int r = first_[b];
        if (r < 0) {
            out += *c;
            if (tooLong(frameRule)) return false;
            continue;
        }
        const int root = frameRule < 0 ? r : frameRule;
        const std::string& value = rules_[static_cast<std::size_t>(r)].value;
        if (value.empty()) {
            Keys ignored;
            int ignoredRule;
            if (Next(c, ignored, ignoredRule)) out += *c;
            if (tooLong(root)) return false;
            continue;
        }
        out += value[0];
        if (value.size() >= 2) {
            if (within.Has(b)) return Fail(SearchFailure::Cause::LoopingRule, r, failure);
            Keys inner = within;
            inner.Set(b);
            frames_.push_back({value.data() + 1, value.data() + value.size(), inner, root});
            lastExpanded = root;
        }
        if (tooLong(root)) return false;
    }
    return true;
}

bool Substitution::Next(const char*& c, Keys& within, int& rule) {
    while (!frames_.empty() && frames_.back().p == frames_.back().end) frames_.pop_back();
    if (frames_.empty()) return false;
    Frame& f = frames_.back();
    c = f.p++;
    within = f.within;
    rule = f.rule;
    return true;
}

bool Substitution::Fail(SearchFailure::Cause cause, int rule, SearchFailure& failure) const {
    failure = SearchFailure{};
    failure.cause = cause;
    failure.ruleIndex = rule;
    if (rule >= 0) {
        failure.key = rules_[static_cast<std::size_t>(rule)].key;
        failure.value = rules_[static_cast<std::size_t>(rule)].value;
    }
    return false;
}

}  // namespace zerkalon
