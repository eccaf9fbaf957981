// Plain stand-ins for the main window's controls.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "controls.h"
#include "rules_table.h"

namespace test {

// Counts each SetText as one change, even when the text stays the same. A test that assigns to
// text directly leaves the counter alone, so it can set up a starting state.
struct FakeTextArea : zerkalon::TextArea {
    std::string text;
    int changes = 0;  // change notifications fired
    std::string Text() const override { return text; }
    void SetText(std::string t) override {
        text = std::move(t);
        ++changes;
    }
};

// Every character is 1 pixel wide.
struct FakeLabel : zerkalon::PathLabel {
    std::string caption = ".";
    int width = 1000;
    void SetCaption(const std::string& text) override { caption = text; }
    int Width() const override { return width; }
    // The measure is the byte count: "кот" is 3 pixels wide in Windows-1251 but 6 in UTF-8.
    int TextWidth(std::string_view text) const override { return static_cast<int>(text.size()); }
};

// Plays back planned answers in order and records each dialog. shown[i] and wasSave[i] belong to
// the same dialog, because Answer appends to both before it looks for an answer.
struct FakeDialogs : zerkalon::FileDialogs {
    std::deque<std::optional<std::string>> answers;  // nullopt = cancel
    std::vector<zerkalon::FileDialogSetup> shown;
    std::vector<bool> wasSave;
    std::optional<std::string> Answer(const zerkalon::FileDialogSetup& setup, bool save) {
        shown.push_back(setup);
        wasSave.push_back(save);
        if (answers.empty()) return std::nullopt;  // an unplanned dialog is cancelled
        // Copied before pop_front, which destroys the element; a reference to it would dangle.
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> ChooseOpenPath(const zerkalon::FileDialogSetup& s) override { return Answer(s, false); }
    std::optional<std::string> ChooseSavePath(const zerkalon::FileDialogSetup& s) override { return Answer(s, true); }
};

struct FakeGrid : zerkalon::RulesGrid {
    zerkalon::RulesTable table;
    int refreshes = 0;
    zerkalon::RulesTable& Table() override { return table; }
    void Refresh() override { ++refreshes; }
};

// The accessors return references to the form's own members, so code under test and the test look
// at the same objects, and the form must outlive its users.
struct FakeForm : zerkalon::MainFormControls {
    int spinner = 3;
    bool boxes[4] = {false, false, false, false};
    zerkalon::WindowBounds bounds{0, 0, 0, 0};
    bool dictionaryPageShown = false;
    FakeTextArea memo1;
    FakeLabel dictPath, rulPath;
    FakeGrid grid;

    int SpinnerPosition() const override { return spinner; }
    void SetSpinnerPosition(int p) override { spinner = p; }
    // Check boxes are numbered from 1: n = 1 reads boxes[0] and n = 4 reads boxes[3]. Other
    // numbers fall outside the array.
    bool CheckBoxChecked(int n) const override { return boxes[n - 1]; }
    void SetCheckBoxChecked(int n, bool c) override { boxes[n - 1] = c; }
    zerkalon::WindowBounds Bounds() const override { return bounds; }
    void SetBounds(const zerkalon::WindowBounds& b) override { bounds = b; }
    zerkalon::TextArea& Memo1() override { return memo1; }
    zerkalon::PathLabel& DictPath() override { return dictPath; }
    zerkalon::RulesGrid& Rules() override { return grid; }
    zerkalon::PathLabel& RulPath() override { return rulPath; }
    void ShowDictionaryPage() override { dictionaryPageShown = true; }
};

}  // namespace test
