// The exceptions of libzerkalon. Each carries, as what(), the message
// zerkalon-cli prints for the same fault (UTF-8), without the program's
// name in front.
//
//   try {
//       auto rules = zerkalon::Rules::FromFile("my.zkp");
//       auto words = zerkalon::FindWords(text, rules);
//   } catch (const zerkalon::RuleError& e) {
//       std::cerr << "rule on line " << e.Line() << ": " << e.what() << '\n';
//   } catch (const zerkalon::Exception& e) {
//       std::cerr << e.what() << '\n';
//   }
#pragma once

#include <stdexcept>
#include <string>

#include "zerkalon/export.h"

namespace zerkalon {

// The base of every exception the library throws on purpose.
class ZERKALON_API Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file could not be read: "cannot read 'PATH': REASON".
class ZERKALON_API FileError : public Exception {
public:
    using Exception::Exception;
};

// A text, rules or dictionary text, or part file is not what it must be: not
// valid in its encoding, holding a NUL character or a character
// Windows-1251 lacks, or no part file at all; and a rules table without
// rules ("Правила не загружены!").
class ZERKALON_API TextError : public Exception {
public:
    using Exception::Exception;
};

// An option out of its range, as zerkalon-cli refuses it
// ("--min-length must be a whole number from 3 to 100, not '2'").
class ZERKALON_API OptionError : public Exception {
public:
    using Exception::Exception;
};

// A rule made a search run or a mirror fail. what() is the run's error
// message, whose second line names the rule and its line in the rules
// ("Правило в строке N: ..."); Line() is that line, from 1, or 0 for a
// failure no rule caused (a word too long by itself).
class ZERKALON_API RuleError : public Exception {
public:
    RuleError(const std::string& message, int line, std::string key, std::string value)
        : Exception(message), line_(line), key_(std::move(key)), value_(std::move(value)) {}
    int Line() const noexcept { return line_; }
    // The rule's two sides, UTF-8 ("" for a failure no rule caused).
    const std::string& Key() const noexcept { return key_; }
    const std::string& Value() const noexcept { return value_; }

private:
    int line_;
    std::string key_;
    std::string value_;
};

}  // namespace zerkalon
