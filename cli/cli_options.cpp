/*
 * Turns the argument list into a CliOptions, refuses combinations that contradict each other, and
 * holds the help text. ParseCommandLine first collects options and positional names in one pass,
 * then checks them against each other, since options may come in any order; the first conflict
 * found is thrown as a UsageError. CheckAddTarget is a second stage for --add: it needs the final
 * dictionary and rules paths, and compares files by identity through SameFile so that links and
 * redirections are seen through. SingleTextListing reads the parsed result to tell the plain
 * one-text listing from the other forms of detection.
 */
#include "cli/cli_options.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zerkalon::cli {

// Runs in two phases: the loop records what was given, and the checks after it judge the
// combination. A value option given twice keeps its last value, while a flag can only be switched
// on. The order of the checks matters, because some of them change what later ones see: --fix
// selects detection, and -r may add a text.
CliOptions ParseCommandLine(const std::vector<std::string>& args) {
    CliOptions o;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Tested before the positional branch, which would refuse -r as an unknown option because
        // it starts with a single dash. The short form stands alone: something like -rx is not
        // split into letters.
        if (!optionsEnded && (arg == "-r" || arg == "--recursive")) {
            o.recursive = true;
            continue;
        }
        // rfind with position 0 can match only at the very start, so this is a prefix test:
        // anything not beginning with "--" is a name, and after a bare "--" everything is.
        if (optionsEnded || arg == "-" || arg.rfind("--", 0) != 0) {
            // A mistyped short option is refused instead of being taken for a file name. A file
            // really called -x can be given after "--", or as ./-x.
            if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && arg != "-") {
                throw UsageError{"unknown option '" + arg + "'"};
            }
            positional.push_back(arg);
            continue;
        }
        // Reached only while options are still open, so the first "--" is swallowed and a second
        // one becomes a positional name.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Splits at the first equals sign only, so "--dict=a=b" gives the name --dict and the
        // value "a=b". "--output=" gives an empty value that still counts as given, so the next
        // argument is not consumed.
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // Gives the inline value, or else takes the next argument and moves the loop index past
        // it. The next argument is taken whatever it looks like: "--output --add" names a file
        // called --add. Each call without an inline value consumes another argument, so a branch
        // that needs the text more than once keeps it in a local.
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw UsageError{"option '" + name + "' needs a value"};
            return args[++i];
        };
        // Refuses something like "--add=no", which would otherwise switch the flag on against its
        // apparent meaning.
        auto flag = [&](bool& target) {
            if (inlineValue) throw UsageError{"option '" + name + "' takes no value"};
            target = true;
        };
        if (name == "--rules")
            o.rules = value();
        else if (name == "--dict")
            o.dict = value();
        else if (name == "--output")
            o.output = value();
        else if (name == "--min-length") {
            const std::string v = value();
            int n = 0;
            // from_chars skips no blanks and accepts no plus sign. It stops at the first character
            // that does not fit, so "12x" parses as 12 with the pointer short of the end and is
            // refused by the pointer test. Empty text and numbers too large for an int come back
            // as an error code, and "-5" parses but fails the lower limit.
            const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < SearchOptions::kMinWordLengthLow ||
                n > SearchOptions::kMinWordLengthHigh) {
                throw UsageError{"--min-length must be a whole number from 3 to 100, not '" + v + "'"};
            }
            // The range test above has already bounded n, so the narrowing cast loses nothing.
            o.search.minWordLength = static_cast<std::int16_t>(n);
        } else if (name == "--encoding") {
            const std::string v = value();
            // Automatic detection is stored as no encoding at all, so a later "--encoding auto"
            // undoes an encoding named earlier.
            if (v == "auto")
                o.encoding.reset();
            else if (const auto named = EncodingFromName(v))
                o.encoding = named;
            else
                throw UsageError{
                    "--encoding must be auto, utf-8, utf-8-bom, utf-16le, utf-16be, utf-16le-nobom, utf-16be-nobom, "
                    "cp1251, koi8-r or cp866, "
                    "not '" +
                    v + "'"};
        } else if (name == "--upper-case")
            flag(o.search.upperCase);
        else if (name == "--uniq-only")
            flag(o.search.onlyNewWords);
        else if (name == "--lower-case")
            flag(o.search.lowerCase);
        else if (name == "--lat-also")
            flag(o.search.latinAlsoAllowed);
        else if (name == "--add")
            flag(o.add);
        else if (name == "--mirror" || name == "--restore" || name == "--detect") {
            // The local only lets the flag helper refuse an inline value; the choice itself goes
            // into the single lookAlike field.
            bool given = false;
            flag(given);
            const LookAlikeCommand c = name == "--mirror"    ? LookAlikeCommand::Mirror
                                       : name == "--restore" ? LookAlikeCommand::Restore
                                                             : LookAlikeCommand::Detect;
            // The field holds one command, so a second, different one must be caught here, before
            // it overwrites the first and leaves no trace. Repeating the same command is harmless
            // and allowed.
            if (o.lookAlike != LookAlikeCommand::None && o.lookAlike != c)
                throw UsageError{"only one of --mirror, --restore and --detect"};
            o.lookAlike = c;
        } else if (name == "--format") {
            // The format stays unset unless the option is given, which is how the later checks
            // tell an explicit "--format gnu" from none.
            const std::string v = value();
            if (v == "gnu")
                o.format = LintFormat::Gnu;
            else if (v == "tsv")
                o.format = LintFormat::Tsv;
            else if (v == "json")
                o.format = LintFormat::Json;
            else
                throw UsageError{"--format must be gnu, tsv or json, not '" + v + "'"};
        } else if (name == "--fix") {
            flag(o.fix);
        } else if (name == "--dry-run") {
            flag(o.dryRun);
        } else if (name == "--lexicon")
            o.lexicon = value();
        else if (name == "--known-only")
            flag(o.knownOnly);
        else if (name == "--line-buffered")
            flag(o.lineBuffered);
        else if (name == "--partial")
            flag(o.partial);
        else if (name == "--merge")
            flag(o.merge);
        else if (name == "--quiet")
            flag(o.quiet);
        else if (name == "--crlf")
            flag(o.crlf);
        else if (name == "--recover")
            o.recover = value();
        else if (name == "--discard-backup")
            o.discardBackup = value();
        else if (name == "--help")
            flag(o.help);
        else if (name == "--version")
            flag(o.version);
        else
            throw UsageError{"unknown option '" + name + "'"};
    }
    // Help and version win over the combination checks, so "--help --partial --merge" still
    // returns normally. Errors raised inside the loop, such as an unknown option, come first all
    // the same. The texts are left empty on this path.
    if (o.help || o.version) return o;
    // These two act on the file named as their own value, so a positional name is refused. The
    // early return skips the demand for a text further down, and with it the checks on all other
    // options.
    if (o.recover || o.discardBackup) {
        if (o.recover && o.discardBackup) throw UsageError{"--recover and --discard-backup cannot go together"};
        if (!positional.empty()) throw UsageError{"--recover and --discard-backup take no text"};
        return o;
    }
    // --fix is detect's: it fixes what detect finds.
    if (o.fix) {
        // A bare --fix is accepted and implies detection; only an explicit --mirror or --restore
        // conflicts with it.
        if (o.lookAlike != LookAlikeCommand::None && o.lookAlike != LookAlikeCommand::Detect)
            throw UsageError{"--fix goes with --detect"};
        // Must be set before the checks below, which know only the command: without it "--fix -r
        // docs" would be refused with "-r goes with --detect".
        o.lookAlike = LookAlikeCommand::Detect;
        if (o.format) throw UsageError{"--fix prints a summary, not findings: --format cannot go with it"};
        if (o.output) throw UsageError{"--fix rewrites the files themselves: --output cannot go with it"};
    }
    // By now --fix has been settled, so a dry run alone is refused instead of being ignored and
    // leaving the user to think something was previewed.
    if (o.dryRun && !o.fix) throw UsageError{"--dry-run goes with --fix"};
    // Covers a search run as well as --mirror and --restore, because a run without a look-alike
    // command has the value None.
    if (o.lookAlike != LookAlikeCommand::Detect) {
        if (o.recursive) throw UsageError{"-r goes with --detect"};
        if (o.format) throw UsageError{"--format goes with --detect"};
    }
    // Like grep -r, a walk with nothing named walks the current folder.
    if (o.recursive && positional.empty()) positional.push_back(".");
    if (o.knownOnly && o.lookAlike != LookAlikeCommand::Mirror) throw UsageError{"--known-only goes with --mirror"};
    // --fix passes this test too, since it was turned into detection above.
    if (o.lexicon && o.lookAlike != LookAlikeCommand::Restore && o.lookAlike != LookAlikeCommand::Detect)
        throw UsageError{"--lexicon goes with --restore or --detect"};
    if (o.lineBuffered && o.lookAlike == LookAlikeCommand::None)
        throw UsageError{"--line-buffered goes with --mirror, --restore or --detect"};
    // A file written line by line could be left half written.
    if (o.lineBuffered && o.output && *o.output != "-")
        throw UsageError{"--line-buffered writes to standard output, not to --output"};
    // Positional names are counted before they are stored, so two texts are refused here even for
    // detection, which otherwise accepts several.
    if (o.lineBuffered && (o.recursive || o.format || o.fix || positional.size() > 1))
        throw UsageError{"--line-buffered reads one stream: several texts, -r, --format and --fix cannot go with it"};
    if (o.lookAlike != LookAlikeCommand::None) {
        // Options of a search run that rewriting a text has no use for; letter
        // case in particular is never changed by these commands.
        const char* command = o.lookAlike == LookAlikeCommand::Mirror    ? "--mirror"
                              : o.lookAlike == LookAlikeCommand::Restore ? "--restore"
                                                                         : "--detect";
        // Pairs each flag with its spelling so that one loop can check them all. The first one set
        // in table order is named, not the first one typed: "--detect --add --upper-case"
        // complains about --upper-case. --min-length and --lat-also are left out of the table and
        // so are accepted with these commands.
        const std::pair<bool, const char*> runOnly[] = {{o.search.upperCase, "--upper-case"},
                                                        {o.search.lowerCase, "--lower-case"},
                                                        {o.search.onlyNewWords, "--uniq-only"},
                                                        {o.add, "--add"}};
        for (const auto& [given, option] : runOnly) {
            if (given) throw UsageError{std::string(option) + " cannot go with " + command};
        }
        if (o.partial || o.merge) throw UsageError{std::string(command) + " cannot go with --partial or --merge"};
        // Detection alone may take several texts. For the other two, the second name is quoted, as
        // it is the first one that does not fit.
        if (positional.size() > 1 && o.lookAlike != LookAlikeCommand::Detect) {
            throw UsageError{std::string(command) + " rewrites one text, not '" + positional[1] + "' too"};
        }
    }
    if (o.partial && o.merge) throw UsageError{"--partial and --merge cannot go together"};
    // A part file is made without the dictionary stages, so options that need them are refused.
    // When both are given, the message names --add.
    if (o.partial && (o.add || o.search.onlyNewWords)) {
        throw UsageError{std::string(o.add ? "--add" : "--uniq-only") + " belongs to the --merge run, not --partial"};
    }
    // Comes after the recursive default has been added, so "--detect -r" with no name passes with
    // "." while "--detect" alone is refused.
    if (positional.empty()) {
        throw UsageError{o.merge ? "no part file given"
                                 : "no source text given (a file name, or - for standard input)"};
    }
    // The names are moved out only here, since the checks above still read the local list.
    o.texts = std::move(positional);
    // From here on, an unset output is the one way to say standard output. This also matters to
    // CheckAddTarget: SameFile reads "-" as standard input, so an output left as "-" would be
    // compared with the wrong stream.
    if (o.output && *o.output == "-") o.output.reset();
    return o;
}

