#include "lexicon/hunspell_lexicon.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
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
        if (word.empty() || word.size() > kLongestWord) return false;
        // A text repeats its words, so answers are kept: first in a small
        // table of the asking thread's own, which needs no lock (restore
        // asks from a thread per core, millions of times for a large text),
        // then in the shared one.
        const std::size_t hash = std::hash<std::string_view>()(word);
        Slot* slot = nullptr;
        if (word.size() <= Slot::kLongest) {
            slot = &LocalSlots()[hash & (kLocalSlots - 1)];
            if (slot->hash == hash && slot->length == word.size() &&
                std::memcmp(slot->word, word.data(), word.size()) == 0)
                return slot->knows;
        }
        bool knows;
        {
            // Hunspell and the converters keep state while they work: one
            // asker at a time.
            std::lock_guard lock(mutex_);
            if (const auto known = answers_.find(word); known != answers_.end()) {
                knows = known->second;
            } else {
                if (answers_.size() >= kMostAnswers) answers_.clear();
                knows = Ask(word);
                answers_.emplace(std::string(word), knows);
            }
        }
        if (slot != nullptr) {
            slot->hash = hash;
            slot->length = static_cast<std::uint8_t>(word.size());
            slot->knows = knows;
            std::memcpy(slot->word, word.data(), word.size());
        }
        return knows;
    }

private:
    static constexpr std::size_t kMostAnswers = std::size_t{1} << 20;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using Answers = std::unordered_map<std::string, bool, Hash, std::equal_to<>>;

    // One remembered answer of a thread's table: a word of up to kLongest
    // bytes, in one half of a cache line.
    struct Slot {
        static constexpr std::size_t kLongest = 22;
        std::size_t hash = 0;
        std::uint8_t length = 0;  // 0: empty (the empty word is never asked)
        bool knows = false;
        char word[kLongest];
    };
    static constexpr std::size_t kLocalSlots = std::size_t{1} << 17;

    // This lexicon's table in the calling thread. Lexicons are told apart by
    // a number never reused, so a new lexicon at a freed one's address
    // never sees its answers.
    Slot* LocalSlots() const {
        thread_local std::unordered_map<std::uint64_t, std::unique_ptr<Slot[]>> tables;
        thread_local std::uint64_t lastId = 0;
        thread_local Slot* last = nullptr;
        if (lastId == id_ && last != nullptr) return last;
        std::unique_ptr<Slot[]>& table = tables[id_];
        if (!table) table = std::make_unique<Slot[]>(kLocalSlots);
        last = table.get();
        lastId = id_;
        return last;
    }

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

    inline static std::atomic<std::uint64_t> lexiconsMade_{0};
    const std::uint64_t id_ = ++lexiconsMade_;
    mutable std::mutex mutex_;
    mutable Answers answers_;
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
