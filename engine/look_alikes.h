// Look-alikes in whole texts: mirror a text into Latin look-alikes with the
// rules table, restore such words to Cyrillic, and detect them.
//
// A word is a maximal run of characters that are neither the search run's
// delimiters nor CR or LF (IsWordBreak). Everything between words, and every
// word that is not rewritten, stays byte for byte: line ends of any kind,
// NUL bytes and characters no rule knows included.
//
// Mirror. A word is rewritten when it has at least MinWordLength characters
// and the search run's letter filter accepts every one of its letters; it is
// rewritten by the search run's substitution (same bounds, same failures).
// Letter case is never changed. With knownOnly, only words whose rewritten
// form the dictionary holds are rewritten.
//
// Restore. The reverse table takes every rule whose key is one character and
// whose value is not empty and holds no Cyrillic letter: value -> key. Inside
// a word, at each position the longest value that matches is taken; other
// characters stay. A word is restored when it consists only of Cyrillic
// letters, such value pieces and marks (characters that are no letters,
// digits or control characters: « » < > _ ' and the like), with at least one
// piece, and it either also holds a Cyrillic letter (mixed script) or, with
// no Cyrillic letter, it passes the Latin-only test below. Restore reads neither MinWordLength nor
// latinAlsoAllowed.
//
// Letter case. The word's case is read from its cased letters as written,
// Latin and Cyrillic alike: all capitals; a capital first and small letters
// after it; otherwise small. A piece whose value several rules share
// becomes the key whose case fits its place: capital in an all-capitals
// word and at the start of a capitalised one, small elsewhere (of keys with
// the same case, the first in table order). A value whose only keys have
// the other case becomes the fitting case of the first of them when that
// letter is no rule's key, else the key as it is.
//
// The Russian lexicon (RestoreOptions::russian), when given: where a piece's
// rules have keys that are different letters, the first combination in
// table order that the lexicon knows is taken (in the case the place asks
// for), else the first combination.
//
// Latin-only words. A word of pieces with no Cyrillic letter is restored when
// the dictionary holds it as it stands or the Russian lexicon knows its
// restored form, and the text around it is Russian: among the nearest
// RestoreOptions::contextWords words on each side on its line one holds a
// Cyrillic letter (numbers are passed over uncounted, up to as many again;
// nothing after a word that starts with # counts); beside small letters it
// has no capital after its first letter that only a capital's rule gives
// (MeP); it stands in no quotes of its own ("kB") unless the dictionary holds
// it as it stands; no number stands right before a word of one or two letters
// with only blanks between (a table's unit; a list's "1." or "2)" is no such
// number, and a preposition's letter before a Russian word in small letters
// is no unit: 0 c типом); no - . / \ joins it to the text before or after it
// (options, paths, tables), unless a - or / joins it to a word with a
// Cyrillic letter, or a . to such a word of one or two letters, and it is no
// lone capital (как-то, бит/с, т.к.); a word of two or more capitals, when
// the dictionary lacks it as it stands, only with a word in capitals holding
// a Cyrillic letter among those neighbours and not joined by a hyphen to
// small letters (ТОЧКА В ЦЕНТРЕ; else an abbreviation: PE, MM, PO-файл); a
// single capital letter stands where a sentence may start (at the line's
// start, after . ! ? " - … – — « » „ “ • : #, or after a list's mark "(3)" at
// the line's start) or between two words in Cyrillic capitals; a lone letter,
// which a Russian word always follows, is a name when it stands in brackets
// of its own or before an opening bracket ([y], o[N], c [N]), is closed by a
// bracket (a), unless it is a Russian word's ending: байт(а), or joined to
// one: бит/с)), stands before punctuation (a small one before , ; : . ) ] }
// =, a capital before ; : ) ] } =; a . right before a letter starts a name: k
// .org), before a dash that describes it (y - принять, O -- если), after a
// one-letter preposition (в y), before a preposition (символа c в), at its
// line's start with a wide gap after it (a table's column), between two Latin
// words in capitals with only blanks between (ESC c RIS; a placeholder such
// as %X is no word), or listed with another lone Latin letter (x и y, x, y;
// with blanks only between, one of the same case: x y, but c N; not one
// joined to a word: -C, b-деревом); a lone letter glued to a * before it is
// code (*o); and, with an English lexicon, the word is no English word (one
// of three letters or more always counts as English; a shorter one only
// beside another Latin-only English word, one that no -, ., / or \ joins to
// another word (man-db, -prune); of lone letters only a and I are English
// words).
// More of the same kind (each reading at most 240 bytes each way along the
// line): a word of three or more capitals alone on its line is a heading,
// restored when the Russian lexicon knows it and the English one does not
// (АВТОР); a lone capital is restored only as a Russian word of one letter
// (В С К О А У), before a comma or a full stop only as an interjection
// (А О У), unless its line holds its Cyrillic letter as a value or a unit
// (--width=Н, +5 В); a description starts as a sentence after a term that
// opens its line (ENOMEM B ядре) and after a footnote's mark ([7]); a
// capital and a full stop at a line's start before a common word mark a
// list's item (A. Углублённое), and an initial follows a first name, not a
// common word; a small a right after a Russian word is a name (пакет a
// зависит), after a comma before a Russian word or at the line's end the
// conjunction; a letter glued to a colon or a question mark with more after
// it (C:\, c?ur) or to a closing bracket before it is code; a small letter
// before ( is a name, as is a small letter on a line whose other lone small
// letters are names (с позиции x по y); two letters at a line's start with
// three blanks or a tab after them open a table's row.
// Parts of words. These are restored with neither the dictionary nor the
// lexicons: initials (a lone capital piece followed by a full stop, at most
// one space and a Cyrillic capital letter or another such initial:
// А.С.Пушкин, -- Р. Тагор; not right after a letter, a digit or a joining
// - / or \, nor after a word other than a Russian first name: Ричард М.
// Столлман), the second part of an abbreviation after a Cyrillic one of one
// or two letters and a full stop, itself followed by a full stop (т. е.),
// its first part before such a second one (к. т.), and a number's ending of
// up to three small letters after a hyphen, before a Cyrillic word (64-х
// ленточных).
// Restorer::Restore of a word alone takes its surroundings as Russian.
//
// Detect finds exactly the words that restore changes.
//
// Texts are Windows-1251 bytes. Every operation is one pass over the text
// (restore and detect cut a large text into pieces, one per core; detect
// first counts the line ends of the pieces before each); none of them
// changes its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lexicon.h"
#include "engine/rule_conversion.h"
#include "engine/search_options.h"
#include "engine/word_set.h"

