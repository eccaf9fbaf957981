// A main window, as the application layer sees it, in which every part does
// nothing: a fake overrides only what its test or fuzz target watches.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/window_port.h"
#include "engine/rules_table.h"

namespace test {

struct WindowPortStub : zerkalon::app::WindowPort {
    zerkalon::RulesTable rules;

    std::string DictionaryText() const override { return {}; }
    void SetDictionaryText(std::string) override {}
    std::string SearchText() const override { return {}; }
    void SetSearchText(std::string) override {}
    zerkalon::RulesTable& Rules() override { return rules; }
    void RulesReplaced() override {}
    void ShowFileName(zerkalon::FileKind, const std::string&, zerkalon::app::PathForm) override {}
    std::string SearchTextUnicode() const override { return {}; }
    void SetSearchTextUnicode(std::string) override {}
    bool DictionaryHoldsForeignCharacters() const override { return false; }
    std::optional<zerkalon::app::OpenFile> OpenFileOf(zerkalon::FileKind) const override { return std::nullopt; }
    void SetOpenFile(zerkalon::FileKind, std::optional<zerkalon::app::OpenFile>) override {}
    bool IsEdited(zerkalon::FileKind) const override { return false; }
    void SetEdited(zerkalon::FileKind, bool) override {}
    // Nothing is ever confirmed.
    zerkalon::app::Answer Ask(const std::string&, const std::vector<zerkalon::app::Answer>&) override {
        return zerkalon::app::Answer::Cancel;
    }
    void Tell(const std::string&) override {}
};

}  // namespace test
