// zerkalon._zerkalon: the Python face of libzerkalon. Texts cross here once:
// a str as its UTF-8, bytes as they are (Windows-1251 unless an encoding is
// named); the calls that read whole texts run without the GIL.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "zerkalon/zerkalon.h"

namespace py = pybind11;

namespace {

// The rules a call without rules= uses (set by the package on import).
std::optional<zerkalon::Rules>& DefaultRules() {
    // The static is built on the first call and stays empty until _set_default_rules assigns
    // through the returned reference. RulesArg tests it for emptiness before it reads it.
    static std::optional<zerkalon::Rules> rules;
    return rules;
}

// Gives a reference, not a copy: either into the Python Rules object the caller passed, or to the
// shared default. It stays usable during a binding's call because the call holds its arguments. An
// object of another type makes the cast throw.
const zerkalon::Rules& RulesArg(const py::object& rules) {
    if (!rules.is_none()) return rules.cast<const zerkalon::Rules&>();
    if (!DefaultRules()) throw py::value_error("no default rules: the package's default.zkp is missing");
    return *DefaultRules();
}

// None stands for a dictionary without words. The empty one is static so that the reference
// outlives this function, and both arms of the conditional are const lvalues of one type, so no
// temporary copy is made.
const zerkalon::Dictionary& DictionaryArg(const py::object& dictionary) {
    static const zerkalon::Dictionary empty;
    return dictionary.is_none() ? empty : dictionary.cast<const zerkalon::Dictionary&>();
}

// The Python codec of an encoding, for words handed back as str.
const char* Codec(zerkalon::TextEncoding e) {
    // The UTF-16 codecs name their byte order because Python's plain "utf-16" looks for a byte
    // order mark and otherwise assumes the machine's order, while single words are decoded here
    // one by one.
    switch (e) {
        case zerkalon::TextEncoding::Utf8:
        case zerkalon::TextEncoding::Utf8Bom:
            return "utf-8";
        case zerkalon::TextEncoding::Utf16Le:
        case zerkalon::TextEncoding::Utf16LeNoBom:
            return "utf-16-le";
        case zerkalon::TextEncoding::Utf16Be:
        case zerkalon::TextEncoding::Utf16BeNoBom:
            return "utf-16-be";
        case zerkalon::TextEncoding::Windows1251:
            return "cp1251";
        case zerkalon::TextEncoding::Koi8R:
            return "koi8-r";
        case zerkalon::TextEncoding::Cp866:
            return "cp866";
    }
    // Reached only by a value outside the cases above; it gives the function a result on that path
    // too.
    return "utf-8";
}

// One text argument: its bytes (valid while the object, or the file read,
// lives), whether they are bytes, and a file's encoding as read.
struct Text {
    // Points into memory owned by the Python object or by file below; a Text made from a str or
    // bytes does not itself keep that object alive.
    std::string_view view;
    // True for bytes and for paths. It decides both how the encoding is chosen and whether results
    // go back as bytes or as str.
    bool bytes = false;
    // Held through a pointer so that the TextFile keeps its address when a Text is moved, for
    // instance into a vector. Held by value, its contents could move along and leave view pointing
    // at the old place.
    std::shared_ptr<const zerkalon::TextFile> file;  // a path's file
};

// Objects that are str or bytes count as text even if a subclass also defines __fspath__, so a
// plain string is never opened as a file by the text functions.
bool IsPath(const py::handle& h) {
    return !PyUnicode_Check(h.ptr()) && !PyBytes_Check(h.ptr()) && py::hasattr(h, "__fspath__");
}

// os.fsdecode takes a str, bytes or an object with __fspath__, so the from_file functions accept
// plain strings too. The cast then turns the str it returns into UTF-8. This runs Python code and
// therefore needs the GIL.
std::string PathOf(const py::object& path) {
    return py::module_::import("os").attr("fsdecode")(path).cast<std::string>();
}

// Makes a view without copying a str or bytes, so the caller must hold the object for as long as
// it uses the result. A path is the exception: its contents are owned by the Text.
Text TextOf(const py::handle& h) {
    if (PyUnicode_Check(h.ptr())) {
        Py_ssize_t n = 0;
        // CPython keeps this UTF-8 form inside the str object, which is why the pointer lives as
        // long as the str. It returns null with a Python error set when the str has no UTF-8 form,
        // as with a lone surrogate.
        const char* p = PyUnicode_AsUTF8AndSize(h.ptr(), &n);
        if (!p) throw py::error_already_set();
        return {{p, static_cast<std::size_t>(n)}, false, nullptr};
    }
    if (PyBytes_Check(h.ptr())) {
        char* p = nullptr;
        Py_ssize_t n = 0;
        // Asking for the length lets the bytes contain zero bytes; without that argument the call
        // would reject them. The type was checked just above, so the call's own type error cannot
        // arise.
        PyBytes_AsStringAndSize(h.ptr(), &p, &n);
        return {{p, static_cast<std::size_t>(n)}, true, nullptr};
    }
    // A path (pathlib.Path, os.DirEntry): the file, read as zerkalon-cli reads it.
    if (IsPath(h)) {
        // The path becomes a C++ string first, because PathOf calls into Python and the read below
        // runs without the GIL.
        const std::string path = PathOf(py::reinterpret_borrow<py::object>(h));
        auto file = std::make_shared<zerkalon::TextFile>();
        {
            py::gil_scoped_release unlocked;
            *file = zerkalon::ReadTextFile(path);
        }
        // Members of a braced list are initialised from left to right, so file->bytes is read
        // before file is moved from. Moving the pointer leaves the TextFile in place, and the view
        // stays right.
        return {file->bytes, true, std::move(file)};
    }
    throw py::type_error(std::string("a text is str, bytes or a path, not ") + Py_TYPE(h.ptr())->tp_name);
}

// Turns an unknown name into a ValueError, so the callers can use the result without a further
// check.
zerkalon::TextEncoding Named(const std::string& encoding) {
    const auto e = zerkalon::EncodingNamed(encoding);
    if (!e) throw py::value_error("unknown encoding '" + encoding + "'");
    return *e;
}

// The encoding of a text: UTF-8 for a str, the one named for bytes or a
// file, else a file's own, else Windows-1251.
zerkalon::TextEncoding EncodingOf(const Text& text, const std::optional<std::string>& encoding) {
    // This test comes first, so an encoding named for a str is ignored and its name is not even
    // looked up: the view of a str is UTF-8 whatever the caller says.
    if (!text.bytes) return zerkalon::TextEncoding::Utf8;
    if (encoding) return Named(*encoding);
    // Only TextOf's path branch sets file, so plain bytes take the fixed default and nothing is
    // guessed from their content.
    return text.file ? text.file->encoding : zerkalon::TextEncoding::Windows1251;
}

// Several texts, or one; the objects (or the files read) are kept so the
// views stay valid.
struct Texts {
    // Owns one reference to each argument object. Items made on the fly by a generator would
    // otherwise be freed while the views still point into them.
    std::vector<py::object> keep;
    std::vector<Text> texts;
    // The same views as in texts, in the same order, as the plain vector that the library's calls
    // take.
    std::vector<std::string_view> views;
    // The kind shared by all the texts; it stays false when there are none.
    bool bytes = false;
};

// A str and bytes can be iterated as well, so single texts must be recognised first. Otherwise
// "abc" would be taken as the three texts "a", "b" and "c", and bytes as a row of integers.
Texts TextsOf(const py::object& arg) {
    Texts t;
    if (PyUnicode_Check(arg.ptr()) || PyBytes_Check(arg.ptr()) || IsPath(arg)) {
        t.keep.push_back(arg);
    } else {
        // The loop's handle is borrowed from the iterator, which lets go of the item on the next
        // step; keep takes a reference of its own.
        for (const py::handle item : py::iter(arg)) t.keep.push_back(py::reinterpret_borrow<py::object>(item));
    }
    for (std::size_t i = 0; i < t.keep.size(); ++i) {
        Text text = TextOf(t.keep[i]);
        // The first text sets the kind and the later ones must match it. With ["a", b"b"] the
        // first leaves bytes false, the second has it true, and a TypeError follows. Results and
        // encoding depend on this one flag for all the texts.
        if (i > 0 && text.bytes != t.bytes) throw py::type_error("the texts are all str, or all bytes and paths");
        t.bytes = text.bytes;
        t.views.push_back(text.view);
        t.texts.push_back(std::move(text));
    }
    return t;
}

// The paths of a path or of several, when they are all paths.
std::optional<std::vector<std::string>> PathsOf(const py::object& arg) {
    // An empty result is no error: it tells find_words to go on with TextsOf, which also reports
    // unsuitable arguments.
    if (IsPath(arg)) return std::vector<std::string>{PathOf(arg)};
    // Only sequences are examined, since looking through a generator would use up its items and
    // leave nothing for TextsOf. Paths that come from a generator are therefore read there, as
    // texts.
    if (PyUnicode_Check(arg.ptr()) || PyBytes_Check(arg.ptr()) || !py::isinstance<py::sequence>(arg))
        return std::nullopt;
    std::vector<std::string> paths;
    for (const py::handle item : py::reinterpret_borrow<py::sequence>(arg)) {
        // One item that is not a path sends the whole argument to TextsOf, so a list of a path and
        // bytes is searched as texts in one common encoding.
        if (!IsPath(item)) return std::nullopt;
        paths.push_back(PathOf(py::reinterpret_borrow<py::object>(item)));
    }
    if (paths.empty()) return std::nullopt;
    return paths;
}

// The one encoding of several texts, searched as one: the named one, or
// the one they are all in.
zerkalon::TextEncoding EncodingOf(const Texts& texts, const std::optional<std::string>& encoding) {
    // As with a single text, str comes before any named encoding. For an empty list bytes is
    // false, so it also ends here.
    if (!texts.bytes) return zerkalon::TextEncoding::Utf8;
    if (encoding) return Named(*encoding);
    std::optional<zerkalon::TextEncoding> common;
    for (const Text& text : texts.texts) {
        const zerkalon::TextEncoding e = EncodingOf(text, encoding);
        // Texts searched together need one encoding, as the library gets a single one in its
        // options. Plain bytes count as Windows-1251, so bytes beside a KOI8-R file raise this
        // error. The comparison is exact: Utf8 and Utf8Bom differ.
        if (common && *common != e)
            throw py::value_error("the texts are in different encodings (" +
                                  std::string(zerkalon::EncodingName(*common)) + ", " +
                                  std::string(zerkalon::EncodingName(e)) + "): name one with encoding=");
        common = e;
    }
    return common.value_or(zerkalon::TextEncoding::Windows1251);
}

// A result as bytes. A large one is a fresh block of the text's size: the
// kernel fills it a 4 KB page at a time on first touch, which on some
// virtual machines costs more than the work that made the result, so it is
// asked for in huge pages before it is written (the programs do the same
// for their own blocks).
PyObject* NewBytes(std::size_t size) {
    // With a null source the contents are left uninitialised, so the caller must write all size
    // bytes or shrink the object before Python sees it. The caller also receives the one
    // reference.
    PyObject* b = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
    if (!b) throw py::error_already_set();
    char* data = PyBytes_AS_STRING(b);
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    // From two huge pages (4 MB) up, the block holds at least one whole aligned huge page wherever
    // it starts, because rounding takes less than 2 MB off each end.
    if (size >= 2 * kHugePage) {
        // Rounds the start up, and the next line rounds the end down, so the hint covers only
        // whole huge pages inside the object. For data at 0x300010 and a size of 0x500000, from is
        // 0x400000 and to is 0x800000: two huge pages.
        const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // a hint: failing is fine
    }
    return b;
}

// The copy is made with the GIL held, and the steal hands NewBytes's reference to the returned
// object without adding another.
py::bytes BytesOf(std::string_view s) {
    PyObject* b = NewBytes(s.size());
    std::memcpy(PyBytes_AS_STRING(b), s.data(), s.size());
    return py::reinterpret_steal<py::bytes>(b);
}

// Restore of Windows-1251 bytes straight into the bytes object returned: a
// large text then passes through one fresh block of its size, not two.
py::bytes RestoredBytes(std::string_view text, const zerkalon::Rules& rules, const zerkalon::Dictionary& dictionary,
                        const zerkalon::Options& options) {
    // The input's size is the room the restored text has; length, the size really used, is known
    // only after the call.
    PyObject* b = NewBytes(text.size());
    std::size_t length = 0;
    // b is a bare pointer, so an exception has to release it by hand. Leaving the try block
    // destroys unlocked first, which means the GIL is held again when Py_DECREF runs.
    try {
        py::gil_scoped_release unlocked;
        // The block begins as a copy of the text, and the library then gets both: the untouched
        // input and the buffer to write to. No Python code has the new object yet, so it can be
        // filled without the GIL.
        std::memcpy(PyBytes_AS_STRING(b), text.data(), text.size());
        length = zerkalon::RestoreWindows1251Into(text, PyBytes_AS_STRING(b), rules, dictionary, options);
    } catch (...) {
        Py_DECREF(b);
        throw;
    }
    // Resizing may move the object, hence the address of b. On failure CPython frees the object,
    // sets b to null and raises a MemoryError, so there is nothing to release here.
    if (_PyBytes_Resize(&b, static_cast<Py_ssize_t>(length)) != 0) throw py::error_already_set();
    return py::reinterpret_steal<py::bytes>(b);
}

// The str branch decodes s as UTF-8. That fits because EncodingOf gives Utf8 for str input, and
// the line filter uses it when no encoding was named.
py::object Back(std::string s, bool bytes) {
    if (bytes) return BytesOf(s);
    return py::str(s);
}

// Gives str whatever the kind of the input, unlike Back, so e must be the encoding the words are
// really in.
py::list WordList(const std::vector<std::string>& words, zerkalon::TextEncoding e) {
    py::list out;
    const char* codec = Codec(e);
    for (const std::string& w : words) {
        // "strict" makes bytes that the codec cannot decode raise a UnicodeDecodeError rather than
        // turn into replacement characters in a word.
        PyObject* s = PyUnicode_Decode(w.data(), static_cast<Py_ssize_t>(w.size()), codec, "strict");
        if (!s) throw py::error_already_set();
        out.append(py::reinterpret_steal<py::object>(s));
    }
    return out;
}

// Each finding becomes a tuple (line, column, word, restored); the two words have the kind of the
// searched text, so bytes input gives bytes.
py::list DetectionList(const std::vector<zerkalon::Detection>& found, bool bytes) {
    py::list out;
    for (const zerkalon::Detection& d : found)
        out.append(py::make_tuple(d.line, d.column, Back(d.word, bytes), Back(d.restored, bytes)));
    return out;
}

// Gathers the switches in one place. The lexicon is not among them and keeps the library's default
// unless the caller sets it afterwards.
zerkalon::Options OptionsOf(int minLength, bool upperCase, bool uniqOnly, bool lowerCase, bool latAlso, bool knownOnly,
                            zerkalon::TextEncoding e) {
    zerkalon::Options o;
    o.minLength = minLength;
    o.upperCase = upperCase;
    o.uniqOnly = uniqOnly;
    o.lowerCase = lowerCase;
    o.latAlso = latAlso;
    o.knownOnly = knownOnly;
    o.encoding = e;
    return o;
}

// A stream of lines for the generators of the package.
class PyLineFilter {
public:
    // The encoding parameter is moved into encoding_ before the body runs, so the body must read
    // the member. An unknown command or encoding throws here, and Python then gets no filter
    // object.
    PyLineFilter(const std::string& command, const py::object& rules, const py::object& dictionary, int minLength,
                 bool latAlso, bool knownOnly, std::optional<std::string> encoding, std::string lexicon)
        : encoding_(std::move(encoding)) {
        // The match is exact and case matters. A throw may stand as the last arm of a conditional,
        // so an unknown name becomes a ValueError without a placeholder command.
        const zerkalon::LookAlikeCommand c = command == "mirror"    ? zerkalon::LookAlikeCommand::Mirror
                                             : command == "restore" ? zerkalon::LookAlikeCommand::Restore
                                             : command == "detect"
                                                 ? zerkalon::LookAlikeCommand::Detect
                                                 : throw py::value_error("no command '" + command + "'");
        // The three switches passed as false belong to the word lists of find_words and merge; a
        // filter's caller has no way to set them.
        options_ = OptionsOf(minLength, false, false, false, latAlso, knownOnly,
                             encoding_ ? Named(*encoding_) : zerkalon::TextEncoding::Utf8);
        options_.lexicon = std::move(lexicon);
        // Must come last: the filter is built from options_, which is complete only once the
        // lexicon is in.
        filter_.emplace(c, RulesArg(rules), DictionaryArg(dictionary), options_);
    }
    // The view is used only within this call, while lines is held as its argument. The GIL stays
    // held during the work, unlike in the functions for whole texts.
    py::object Feed(const py::object& lines) {
        const Text t = Check(lines);
        return Back(filter_->Feed(t.view), t.bytes);
    }
    py::list FeedDetect(const py::object& lines) {
        const Text t = Check(lines);
        return DetectionList(filter_->FeedDetect(t.view), t.bytes);
    }
    std::int64_t Lines() const { return filter_->Lines(); }

private:
    // A filter takes lines of one kind: str, or bytes when an encoding was named.
    Text Check(const py::object& lines) {
        // TextOf also takes a path here, which counts as bytes: with an encoding named, the file's
        // whole content is fed as lines.
        const Text t = TextOf(lines);
        if (t.bytes != encoding_.has_value())
            throw py::type_error(encoding_ ? "lines are bytes when an encoding is named"
                                           : "lines are str (name an encoding for bytes)");
        return t;
    }
    // Its presence, not just its value, matters: Check compares it with the kind of each input, so
    // one filter cannot mix str and bytes.
    std::optional<std::string> encoding_;
    zerkalon::Options options_;
    // Optional because the command and options are worked out in the constructor's body, after the
    // members are initialised.
    std::optional<zerkalon::LineFilter> filter_;
};

}  // namespace

