// The public API over the engine: values in, converted at this edge, handed
// to the same functions zerkalon-cli calls, and their results converted
// back. Nothing here searches or rewrites on its own.
#include "zerkalon/zerkalon.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <utility>

#include "app/lexicons.h"
#include "app/run_texts.h"
#include "cli/cli_io.h"
#include "cli/line_stream.h"
#include "cli/look_alike_command.h"
#include "cli/shard_words.h"
#include "cli/text_reader.h"
#include "engine/errors.h"
#include "engine/look_alikes.h"
#include "engine/rules_table.h"
#include "engine/search_run.h"
#include "engine/word_collector.h"
#include "engine/word_list.h"
#include "engine/word_set.h"
#include "storage/cp1251_utf8.h"
#include "storage/encoding_detection.h"
#include "storage/file_io.h"
#include "storage/text_encodings.h"
#include "storage/text_files.h"

namespace zerkalon {

// What every copy of a Rules shares through a pointer to const. The rows go to the engine,
// lineCount answers Size and decides whether a call may start, and the text is kept so that Text
// can give the rules back.
struct Rules::Data {
    std::vector<RuleRow> rows;
    int lineCount = 0;
    std::string working;  // the rules file's text, Windows-1251
};

// The same words in two forms, both built from one string by DictionaryOf. Holds, Size and the
// look-alike jobs ask the set, while a search run takes the working text.
struct Dictionary::Data {
    std::string working;  // CR LF lines, Windows-1251
    WordSet set;
};

namespace {

// Every enumerator has its own case and there is no default, so a compiler that checks switches
// can point out a new encoding left unmapped. Outer has to gain the matching case.
Encoding Inner(TextEncoding e) {
    switch (e) {
        case TextEncoding::Utf8:
            return Encoding::Utf8;
        case TextEncoding::Utf8Bom:
            return Encoding::Utf8Bom;
        case TextEncoding::Utf16Le:
            return Encoding::Utf16Le;
        case TextEncoding::Utf16Be:
            return Encoding::Utf16Be;
        case TextEncoding::Windows1251:
            return Encoding::Windows1251;
        case TextEncoding::Koi8R:
            return Encoding::Koi8R;
        case TextEncoding::Cp866:
            return Encoding::Cp866;
        case TextEncoding::Utf16LeNoBom:
            return Encoding::Utf16LeNoBom;
        case TextEncoding::Utf16BeNoBom:
            return Encoding::Utf16BeNoBom;
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer. It is then
    // treated as UTF-8.
    return Encoding::Utf8;
}

// The exact reverse of Inner, case by case, so an encoding that goes in and comes back is
// unchanged.
TextEncoding Outer(Encoding e) {
    switch (e) {
        case Encoding::Utf8:
            return TextEncoding::Utf8;
        case Encoding::Utf8Bom:
            return TextEncoding::Utf8Bom;
        case Encoding::Utf16Le:
            return TextEncoding::Utf16Le;
        case Encoding::Utf16Be:
            return TextEncoding::Utf16Be;
        case Encoding::Windows1251:
            return TextEncoding::Windows1251;
        case Encoding::Koi8R:
            return TextEncoding::Koi8R;
        case Encoding::Cp866:
            return TextEncoding::Cp866;
        case Encoding::Utf16LeNoBom:
            return TextEncoding::Utf16LeNoBom;
        case Encoding::Utf16BeNoBom:
            return TextEncoding::Utf16BeNoBom;
    }
    return TextEncoding::Utf8;
}

std::string FileBytes(const std::string& path) {
    FileRead read = ReadWholeFile(path);
    if (read.error != 0) throw FileError("cannot read '" + path + "': " + std::strerror(read.error));
    // The move is needed: a member of a local is not moved by a plain return, and the whole file
    // would be copied.
    return std::move(read.bytes);
}

// A rules or dictionary file's working text, refused as zerkalon-cli
// refuses it; `name` says what was read ("'PATH'", "the rules text").
std::string DataText(const std::string& name, std::string_view bytes, std::optional<Encoding> encoding) {
    // Declared outside the try block because the NUL check and the return below still need it.
    LoadedData text;
    try {
        text = DecodeDataFile(name, bytes, encoding);
    } catch (const EncodingError&) {
        // The message names the encoding the caller fixed, or else the one detected from the same
        // bytes, with Windows-1251 as the fallback.
        throw TextError("cannot read " + name + ": it is not valid " +
                        std::string(EncodingName(encoding.value_or(DetectEncoding(bytes, Encoding::Windows1251)))) +
                        ", or holds characters that Windows-1251 lacks");
    }
    // Read as lines of text, which a NUL would cut.
    if (text.working.find('\0') != std::string::npos)
        throw TextError("cannot read " + name + ": it holds a NUL character, so it is no text file");
    return std::move(text.working);
}

// Parses the text in a table that lives only for this call and keeps the rows and the line count.
// The string is moved into the data last, because the table has to read it first.
std::shared_ptr<const Rules::Data> RulesOf(std::string working) {
    auto data = std::make_shared<Rules::Data>();
    RulesTable table;
    table.Strings().SetText(working);
    data->rows = RuleRowsOf(table);
    data->lineCount = table.LineCount();
    data->working = std::move(working);
    return data;
}

std::shared_ptr<const Dictionary::Data> DictionaryOf(std::string working) {
    auto data = std::make_shared<Dictionary::Data>();
    // The set must be built before the next line moves the text away. Swapping the two would build
    // it from a moved-from string.
    data->set = WordSet(working);
    data->working = std::move(working);
    return data;
}

// Rules without a line refuse every start, as in the window and zerkalon-cli.
void CheckRules(const Rules& rules) {
    // The second argument is constant, so the outcome depends on the rule lines alone, and a
    // refusal is reported as missing rules.
    if (CheckStart(rules.Internal().lineCount, 1))
        throw TextError(Cp1251ToUtf8(StartRefusalText(StartProblem::NoRules)));
}

// Doubles as the range check: callers that need only the check drop the result. Both limits are
// inclusive, so 3 and 100 pass while 2 and 101 throw. The message spells the limits out and has to
// change together with the constants.
SearchOptions SearchOptionsOf(const Options& o) {
    if (o.minLength < SearchOptions::kMinWordLengthLow || o.minLength > SearchOptions::kMinWordLengthHigh)
        throw OptionError("--min-length must be a whole number from 3 to 100, not '" + std::to_string(o.minLength) +
                          "'");
    // Narrowing to 16 bits must come after the range check, or 65539 would wrap round to 3 and
    // pass. The four flags go by position, so swapping two of them would still compile. knownOnly
    // is left out here and travels in JobOf.
    return {static_cast<std::int16_t>(o.minLength), o.upperCase, o.uniqOnly, o.lowerCase, o.latAlso};
}

[[noreturn]] void ThrowFailure(const SearchFailure& f) {
    throw RuleError(Cp1251ToUtf8(FailureMessage(f)), f.ruleIndex + 1, Cp1251ToUtf8(f.key), Cp1251ToUtf8(f.value));
}

// Removes one leading mark at most. With an empty mark the test holds and nothing is erased, so
// encodings without a mark need no case of their own.
std::string WithoutMark(std::string bytes, Encoding e) {
    const std::string_view mark = ByteOrderMark(e);
    if (std::string_view(bytes).starts_with(mark)) bytes.erase(0, mark.size());
    return bytes;
}

// A working-text piece (a word, a listing) in the encoding, without the
// byte-order mark the encoding's files start with.
std::string Encoded(std::string_view working, Encoding e) {
    if (e == Encoding::Windows1251) return std::string(working);
    // UTF-8 with a mark takes the plain UTF-8 path. The mark belongs at the start of a file, and a
    // list of words would otherwise repeat it in each one.
    if (e == Encoding::Utf8 || e == Encoding::Utf8Bom) return Cp1251ToUtf8(working);
    return WithoutMark(FromWorkingText(working, e).bytes, e);
}

std::vector<std::string> WordsOf(CollectedWords words, const Rules& rules, const Dictionary& dictionary,
                                 const Options& o) {
    // The last stage of FindWords, FindWordsInFiles and Merge. Options and rules are checked
    // before the test for empty input, so a bad call throws even when there is no text to search.
    const SearchOptions options = SearchOptionsOf(o);
    CheckRules(rules);
    if (words.length == 0) return {};
    SearchInput input;
    // Takes the collected text out instead of copying it. The reset that follows drops whatever
    // else the collection still holds, so that it does not take up memory during the search.
    input.splitText = words.words.TakeArena();
    words = CollectedWords();
    input.rules = rules.Internal().rows;
    // The dictionary reaches the run only when known words are to be dropped. Without uniqOnly it
    // has no influence on the result.
    if (options.onlyNewWords) input.dictionaryText = dictionary.Internal().working;
    input.options = options;
    SearchObserver quiet;
    SearchResult result = RunSearch(std::move(input), quiet);
    if (result.end == SearchEnd::Failed) ThrowFailure(*result.failure);
    const Encoding e = Inner(o.encoding);
    // The run returns Windows-1251 words, so each one is converted by itself, and this is skipped
    // when the caller wants that encoding anyway.
    if (e != Encoding::Windows1251) {
        for (std::string& w : result.words) w = Encoded(w, e);
    }
    return std::move(result.words);
}

CollectedWords Collect(const std::vector<std::string_view>& texts, const Options& o) {
    WordCollector collector({.lowerCase = o.lowerCase});
    const Encoding e = Inner(o.encoding);
    // Once the collector reports its end, the remaining texts are neither converted nor added. A
    // NUL in the first of three texts therefore leaves the other two out.
    for (std::size_t i = 0; i < texts.size() && !collector.Ended(); ++i) {
        // The line break keeps the last word of one text from running into the first of the next:
        // "мама" and "папа" are collected as two words, not as "мамапапа".
        if (i > 0) collector.Add("\n");
        if (e == Encoding::Windows1251)
            collector.Add(texts[i]);
        else
            collector.Add(ToWorkingText(texts[i], e));
    }
    return collector.Finish();
}

cli::LookAlikeJob JobOf(cli::LookAlikeCommand command, const Rules& rules, const Dictionary& dictionary,
                        const Options& o) {
    cli::LookAlikeJob job;
    job.command = command;
    // SearchOptionsOf runs for all three commands, so restore and detect also refuse a minLength
    // out of range, although the value is only handed to mirror.
    job.mirror = {SearchOptionsOf(o).minWordLength, o.latAlso, o.knownOnly};
    job.rules = rules.Internal().rows;
    // A bare pointer into the dictionary's shared data: some Dictionary sharing that data must
    // outlive the job. RunCommand relies on its caller's, LineFilter on a copy of its own.
    job.dictionarySet = &dictionary.Internal().set;
    // Records cuts the listing at LF alone, so a CR here would end up at the end of each restored
    // word.
    job.detectLineEnd = "\n";
    return job;
}

std::string Rewritten(cli::LookAlikeOutcome&& outcome, Encoding e) {
    // Both failures are ruled out before the bytes are handed over. An unreadable text becomes a
    // TextError, a failed rule a RuleError.
    if (outcome.unreadable) throw TextError("cannot rewrite the text: it is not valid " + std::string(EncodingName(e)));
    if (outcome.failure) ThrowFailure(*outcome.failure);
    return std::move(outcome.bytes);  // a text's size: not copied
}

// The lexicons restore and detect consult, as zerkalon-cli --lexicon names
// them (none for mirror). Loading the Russian one takes seconds and its words
// never change, so each path is loaded once for the process.
std::shared_ptr<const app::Lexicons> LexiconsFor(cli::LookAlikeCommand command, const Options& o) {
    // Mirror gets an empty set before the lock is taken, so it never waits for a load and never
    // fails over a wrong lexicon path.
    if (command == cli::LookAlikeCommand::Mirror) return std::make_shared<const app::Lexicons>();
    static std::mutex guard;
    static std::map<std::string, std::shared_ptr<const app::Lexicons>, std::less<>> loaded;
    // Held through both the lookup and the insertion, so two threads asking for one path cannot
    // both load it. The second waits and then finds the entry.
    const std::lock_guard lock(guard);
    // The key is the option exactly as written. "DIR/ru_RU" and "DIR/ru_RU.dic" name the same
    // files but get separate entries.
    if (const auto found = loaded.find(o.lexicon); found != loaded.end()) return found->second;
    try {
        // As zerkalon-cli does: the installed dictionaries are read only
        // once a word asks.
        auto lexicons = std::make_shared<const app::Lexicons>(app::LoadLexiconsWhenAsked(o.lexicon));
        // Stored only after loading has succeeded, so a path that failed is tried again by the
        // next call instead of being remembered.
        loaded.emplace(o.lexicon, lexicons);
        return lexicons;
    } catch (const FileOpenError&) {
        throw FileError(app::UnreadableLexiconMessage(o.lexicon));
    }
}

std::string RunCommand(cli::LookAlikeCommand command, std::string_view text, const Rules& rules,
                       const Dictionary& dictionary, const Options& o) {
    // Held in a local until the run is over, because the job works with options taken from these
    // lexicons. JobOf leaves that field for its callers to fill.
    const std::shared_ptr<const app::Lexicons> lexicons = LexiconsFor(command, o);
    cli::LookAlikeJob job = JobOf(command, rules, dictionary, o);
    job.restore = lexicons->Options();
    CheckRules(rules);
    const Encoding e = Inner(o.encoding);
    return Rewritten(cli::RunLookAlikeJob(job, text, e), e);
}

// The records of a detect listing "LINE:COLUMN<TAB>WORD<TAB>RESTORED\n"
// (a word never holds a tab or a line end).
std::vector<Detection> Records(std::string_view listing) {
    std::vector<Detection> out;
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        // A last line without LF has no end position, so everything left is consumed and the loop
        // stops.
        listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
        Detection d;
        auto r = std::from_chars(line.data(), line.data() + line.size(), d.line);
        r = std::from_chars(r.ptr + 1, line.data() + line.size(), d.column);
        line.remove_prefix(static_cast<std::size_t>(r.ptr - line.data()) + 1);
        const std::size_t tab = line.find('\t');
        d.word = line.substr(0, tab);
        d.restored = line.substr(tab + 1);
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace

// ---- Encodings.

std::string_view EncodingName(TextEncoding encoding) { return EncodingName(Inner(encoding)); }

std::optional<TextEncoding> EncodingNamed(std::string_view name) {
    const std::optional<Encoding> e = EncodingFromName(name);
    if (!e) return std::nullopt;
    return Outer(*e);
}

TextEncoding DetectEncoding(std::string_view bytes, bool start) {
    // The engine's overload is chosen by the second argument: a scoped enumerator does not convert
    // to bool, so this does not call itself. Without that argument it would.
    return Outer(start ? DetectEncodingOfStart(bytes, Encoding::Windows1251)
                       : DetectEncoding(bytes, Encoding::Windows1251));
}

TextFile ReadTextFile(const std::string& path) {
    TextFile file;
    file.bytes = FileBytes(path);
    file.encoding = Outer(DetectEncoding(file.bytes, Encoding::Windows1251));
    return file;
}

std::string ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t length) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError("cannot read '" + path + "': " + std::strerror(errno));
    FileRead read;
    // The error is saved at once, because close may overwrite errno. An offset past the end of a
    // regular file is no error for lseek, while a pipe cannot seek and fails here.
    if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        read.error = errno;
    else
        read = ReadWholeDescriptor(fd, {.maxBytes = static_cast<std::size_t>(length)});
    ::close(fd);
    // Thrown only after the descriptor is closed, so a failed seek or a reported read error does
    // not leave it open.
    if (read.error != 0) throw FileError("cannot read '" + path + "': " + std::strerror(read.error));
    return std::move(read.bytes);
}

const char* Version() { return ZERKALON_LIBRARY_VERSION; }

// ---- Rules and dictionary.

Rules Rules::FromFile(const std::string& path) {
    return Rules(RulesOf(DataText("'" + path + "'", FileBytes(path), std::nullopt)));
}
Rules Rules::FromText(std::string_view utf8) {
    // The encoding is fixed, not detected, so bytes that are not valid UTF-8 are refused instead
    // of being taken for Windows-1251.
    return Rules(RulesOf(DataText("the rules text", utf8, Encoding::Utf8)));
}
Rules Rules::FromBytes(std::string_view bytes) {
    return Rules(RulesOf(DataText("the rules bytes", bytes, std::nullopt)));
}
std::size_t Rules::Size() const { return static_cast<std::size_t>(data_->lineCount); }
std::string Rules::Text() const {
    // Rebuilt line by line, which evens out the line ends: rules given as "а=a" without a final
    // break come back with one.
    std::string text;
    ForEachTextLine(data_->working, [&](std::string_view line) {
        text += line;
        text += '\n';
    });
    return Cp1251ToUtf8(text);
}

// Goes through the same builder as a filled dictionary, so the data pointer is set here too and
// Internal can follow it without a check.
Dictionary::Dictionary() : data_(DictionaryOf({})) {}
Dictionary Dictionary::FromFile(const std::string& path) {
    return Dictionary(DictionaryOf(DataText("'" + path + "'", FileBytes(path), std::nullopt)));
}
Dictionary Dictionary::FromText(std::string_view utf8) {
    return Dictionary(DictionaryOf(DataText("the dictionary text", utf8, Encoding::Utf8)));
}
Dictionary Dictionary::FromWords(const std::vector<std::string>& utf8Words) {
    std::string text;
    for (const std::string& w : utf8Words) {
        // The words are joined into one text with a word on each line, so a break inside a word
        // would silently turn it into two entries.
        if (w.find_first_of("\r\n") != std::string::npos)
            throw TextError("a dictionary word cannot hold a line break: '" + w + "'");
        text += w;
        text += "\r\n";
    }
    return Dictionary(DictionaryOf(DataText("the dictionary words", text, Encoding::Utf8)));
}
std::size_t Dictionary::Size() const { return data_->set.Size(); }
std::string Dictionary::Text() const {
    std::string text;
    ForEachTextLine(data_->working, [&](std::string_view line) {
        text += line;
        text += '\n';
    });
    return Cp1251ToUtf8(text);
}
bool Dictionary::Holds(std::string_view utf8Word) const {
    std::string word;
    // A word with a character Windows-1251 lacks cannot be in the dictionary, so the answer is
    // false and not an exception. The set is asked only after a successful conversion.
    return Utf8ToCp1251Exact(utf8Word, word) && data_->set.Holds(word);
}

// ---- Finding the words.

std::vector<std::string> FindWords(std::string_view text, const Rules& rules, const Dictionary& dictionary,
                                   const Options& options) {
    return FindWords(std::vector<std::string_view>{text}, rules, dictionary, options);
}

std::vector<std::string> FindWords(const std::vector<std::string_view>& texts, const Rules& rules,
                                   const Dictionary& dictionary, const Options& options) {
    // Called only for its exception. WordsOf checks again, but checking here spares converting and
    // collecting a large text for a call that is bound to fail.
    SearchOptionsOf(options);
    CheckRules(rules);
    return WordsOf(Collect(texts, options), rules, dictionary, options);
}

FoundWords FindWordsInFiles(const std::vector<std::string>& paths, const Rules& rules, const Dictionary& dictionary,
                            const Options& options, std::optional<TextEncoding> encoding) {
    SearchOptionsOf(options);
    CheckRules(rules);
    WordCollector collector({.lowerCase = options.lowerCase});
    // The reader passes what it reads to the collector, so the collector may be finished only
    // after the last file. The breaks between files are added in the loop, as Collect does between
    // texts.
    cli::TextReader reader(encoding ? std::optional<Encoding>(Inner(*encoding)) : std::nullopt, collector);
    try {
        for (std::size_t i = 0; i < paths.size() && !collector.Ended(); ++i) {
            if (i > 0) collector.Add("\n");
            reader.Read(paths[i]);
        }
    } catch (const cli::FileProblem& e) {
        throw FileError(e.message);
    }
    FoundWords found;
    // Asked only after the reading, since the first files may not show an encoding and a later one
    // may settle it.
    found.encoding = Outer(reader.TextEncoding());
    // A copy with the encoding replaced, so WordsOf returns the words in the encoding reported
    // beside them, whatever the caller's options say.
    Options inWords = options;
    inWords.encoding = found.encoding;
    found.words = WordsOf(collector.Finish(), rules, dictionary, inWords);
    return found;
}

std::string Partial(const std::vector<std::string_view>& texts, const Options& options) {
    // Neither minLength nor any rules are checked here, as they matter only at the merge. The
    // lowerCase flag is passed along so that Merge can compare it with its own.
    return ShardText(Collect(texts, options), options.lowerCase, Inner(options.encoding));
}

std::vector<std::string> Merge(const std::vector<std::string_view>& parts, const Rules& rules,
                               const Dictionary& dictionary, const Options& options) {
    SearchOptionsOf(options);
    CheckRules(rules);
    CollectedWords all;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::optional<CollectedShard> part = ParseShard(parts[i]);
        const std::string name = "part " + std::to_string(i + 1);
        if (!part) throw TextError("cannot read " + name + ": not a part file of zerkalon-cli --partial");
        // Lower-casing cannot be undone, so a lowered part is refused when the merge keeps case.
        // The opposite mismatch can be repaired, and the next step lowers that part's words.
        if (part->lowerCase && !options.lowerCase)
            throw TextError(name + " was made with --lower-case: give it to --merge too");
        if (options.lowerCase && !part->lowerCase) LowerCaseWords(part->words);
        // The first part is taken over whole and later ones are appended to it, so the order of
        // the parts decides which appearance of a word counts as the first.
        if (i == 0)
            all = std::move(part->words);
        else
            AppendText(all, part->words);
    }
    return WordsOf(std::move(all), rules, dictionary, options);
}

// ---- Look-alikes.

std::string Mirror(std::string_view text, const Rules& rules, const Dictionary& dictionary, const Options& options) {
    return RunCommand(cli::LookAlikeCommand::Mirror, text, rules, dictionary, options);
}

std::string Restore(std::string_view text, const Rules& rules, const Dictionary& dictionary, const Options& options) {
    return RunCommand(cli::LookAlikeCommand::Restore, text, rules, dictionary, options);
}

std::size_t RestoreWindows1251Into(std::string_view text, char* out, const Rules& rules, const Dictionary& dictionary,
                                   const Options& options) {
    // Checked before the lexicons are touched. This call does not go through RunCommand or JobOf,
    // so minLength is not checked either.
    if (options.encoding != TextEncoding::Windows1251)
        throw TextError("restoring into the caller's memory takes a Windows-1251 text, not " +
                        std::string(EncodingName(options.encoding)));
    const std::shared_ptr<const app::Lexicons> lexicons = LexiconsFor(cli::LookAlikeCommand::Restore, options);
    CheckRules(rules);
    // What zerkalon-cli --restore does with a Windows-1251 text.
    const Restorer restorer(rules.Internal().rows, lexicons->Options());
    return RestoreTextInto(text, out, restorer, dictionary.Internal().set).length;
}

std::vector<Detection> Detect(std::string_view text, const Rules& rules, const Dictionary& dictionary,
                              const Options& options) {
    const Encoding e = Inner(options.encoding);
    // Records cuts at single LF and tab bytes, which works for the other encodings but not for
    // UTF-16, where each of these takes two bytes.
    if (!IsUtf16(e)) return Records(RunCommand(cli::LookAlikeCommand::Detect, text, rules, dictionary, options));
    // The listing of a UTF-16 text is UTF-16: list its UTF-8 form instead.
    DecodedText decoded = DecodeToUtf8(text, e);
    if (!decoded.exact) throw TextError("cannot rewrite the text: it is not valid " + std::string(EncodingName(e)));
    Options utf8 = options;
    utf8.encoding = TextEncoding::Utf8;
    std::vector<Detection> found =
        Records(RunCommand(cli::LookAlikeCommand::Detect, decoded.utf8, rules, dictionary, utf8));
    // Only the words go back to UTF-16, each without a mark. Line and column stay as the UTF-8 run
    // counted them.
    for (Detection& d : found) {
        d.word = WithoutMark(EncodeFromUtf8(d.word, e).bytes, e);
        d.restored = WithoutMark(EncodeFromUtf8(d.restored, e).bytes, e);
    }
    return found;
}

// Members are destroyed in reverse order, so the stream goes first, while the dictionary and
// lexicons its job refers to still exist. Keep the stream last.
struct LineFilter::State {
    LookAlikeCommand command;
    Dictionary dictionary;                          // kept alive for the stream's dictionary set
    std::shared_ptr<const app::Lexicons> lexicons;  // and its lexicons
    Encoding encoding;
    std::unique_ptr<cli::LookAlikeStream> stream;
};

LineFilter::LineFilter(LookAlikeCommand command, const Rules& rules, const Dictionary& dictionary,
                       const Options& options)
    : state_(std::make_unique<State>()) {
    const Encoding e = Inner(options.encoding);
    if (IsUtf16(e)) throw OptionError("a stream of lines cannot be " + std::string(EncodingName(e)));
    CheckRules(rules);
    const cli::LookAlikeCommand inner = command == LookAlikeCommand::Mirror    ? cli::LookAlikeCommand::Mirror
                                        : command == LookAlikeCommand::Restore ? cli::LookAlikeCommand::Restore
                                                                               : cli::LookAlikeCommand::Detect;
    // The job points into this dictionary's data for as long as the stream lives, while a
    // defaulted argument is gone once the constructor call ends. The copy shares the data and
    // keeps it alive.
    state_->dictionary = dictionary;
    state_->lexicons = LexiconsFor(inner, options);
    cli::LookAlikeJob job = JobOf(inner, rules, state_->dictionary, options);
    job.restore = state_->lexicons->Options();
    state_->command = command;
    state_->encoding = e;
    state_->stream = std::make_unique<cli::LookAlikeStream>(std::move(job), e);
}
// Defaulted here and not in the header, because unique_ptr needs the complete State to delete it.
// The moves follow the same pattern, and a moved-from filter has no state, so it may only be
// destroyed or assigned to.
LineFilter::~LineFilter() = default;
LineFilter::LineFilter(LineFilter&&) noexcept = default;
LineFilter& LineFilter::operator=(LineFilter&&) noexcept = default;

std::string LineFilter::Feed(std::string_view lines) {
    // Uses the same translation of outcomes as RunCommand, so a bad line throws what the
    // whole-text call would. The encoding is kept in the state only to be named in that message.
    return Rewritten(state_->stream->Feed(lines), state_->encoding);
}
std::vector<Detection> LineFilter::FeedDetect(std::string_view lines) { return Records(Feed(lines)); }
std::int64_t LineFilter::Lines() const { return state_->stream->Lines(); }

}  // namespace zerkalon