// True for "--detect a.txt" and "--detect -", but false as soon as -r, --format, --fix or a second
// text is given. It relies on parsed options, where the texts are already filled in.
bool SingleTextListing(const CliOptions& o) {
    return o.lookAlike == LookAlikeCommand::Detect && o.texts.size() == 1 && !o.recursive && !o.format && !o.fix;
}

namespace {

// The file `path` names, by its device and inode; standard input for "-".
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path) {
    // stat follows symbolic links, so a link and its target give the same identity. For "-" the
    // open descriptor is asked, which finds the real file behind a redirection such as "<
    // words.txt".
    struct stat st {};
    const int rc = path == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(path.c_str(), &st);
    // A file that does not exist ends up here, but so does one that cannot be examined, for
    // instance in a folder without search permission.
    if (rc != 0) return std::nullopt;
    // An inode number is unique only within its file system, so the device is needed as well.
    return std::pair{st.st_dev, st.st_ino};
}

// Whether two names reach one file: through the file itself where both
// exist (links, /dev/stdin, /proc/self/fd/N), else through the absolute,
// normalised names (a file not yet made).
bool SameFile(const std::string& a, const std::string& b) {
    // Equal spellings need no file to exist, so this settles the case of one new file named twice.
    if (a == b) return true;
    const auto ia = FileIdentity(a), ib = FileIdentity(b);
    // When both can be examined, the identity decides alone: two hard links with quite different
    // names count as one file.
    if (ia && ib) return *ia == *ib;
    // Only one of the two could be examined, so they are taken as different. "-" is kept away from
    // the name comparison below, where it would be treated as a file called "-" in the current
    // folder.
    if (ia || ib || a == "-" || b == "-") return false;
    std::error_code ec1, ec2;
    // Resolves the part of each path that exists and normalises the rest, so with an existing
    // folder /data/a, "/data/a/../new.zkw" and "/data/new.zkw" compare equal. The overloads taking
    // an error code do not throw for file system errors; a path that cannot be resolved counts as
    // different.
    const auto ca = std::filesystem::weakly_canonical(a, ec1), cb = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && ca == cb;
}

}  // namespace