// Python runs this when it imports the module. Registering the classes before the functions lets
// pybind11 show their Python names in the functions' signatures.
PYBIND11_MODULE(_zerkalon, m) {
    m.doc() = "The engine of Zerkalon (see the package zerkalon).";

    // Errors: a broken rule, a bad text or option are ValueErrors; RuleError
    // also says the rule's line.
    static py::exception<zerkalon::RuleError> ruleError(m, "RuleError", PyExc_ValueError);
    // pybind11 stores the translator as a plain function pointer, so the lambda can capture
    // nothing; it reaches ruleError because that is static.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // Rethrowing lets the handlers sort the exception by type. One that matches none of
            // them leaves the lambda, and pybind11 tries its other translators.
            if (p) std::rethrow_exception(p);
        } catch (const zerkalon::RuleError& e) {
            // An instance is made first, rather than just setting a message, so that the line, key
            // and value can be attached to it before it is raised.
            py::object error = py::reinterpret_borrow<py::object>(ruleError.ptr())(e.what());
            error.attr("line") = e.Line();
            error.attr("key") = e.Key();
            error.attr("value") = e.Value();
            PyErr_SetObject(ruleError.ptr(), error.ptr());
        } catch (const zerkalon::FileError& e) {
            PyErr_SetString(PyExc_OSError, e.what());
        } catch (const zerkalon::TextError& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const zerkalon::OptionError& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        }
    });

    // There is no py::init, so calling Rules() in Python raises a TypeError; objects come from the
    // three static functions or from unpickling. A pickle holds one item, the text, which
    // from_text's parser reads back.
    py::class_<zerkalon::Rules>(m, "Rules", R"(The letter rules, one "Cyrillic=Latin" line each.

>>> rules = Rules.from_text("а=a\nм=M\n")
>>> len(rules)
2)")
        .def_static(
            "from_file", [](const py::object& path) { return zerkalon::Rules::FromFile(PathOf(path)); },
            py::arg("path"), "The rules of a rules file in any encoding it shows (OSError, ValueError).")
        .def_static("from_text", &zerkalon::Rules::FromText, py::arg("text"), "The rules of a text of key=value lines.")
        .def_static(
            "from_bytes", [](const py::bytes& b) { return zerkalon::Rules::FromBytes(std::string_view(b)); },
            py::arg("data"), "The rules of a rules file's bytes, their encoding detected.")
        .def("__len__", &zerkalon::Rules::Size)
        .def_property_readonly("text", &zerkalon::Rules::Text)
        // Rules and dictionaries go to Dask's workers as their texts.
        .def(py::pickle([](const zerkalon::Rules& r) { return py::make_tuple(r.Text()); },
                        [](const py::tuple& t) { return zerkalon::Rules::FromText(t[0].cast<std::string>()); }))
        .def("__repr__",
             [](const zerkalon::Rules& r) { return "<zerkalon.Rules of " + std::to_string(r.Size()) + " lines>"; });

    // Unlike Rules it can be built without arguments, which has the same effect as passing
    // dictionary=None. Its pickle is also a tuple of one text, so Text must give what FromText can
    // read.
    py::class_<zerkalon::Dictionary>(m, "Dictionary", R"(The dictionary of collected words; letter case is ignored.

>>> d = Dictionary.from_words(["Hello"])
>>> "HELLO" in d
True)")
        .def(py::init<>())
        .def_static(
            "from_file", [](const py::object& path) { return zerkalon::Dictionary::FromFile(PathOf(path)); },
            py::arg("path"), "The words of a dictionary file in any encoding it shows (OSError, ValueError).")
        .def_static("from_text", &zerkalon::Dictionary::FromText, py::arg("text"), "The words of a text, one per line.")
        .def_static(
            "from_words",
            [](const py::iterable& words) {
                // The words are copied into C++ strings one by one, so any iterable will do, a
                // generator included. An item that cannot be cast to a string stops the call with
                // an error.
                std::vector<std::string> w;
                for (const py::handle item : words) w.push_back(item.cast<std::string>());
                return zerkalon::Dictionary::FromWords(w);
            },
            py::arg("words"), "The given words.")
        .def("__len__", &zerkalon::Dictionary::Size)
        .def("__contains__", &zerkalon::Dictionary::Holds)
        .def_property_readonly("text", &zerkalon::Dictionary::Text)
        .def(py::pickle([](const zerkalon::Dictionary& d) { return py::make_tuple(d.Text()); },
                        [](const py::tuple& t) { return zerkalon::Dictionary::FromText(t[0].cast<std::string>()); }))
        .def("__repr__", [](const zerkalon::Dictionary& d) {
            return "<zerkalon.Dictionary of " + std::to_string(d.Size()) + " words>";
        });

    // Assigns a copy, so the default does not depend on the Python object that was passed. Until
    // this has run, calls without rules= fail in RulesArg.
    m.def("_set_default_rules", [](const zerkalon::Rules& rules) { DefaultRules() = rules; });

    // Takes one of two routes: paths alone go to the library by name, and everything else is first
    // turned into views by TextsOf. Both hand the words back as str.
    m.def(
        "find_words",
        [](const py::object& textOrTexts, const py::object& rules, const py::object& dictionary, int minLength,
           bool upperCase, bool uniqOnly, bool lowerCase, bool latAlso, std::optional<std::string> encoding) {
            // Files alone are read as the program reads them: in pieces,
            // each in its own encoding.
            if (const std::optional<std::vector<std::string>> paths = PathsOf(textOrTexts)) {
                // The encoding given here does not speak for the files; the separate named
                // argument does that, and it is empty when the caller named none.
                const zerkalon::Options o = OptionsOf(minLength, upperCase, uniqOnly, lowerCase, latAlso, false,
                                                      zerkalon::TextEncoding::Windows1251);
                const std::optional<zerkalon::TextEncoding> named =
                    encoding ? std::optional(Named(*encoding)) : std::nullopt;
                // Rules and dictionary are looked up before the GIL is released, since the casts
                // inspect Python objects. The references stay valid below because the call still
                // holds its arguments.
                const zerkalon::Rules& r = RulesArg(rules);
                const zerkalon::Dictionary& d = DictionaryArg(dictionary);
                zerkalon::FoundWords found;
                {
                    py::gil_scoped_release unlocked;
                    found = zerkalon::FindWordsInFiles(*paths, r, d, o, named);
                }
                // The library reports which encoding the words are in, and they must be decoded
                // with that one, not with o.encoding.
                return WordList(found.words, found.encoding);
            }
            // Must stay alive until the search ends: it owns the objects and files behind
            // texts.views.
            const Texts texts = TextsOf(textOrTexts);
            const zerkalon::Options o =
                OptionsOf(minLength, upperCase, uniqOnly, lowerCase, latAlso, false, EncodingOf(texts, encoding));
            const zerkalon::Rules& r = RulesArg(rules);
            const zerkalon::Dictionary& d = DictionaryArg(dictionary);
            std::vector<std::string> words;
            {
                py::gil_scoped_release unlocked;
                words = zerkalon::FindWords(texts.views, r, d, o);
            }
            return WordList(words, o.encoding);
        },
        py::arg("text_or_texts"), py::kw_only(), py::arg("rules") = py::none(), py::arg("dictionary") = py::none(),
        py::arg("min_length") = 3, py::arg("upper_case") = false, py::arg("uniq_only") = false,
        py::arg("lower_case") = false, py::arg("lat_also") = false, py::arg("encoding") = py::none());

    // The result has the input's kind, so a path gives bytes in the encoding that was named or
    // found for the file; nothing is written to the file.
    m.def(
        "mirror",
        [](const py::object& text, const py::object& rules, const py::object& dictionary, int minLength, bool latAlso,
           bool knownOnly, std::optional<std::string> encoding) {
            const Text t = TextOf(text);
            const zerkalon::Options o =
                OptionsOf(minLength, false, false, false, latAlso, knownOnly, EncodingOf(t, encoding));
            const zerkalon::Rules& r = RulesArg(rules);
            const zerkalon::Dictionary& d = DictionaryArg(dictionary);
            std::string out;
            {
                // Inside this block only C++ data is touched. The braces end it, and so take the
                // GIL back, before Back creates a Python object.
                py::gil_scoped_release unlocked;
                out = zerkalon::Mirror(t.view, r, d, o);
            }
            return Back(std::move(out), t.bytes);
        },
        py::arg("text"), py::kw_only(), py::arg("rules") = py::none(), py::arg("dictionary") = py::none(),
        py::arg("min_length") = 3, py::arg("lat_also") = false, py::arg("known_only") = false,
        py::arg("encoding") = py::none());

    m.def(
        "restore",
        [](const py::object& text, const py::object& rules, const py::object& dictionary,
           std::optional<std::string> encoding, std::string lexicon) {
            const Text t = TextOf(text);
            // Only the encoding and lexicon are set; the other options keep the library's
            // defaults, as restore offers no arguments for them.
            zerkalon::Options o;
            o.encoding = EncodingOf(t, encoding);
            o.lexicon = std::move(lexicon);
            const zerkalon::Rules& r = RulesArg(rules);
            const zerkalon::Dictionary& d = DictionaryArg(dictionary);
            // Windows-1251 bytes take the route that writes directly into the result; str and
            // other encodings go through a std::string. The wrap in py::object is needed because
            // both returns of the lambda must have the same type.
            if (t.bytes && o.encoding == zerkalon::TextEncoding::Windows1251)
                return py::object(RestoredBytes(t.view, r, d, o));
            std::string out;
            {
                py::gil_scoped_release unlocked;
                out = zerkalon::Restore(t.view, r, d, o);
            }
            return Back(std::move(out), t.bytes);
        },
        py::arg("text"), py::kw_only(), py::arg("rules") = py::none(), py::arg("dictionary") = py::none(),
        py::arg("encoding") = py::none(), py::arg("lexicon") = std::string());

    // Uses the same options as restore but changes no text: it returns the findings as a list of
    // tuples.
    m.def(
        "detect",
        [](const py::object& text, const py::object& rules, const py::object& dictionary,
           std::optional<std::string> encoding, std::string lexicon) {
            const Text t = TextOf(text);
            zerkalon::Options o;
            o.encoding = EncodingOf(t, encoding);
            o.lexicon = std::move(lexicon);
            const zerkalon::Rules& r = RulesArg(rules);
            const zerkalon::Dictionary& d = DictionaryArg(dictionary);
            std::vector<zerkalon::Detection> found;
            {
                py::gil_scoped_release unlocked;
                found = zerkalon::Detect(t.view, r, d, o);
            }
            return DetectionList(found, t.bytes);
        },
        py::arg("text"), py::kw_only(), py::arg("rules") = py::none(), py::arg("dictionary") = py::none(),
        py::arg("encoding") = py::none(), py::arg("lexicon") = std::string());

    // First half of a split search: each shard gives a part, and merge joins the parts into words.
    // Of the word switches only lower_case is taken here; the rules, the dictionary and the rest
    // come in at merge.
    m.def(
        "partial",
        [](const py::object& textOrTexts, bool lowerCase, std::optional<std::string> encoding) {
            const Texts texts = TextsOf(textOrTexts);
            zerkalon::Options o;
            o.lowerCase = lowerCase;
            o.encoding = EncodingOf(texts, encoding);
            std::string part;
            {
                py::gil_scoped_release unlocked;
                part = zerkalon::Partial(texts.views, o);
            }
            // A part is bytes even when the texts were str, because it is data for merge and not
            // text to show.
            return py::bytes(part);
        },
        py::arg("texts"), py::kw_only(), py::arg("lower_case") = false, py::arg("encoding") = py::none());

    // A shard of a file, read by the library (Dask's workers): no copy of
    // it passes through Python.
    m.def(
        "_partial_of_range",
        [](const py::object& path, std::uint64_t start, std::uint64_t end, bool lowerCase,
           std::optional<std::string> encoding) {
            zerkalon::Options o;
            o.lowerCase = lowerCase;
            // No encoding is detected for a range, so a file in anything but Windows-1251 needs
            // its encoding named.
            o.encoding = encoding ? Named(*encoding) : zerkalon::TextEncoding::Windows1251;
            const std::string file = PathOf(path);
            std::string part;
            {
                py::gil_scoped_release unlocked;
                // end is exclusive: start 1000 and end 1500 read 500 bytes. The string lives to
                // the end of the block, so the view given to Partial remains valid.
                const std::string bytes = zerkalon::ReadFileRange(file, start, end - start);
                part = zerkalon::Partial({bytes}, o);
            }
            return py::bytes(part);
        },
        py::arg("path"), py::arg("start"), py::arg("end"), py::kw_only(), py::arg("lower_case") = false,
        py::arg("encoding") = py::none());

    m.def(
        "merge",
        [](const py::iterable& partsArg, const py::object& rules, const py::object& dictionary, int minLength,
           bool upperCase, bool uniqOnly, bool lowerCase, bool latAlso) {
            // Holds a reference to each part, since a generator's items would otherwise be freed
            // before Merge reads them. The views point into the bytes objects themselves, so
            // growth of this vector does not disturb them.
            std::vector<py::bytes> keep;
            std::vector<std::string_view> parts;
            for (const py::handle item : partsArg) keep.push_back(item.cast<py::bytes>());
            for (const py::bytes& b : keep) parts.push_back(std::string_view(b));
            // The words of a merge are handled and decoded as UTF-8, which is why merge has no
            // encoding argument even if its shards were read in another encoding.
            const zerkalon::Options o =
                OptionsOf(minLength, upperCase, uniqOnly, lowerCase, latAlso, false, zerkalon::TextEncoding::Utf8);
            const zerkalon::Rules& r = RulesArg(rules);
            const zerkalon::Dictionary& d = DictionaryArg(dictionary);
            std::vector<std::string> words;
            {
                py::gil_scoped_release unlocked;
                words = zerkalon::Merge(parts, r, d, o);
            }
            return WordList(words, o.encoding);
        },
        py::arg("parts"), py::kw_only(), py::arg("rules") = py::none(), py::arg("dictionary") = py::none(),
        py::arg("min_length") = 3, py::arg("upper_case") = false, py::arg("uniq_only") = false,
        py::arg("lower_case") = false, py::arg("lat_also") = false);

    m.def(
        "detect_encoding",
        [](const py::bytes& data, bool start) {
            // The name is copied into a std::string, which pybind11 returns as a str.
            return std::string(zerkalon::EncodingName(zerkalon::DetectEncoding(std::string_view(data), start)));
        },
        py::arg("data"), py::kw_only(), py::arg("start") = false);

    // Only lexicon has a default, so the package must pass the other arguments itself. None for
    // encoding makes a filter for str lines, and a name makes one for bytes.
    py::class_<PyLineFilter>(m, "_LineFilter")
        .def(py::init<const std::string&, const py::object&, const py::object&, int, bool, bool,
                      std::optional<std::string>, std::string>(),
             py::arg("command"), py::arg("rules"), py::arg("dictionary"), py::arg("min_length"), py::arg("lat_also"),
             py::arg("known_only"), py::arg("encoding"), py::arg("lexicon") = std::string())
        .def("feed", &PyLineFilter::Feed)
        .def("feed_detect", &PyLineFilter::FeedDetect)
        .def_property_readonly("lines", &PyLineFilter::Lines);

    m.attr("__version__") = zerkalon::Version();
}
