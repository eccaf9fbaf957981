#include "lexicon/hunspell_lexicon.h"

#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>

#include <hunspell.hxx>
#include <unicode/ucnv.h>

#include "engine/errors.h"

namespace zerkalon {
namespace {

bool Readable(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

// The encoding an .aff file names on its SET line; hunspell reads a file
// without one as ISO-8859-1.
std::string EncodingOf(const std::string& aff) {
    std::ifstream in(aff, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("SET", 0) != 0 || line.size() < 4 || (line[3] != ' ' && line[3] != '\t')) continue;
        const std::size_t from = line.find_first_not_of(" \t", 3);
        const std::size_t to = line.find_last_not_of(" \t\r");
        if (from != std::string::npos && to >= from) return line.substr(from, to - from + 1);
    }
    return "ISO-8859-1";
}

class ConverterCloser {
public:
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name, &status));
    if (U_FAILURE(status)) return nullptr;
    // A character the other side lacks makes the word unknown, not a guess.
    status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    status = U_ZERO_ERROR;
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return c;
}

class HunspellLexicon final : public Lexicon {
public:
    HunspellLexicon(const HunspellFiles& files, const std::string& encoding)
        : hunspell_(files.aff.c_str(), files.dic.c_str()),
          cp1251_(OpenConverter("windows-1251")),
          dictionary_(OpenConverter(encoding.c_str())) {
        if (!cp1251_ || !dictionary_) throw FileOpenError(CannotOpenMessage(files.aff));
    }

    bool Knows(std::string_view word) const override {
        if (word.empty()) return false;
        // Hunspell and the converters keep state while they work: one asker
        // at a time. A text repeats its words, so answers are kept.
        std::lock_guard lock(mutex_);
        if (const auto known = answers_.find(word); known != answers_.end()) return known->second;
        if (answers_.size() >= kMostAnswers) answers_.clear();
        const bool knows = Ask(word);
        answers_.emplace(std::string(word), knows);
        return knows;
    }

private:
    static constexpr std::size_t kMostAnswers = std::size_t{1} << 20;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    bool Ask(std::string_view word) const {
        std::u16string wide(word.size(), u'\0');
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(cp1251_.get(), wide.data(), static_cast<int32_t>(wide.size()), word.data(),
                                        static_cast<int32_t>(word.size()), &status);
        if (U_FAILURE(status)) return false;
        std::string encoded(static_cast<std::size_t>(n) * 4 + 4, '\0');
        status = U_ZERO_ERROR;
        const int32_t m = ucnv_fromUChars(dictionary_.get(), encoded.data(), static_cast<int32_t>(encoded.size()),
                                          wide.data(), n, &status);
        if (U_FAILURE(status)) return false;
        encoded.resize(static_cast<std::size_t>(m));
        return hunspell_.spell(encoded);
    }

    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, bool, Hash, std::equal_to<>> answers_;
    mutable Hunspell hunspell_;
    Converter cp1251_;
    Converter dictionary_;
};

}  // namespace

HunspellFiles HunspellFilesOf(std::string_view path) {
    std::string base(path);
    if (base.ends_with(".aff") || base.ends_with(".dic")) base.resize(base.size() - 4);
    return {base + ".aff", base + ".dic"};
}

std::optional<HunspellFiles> FindHunspellDictionary(std::string_view language) {
    HunspellFiles files = HunspellFilesOf(std::string(kHunspellFolder) + "/" + std::string(language));
    if (!Readable(files.aff) || !Readable(files.dic)) return std::nullopt;
    return files;
}

std::unique_ptr<Lexicon> LoadHunspellLexicon(const HunspellFiles& files) {
    for (const std::string* path : {&files.aff, &files.dic}) {
        if (!Readable(*path)) throw FileOpenError(CannotOpenMessage(*path));
    }
    return std::make_unique<HunspellLexicon>(files, EncodingOf(files.aff));
}

}  // namespace zerkalon