// Guards the files that a merge into the dictionary would overwrite, and so has to run before
// anything is written. It takes the paths the run will really use, because either may be a default
// that the options do not show.
void CheckAddTarget(const CliOptions& o, const std::string& dictPath, const std::string& rulesPath) {
    if (!o.add) return;
    // The second test catches standard input under another name, such as /dev/stdin or a
    // dictionary that is also redirected into the program.
    if (dictPath == "-" || SameFile(dictPath, "-"))
        throw UsageError{"--add cannot write the dictionary to standard input (--dict " + dictPath + ")"};
    // With --merge the texts are part files, which is why the message changes while the comparison
    // stays the same.
    for (const std::string& text : o.texts) {
        if (SameFile(text, dictPath)) {
            throw UsageError{std::string(o.merge ? "--add would write into the part file '"
                                                 : "--add would write into the source text '") +
                             text + "'"};
        }
    }
    // Applies even when neither path was typed, since both are passed in by the caller.
    if (SameFile(rulesPath, dictPath)) throw UsageError{"--add would write into the rules file '" + rulesPath + "'"};
    // The words written last would replace the dictionary just merged.
    if (o.output && SameFile(*o.output, dictPath)) {
        // Reached only for a named output: an unset one means standard output, which is not
        // compared with the dictionary.
        throw UsageError{"--add and --output would both write the dictionary '" + dictPath + "'"};
    }
}

