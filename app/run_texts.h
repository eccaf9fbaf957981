// The Russian texts a search run is shown with, outside the progress
// window's lines: the stage titles, the start command's refusals,
// the completion summary and the failure message. Windows-1251.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/counts_text.h"
#include "engine/search_run.h"

namespace zerkalon {

// The title of a stage, "Операция: ...".
std::string_view StageTitle(SearchStage stage);

// Why a start is refused: "Правила не загружены!" or "Сначала загрузи текст
// для анализа!", shown under the caption "Внимание" with an information icon.
std::string StartRefusalText(StartProblem problem);
std::string StartRefusalCaption();

// The completion's first two lines: "Готово, найдено N слов!" and "", or,
// after a dictionary removal, "Готово, найдено N новых слов!" and
// "Повторных слов: K (удалены)".
struct CompletionLines {
    std::string found;
    std::string repeats;
};
CompletionLines CompletionLinesOf(std::int64_t found, std::optional<std::int64_t> repeats);

// The error box of a failed run: its caption "Ошибка!", and its text. A
// rule that never ends (or grows a word too long) is named as its line
// "key=value"; a word longer than the bound by itself says so; every other
// failure gets the general message. A failure on a rule adds a second line
// naming the rule and its line in the rules table.
std::string FailureCaption();
std::string FailureMessage(const SearchFailure& failure);

}  // namespace zerkalon
