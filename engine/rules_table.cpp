/*
 * Keys and values are views into the line passed in, so they must not outlive its text.
 */
#include "engine/rules_table.h"

namespace zerkalon {

RulesTable::RulesTable() { strings_.Add(""); }

std::string_view RulesTable::KeyOf(std::string_view line) {
    const auto eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

std::string_view RulesTable::ValueOf(std::string_view line) {
    const auto eq = line.find('=');
    // "a=b=c" gives "b=c", and "a=" an empty value.
    return eq == std::string_view::npos ? line : line.substr(eq + 1);
}

}  // namespace zerkalon