// The raw string keeps quotes and backslashes as typed, but a closing parenthesis directly
// followed by a double quote would end it early. Limits and option names are repeated here by
// hand: the 3 to 100 of --min-length, the encoding names and the size bounds in cli/cli_io.h must
// be changed together with this text.
std::string UsageText() {
    return R"(Usage: zerkalon-cli [options] TEXT...
       zerkalon-cli --partial [--lower-case] [--encoding ENC] TEXT... > PART
       zerkalon-cli --merge [options] PART...
       zerkalon-cli --mirror [--known-only] [options] TEXT
       zerkalon-cli --restore [options] TEXT
       zerkalon-cli --detect [options] TEXT
       zerkalon-cli --detect [-r] [--format=gnu|tsv|json] [options] FILE...
       zerkalon-cli --fix [--dry-run] [-r] [options] FILE...
       zerkalon-cli --recover FILE | --discard-backup FILE

Finds the Russian words of TEXT written only with Cyrillic letters that the
rules map to Latin look-alikes, and prints them converted, one per line
(the word list a completed search run leaves). TEXT may be - for standard
input. Several texts are searched as one text, as if joined by line breaks
(each read in the given encoding). A NUL byte ends that text: nothing after
it is searched, and a warning on standard error says where. Texts are read
in pieces: memory follows the number of distinct words, not the size of the
text.

For a text split into shards (on several machines, say): --partial writes
what one shard contributes (its distinct words, in order of first
appearance); --merge runs the remaining stages over part files in the order
given, with the usual options, and prints exactly what one run over all the
shards' texts in that order prints. Give --lower-case to --partial too, or
only to --merge.

Options:
  --rules FILE       rules file, one "Cyrillic=Latin" rule per line
                     (default: default.zkp in the settings folder)
  --dict FILE        dictionary file, one word per line
                     (default: default.zkw in the settings folder)
  --min-length N     shortest word kept, 3 to 100 (default 3)
  --upper-case       capitalise the first letter of every word
  --uniq-only        drop the words the dictionary already holds
  --lower-case       lower-case the whole text first
  --lat-also         the first letters of the Latin side also count as
                     allowed letters
  --encoding ENC     the source text's encoding: auto (default), utf-8,
                     utf-8-bom, utf-16le, utf-16be, utf-16le-nobom,
                     utf-16be-nobom, cp1251, koi8-r or cp866. auto reads
                     the encoding from the bytes: a byte-order mark (UTF-8,
                     UTF-16), UTF-16 without one by its zero bytes, valid
                     UTF-8, KOI8-R or CP866 where the text makes it clear,
                     else Windows-1251 (short texts too). A few invalid
                     pieces (up to 8: a stray byte, a cut character) keep
                     a UTF-8 or UTF-16 text its encoding; a warning gives
                     their byte offsets, and they read as no letter. A
                     start of plain ASCII decides nothing: the first 16 MB
                     piece holding more does. Each text, and standard
                     input, is detected on its own. The rules and
                     dictionary files are always detected so.
                     The words go out in the encoding of the first text
                     that showed one; --add writes
                     the dictionary back in its own (a new one in
                     Windows-1251). A word holding a character Windows-1251
                     lacks is never found; a rules or dictionary file
                     holding one is refused
  --output FILE      write the words to FILE (CR LF line ends) instead of
                     standard output (LF line ends)
  --crlf             CR LF line ends on standard output too
  --add              merge the found words into the dictionary file, sorted
                     and without repeats, as "Занести в словарь" and a save
                     do; the file is replaced only once completely written
                     (a missing dictionary file is created); the
                     dictionary cannot be standard input, a text, the
                     rules file or the --output file
  --partial          write the texts' part file (to standard output, or
                     to --output FILE) instead of searching
  --merge            search the texts of the part files named
  --quiet            no progress bar and no summary
  --recover FILE     put back the earlier content that an interrupted save
                     of FILE left in a backup beside it
                     (.FILE.zerkalon-old-XXXXXX), and remove the backup
  --discard-backup FILE
                     remove that backup, keeping FILE as it is; until one of
                     the two is run, FILE is never written (exit status 2)