namespace zerkalon {

// True for the Cyrillic letters of Windows-1251, both cases.
bool IsCyrillicLetter(char c);

// The marks restore keeps inside a word: characters that are no letters,
// digits or control characters. Not 0x98, which a working text puts for
// each character Windows-1251 lacks: a word holding one stays as it is, as
// its restored form could not give that character back.
bool IsRestoreMark(char c);

struct MirrorOptions {
    std::int16_t minWordLength = SearchOptions{}.minWordLength;
    bool latinAlsoAllowed = false;
    bool knownOnly = false;  // rewrite only words whose Latin form the dictionary holds
};

// The outcome of a mirror or a restore.
struct RewriteResult {
    std::string text;                      // the whole new text; empty when failed
    std::int64_t rewrittenWords = 0;       // words whose bytes changed
    std::optional<SearchFailure> failure;  // set when the rules made it fail
    bool ok() const { return !failure.has_value(); }
};

// Fails, with no text, exactly where the search run would fail on one of
// the words it rewrites or examines: an empty key reached by the letter
// filter, a substitution that loops or grows a word past
// kMaxConvertedWordLength.
// The text is cut into `pieces` as for DetectListing, each mirrored on a
// thread of its own; the result is the same whatever the pieces.
RewriteResult MirrorText(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                         const MirrorOptions& options, unsigned pieces = 0);

// Hears each rewritten word: its bytes [begin, end) in the text and the
// new form (valid during the call only).
using WordRewrite = std::function<void(std::size_t begin, std::size_t end, std::string_view replacement)>;

// The words mirror rewrites, in text order; at a failure it stops and
// returns it (the words heard so far were before it).
std::optional<SearchFailure> ForEachMirroredWord(std::string_view text, const std::vector<RuleRow>& rules,
                                                 const WordSet& dictionary, const MirrorOptions& options,
                                                 const WordRewrite& rewrite);

// What restore may consult beyond the rules and the dictionary.
struct RestoreOptions {
    const Lexicon* russian = nullptr;  // picks among candidates, admits Latin-only words
    const Lexicon* english = nullptr;  // keeps English phrases as they are
    // Words looked at on each side of a Latin-only word; 0 takes such a word
    // whatever surrounds it.
    int contextWords = 3;
};

// The reverse table of restore.
class Restorer {
public:
    explicit Restorer(const std::vector<RuleRow>& rules, const RestoreOptions& options = {});

    // The restored form of `word` into `out`, when restore changes the word.
    bool Restore(std::string_view word, const WordSet& dictionary, std::string& out) const;

    // The same into `out`, which has room for word.size() bytes (restore
    // never lengthens a word): the restored form's length, or
    // std::string_view::npos when restore leaves the word as it is (`out`
    // then holds no meaning).
    std::size_t RestoreInto(std::string_view word, const WordSet& dictionary, char* out) const;