Look-alikes in the whole text, instead of a search run. The result goes out
in the text's encoding, to standard output or --output; every byte outside
the rewritten words stays as it was. A word is a run of characters between
the delimiters (space tab . , ! ? : ; " ( ) [ ] { } * \ / -) and line ends.
  --mirror           rewrite each word of at least --min-length characters
                     whose letters the rules all allow (--lat-also counts),
                     as a search run converts it; letter case stays, so
                     --upper-case and --lower-case do not go with it
  --known-only       with --mirror: only the words whose Latin form the
                     dictionary holds (letter case ignored)
  --restore          rewrite look-alike words back to Cyrillic: each Latin
                     value of a one-letter rule back to its letter (the
                     longest value that fits is taken), in words made only
                     of Cyrillic letters and such values that mix both, or
                     that are made only of values (see below); reads
                     neither --min-length nor --lat-also.
                     Letter case: a value several rules share (в=B, В=B)
                     becomes the letter whose case fits the word, read from
                     its letters as written: all capitals -> capitals;
                     a capital first, then small -> capital only at the
                     start; otherwise small (of keys with the same case the
                     first rule wins). A value whose only rules have the
                     other case gives the fitting case of that letter when
                     the table has no rule for it, else the letter itself.
                     Lexicon: where a value's rules are different letters,
                     the combination the Russian lexicon knows is taken.
                     A word made only of values is restored when the
                     dictionary holds it or the lexicon knows its Cyrillic
                     form, and only in Russian text: one of the 3 words on
                     each side of it on its line holds a Cyrillic letter
                     (numbers passed over; nothing after a # counts);
                     beside small letters no capital only a capital's
                     rule gives follows its first letter (MeP); in no
                     quotes of its own unless the dictionary holds it;
                     no number stands before a word
                     of 1-2 letters with blanks only between (a list's
                     1. and the c of 0 c типом aside) and no - . / \
                     joins it to the text around it unless a - or /
                     joins it to a Cyrillic word, or a . to one of one
                     or two letters (т.к.); two or more capitals only
                     beside Cyrillic capitals and not joined by - to
                     small letters, or as the dictionary holds them
                     (else an abbreviation: PE, PO-файл); a single
                     capital letter only where a sentence may start or
                     between words in capitals; a single letter not in
                     brackets of its own, before an opening bracket,
                     punctuation or a dash describing
                     it, after a one-letter preposition, before a
                     preposition (c в), in a table's
                     first column, between Latin capitals (blanks only
                     between; %X is none) or listed with
                     another (x и y) (a name there), nor glued to a
                     * before it (*o: code); and it is no
                     English word (en_US): one of 3 letters or more
                     stays, a shorter one (of single letters only a and
                     I) only beside another Latin-only English word
                     not joined to another word (man-db, -prune),
                     but not right before a Russian word, nor between
                     Russian text and a name (c Linux). A heading in
                     capitals alone on its line is restored when the
                     Russian lexicon knows it and the English one does
                     not; a single capital only as a Russian word
                     (В С К О А У), unless its line holds its Cyrillic
                     letter as a value or unit (--width=Н, +5 В); a
                     small a right after a Russian word is a name, after
                     a comma the conjunction; a letter glued to : or ?
                     with more after it (C:\temp) is code; a small
                     letter is a name before ( and on a line whose other
                     lone small letters are names (x по y).
                     Initials of a Russian name (A.C.Пушкин), an
                     abbreviation's letters (т. e., k. т.) and a
                     number's ending (64-x) are restored without the
                     lexicon; a letter in brackets after a Russian word
                     is taken as its ending (байт(a)).
                     Characters such as « » < > _ ' inside a word are kept
                     and do not stop it
  --lexicon PATH     with --restore, --detect: the Russian hunspell
                     dictionary (PATH.aff and PATH.dic, or either file);
                     none: no lexicons. Default: ru_RU and en_US in
                     /usr/share/hunspell, each where found
  --detect           find look-alikes in both directions: the words
                     --restore would change (Latin letters in a Cyrillic
                     word, fixed to Cyrillic), and runs of Latin letters
                     with Cyrillic ones that the rules map to one Latin
                     letter each, where most letters are Latin or the Latin
                     form is an English word (fixed by the mirror
                     substitution; a word of Cyrillic letters only never;
                     a Russian ending on a Latin word, as in UIDов, only
                     when the Latin form is English).
                     A word restore changes whose Latin form is English
                     (en_US) goes the second way when most of its letters
                     are Latin or the Russian lexicon lacks its Cyrillic
                     form.
                     One TEXT is listed one per line as
                     LINE:COLUMN<TAB>WORD<TAB>FIXED (from 1, in characters;
                     CR LF, CR and LF each end a line), in its encoding
  -r, --recursive    with --detect: lint the files under each folder named
                     (default .); in a git work tree the files git lists
                     (what .gitignore excludes left out), elsewhere every
                     regular file; binary files are skipped
  --format FORMAT    with --detect, one line per finding in UTF-8 for each
                     file (the default for several files or -r):
                     gnu   FILE:LINE:COLUMN: WORD -> FIXED
                     tsv   file, line, column, word, fixed, direction, rule
                     json  {"file","line","column","word","fixed",
                           "direction","rule"} per line
                     direction: latin-in-cyrillic or cyrillic-in-latin;
                     rule: mixed-script, dictionary, mostly-latin or
                     english-word. --detect exits 0 when nothing was
                     found, 1 when something was, 2 on a file error
  --fix              rewrite each file with its findings fixed, through the
                     safe save (encoding, line ends and every other byte
                     stay); prints the files and words fixed; exits 0 when
                     nothing changed, 1 when something did
  --dry-run          with --fix: change nothing, print a unified diff
  --line-buffered    with --mirror, --restore or --detect: read TEXT (say -)
                     as a stream of lines and write each line's result to
                     standard output as soon as the line's end (LF) has
                     arrived; --detect counts lines on across the stream.
                     Without --encoding the stream's encoding is told from
                     its first line that is not plain ASCII; UTF-16 is not
                     read so. Example: tail -f chat.log | zerkalon-cli
                     --restore --line-buffered -
  Examples:
    zerkalon-cli --mirror --known-only --output letter-latin.txt letter.txt
    zerkalon-cli --restore --rules unicode.zkp comments.txt
    zerkalon-cli --detect --encoding utf-8 post.txt
    zerkalon-cli --detect -r --format=gnu .
    zerkalon-cli --fix --dry-run -r docs
  --help             show this help
  --version          show the version

The settings folder is the program's own folder when it is writable for
you (an install for one user), else $XDG_CONFIG_HOME/zerkalon (by default
~/.config/zerkalon), made on first use with copies of the default files.

A progress bar is shown on standard error when it is a terminal.
SIGINT (Ctrl+C) and SIGTERM stop a run, --partial, --merge, --mirror,
--restore and --detect within a second; no output file is then changed. A
dictionary or output whose folder another program has locked is waited
for: after a second a line on standard error says so, and Ctrl+C gives up.
--add locks the dictionary's folder, or where that folder cannot be read,
the dictionary file itself; where neither can be locked it refuses.
A rules file is read up to 64 MiB, a dictionary up to 1 GiB (what the
window's text area holds), a part file up to 16 GiB; a larger one (or a
device that never ends) is refused. Pipes and <(...) are read as files.
A file beside which an interrupted save left a backup
(.FILE.zerkalon-old-XXXXXX) is read with a warning, but never written until
--recover FILE or --discard-backup FILE has been run.
Exit status: 0 completed run or look-alike command; 1 the run or --mirror
stopped on its error (message on standard error); 2 usage error, refused
start, or a file that cannot be read or written (nothing is then written);
3 --add printed the words (or wrote them to --output) but could not write
the dictionary, which is unchanged; 130 interrupted (SIGINT or SIGTERM).
--detect and --fix: 0 nothing found or changed, 1 something was, 2 an error.
)";
}

}  // namespace zerkalon::cli