    // As RestoreInto for the word text[begin, end), its surroundings read
    // from the text.
    std::size_t RestoreInText(std::string_view text, std::size_t begin, std::size_t end, const WordSet& dictionary,
                              char* out) const;

private:
    // What a byte of a word is to restore, decided once per byte. Value
    // pieces never start with a Cyrillic letter, so the kinds do not overlap.
    enum class Kind : std::uint8_t {
        Other,     // a letter, digit or control character, not the start of a piece: the word stays
        Cyrillic,  // copied as it is
        Mark,      // other characters (« » < > _ '): copied as they are
        OnePiece,  // starts exactly one piece, one byte long: becomes key_
        Pieces,    // starts longer pieces: the longest that matches is taken
    };
    enum class WordCase : std::uint8_t { Small, Capitalised, Capitals };
    struct Piece {
        std::string value;
        char key[2];               // for a small place, for a capital one
        std::string alternatives;  // keys that are different letters, when more than one
    };
    // One pass over a word in a given case; see the .cpp.
    struct Pass;
    bool RunPass(std::string_view word, WordCase wordCase, char* out, Pass& pass) const;
    template <typename ContextTest>
    std::size_t RestoreWord(std::string_view word, const WordSet& dictionary, char* out,
                            const ContextTest& russianAround) const;
    bool PickKnown(char* out, std::size_t length, const Pass& pass) const;
    // What surrounds a word made only of pieces: foreign text, Russian
    // text, Russian text around a term or an abbreviation that only the
    // dictionary restores, or a Russian word the word is part of (an
    // initial, an abbreviation's letter, a number's ending).
    enum class Around : std::uint8_t { Foreign, Russian, DictionaryOnly, Part };
    Around RussianAround(std::string_view text, std::size_t begin, std::size_t end) const;
    bool InitialAt(std::string_view text, std::size_t at, int depth) const;
    bool KnownInSmallLetters(std::string_view word) const;
    bool LineHoldsLetterName(std::string_view text, std::size_t begin, std::size_t end) const;
    // Whether the letter restores to a one-letter preposition: с у к о.
    bool PrepositionLetter(char c) const;

    RestoreOptions options_;
    Kind kind_[256] = {};
    char key_[2][256] = {};          // OnePiece: the key it restores to, in a small and a capital place
    bool byCase_[256] = {};          // OnePiece: the two keys differ
    std::string alternatives_[256];  // OnePiece: as Piece::alternatives
    // Pieces by their first byte, longest first; empty for most bytes.
    std::vector<Piece> byFirst_[256];
};

// The words restore rewrites, in text order.
void ForEachRestoredWord(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                         const WordRewrite& rewrite);
void ForEachRestoredWord(std::string_view text, const Restorer& restorer, const WordSet& dictionary,
                         const WordRewrite& rewrite);

// Never fails: restore reads no rule that can break it. The text is cut
// into `pieces` as for DetectListing, each restored on a thread of its own;
// the result is the same whatever the pieces.
RewriteResult RestoreText(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                          unsigned pieces = 0);
RewriteResult RestoreText(std::string_view text, const Restorer& restorer, const WordSet& dictionary,
                          unsigned pieces = 0);

// The same written into memory the caller owns: `out` holds a copy of
// `text` on entry and the restored text on return, its first `length`
// bytes (restore never lengthens a text). `text` and `out` must not overlap:
// a word's restoring reads its neighbours as they were.
struct RestoredInPlace {
    std::size_t length = 0;
    std::int64_t rewrittenWords = 0;
};
RestoredInPlace RestoreTextInto(std::string_view text, char* out, const Restorer& restorer, const WordSet& dictionary,
                                unsigned pieces = 0);

// A word restore would change, as detect reports it.
struct LookAlike {
    std::size_t offset = 0;  // of the word's first byte in the text
    std::size_t length = 0;
    std::int64_t line = 1;      // from 1; CR LF, CR and LF each end a line
    std::int64_t column = 1;    // from 1, in characters
    std::string_view restored;  // valid during the call only
};

// Calls `found` for every word restore would change, in text order.
void ForEachLookAlike(std::string_view text, const Restorer& restorer, const WordSet& dictionary,
                      const std::function<void(const LookAlike&)>& found);

// The listing of detect: per word "LINE:COLUMN<TAB>WORD<TAB>RESTORED" and
// `lineEnd`.
//
// The text is cut into `pieces` (0: one per core, for a text of a few
// megabytes or more) between words and never inside a CR LF pair; each
// piece is listed on a thread of its own, counting its lines on from the
// pieces before it, and the listings are joined in text order. The listing
// is the same whatever the pieces.
std::string DetectListing(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                          std::string_view lineEnd, unsigned pieces = 0);
std::string DetectListing(std::string_view text, const Restorer& restorer, const WordSet& dictionary,
                          std::string_view lineEnd, unsigned pieces = 0);

}  // namespace zerkalon
