// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "fuzz_support.hpp"
#include "pekwm_text.hpp"

#include <argp.h>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>

// Ends the fuzzer when an invariant breaks, and gives its targets second readings to compare the
// programs with: strict UTF-8, a one-command shell grammar, labels as drawn, shortened names. It
// also runs a program's argp parser inside this process. run_parser sets g_active and captures
// stdout and stderr; while that flag is set, the argp functions defined here note the end of a run
// in g_ended instead of exiting, and the wrapped callbacks turn that into an error which unwinds
// argp. This state is global, so one run must finish before the next starts.
void fuzz_fail(const char* file, int line, const char* condition, const std::string& what)
{
    std::fprintf(stderr, "\n==== INVARIANT FAILED (%s:%d): %s\n%s\n", file, line, condition, what.c_str());
    std::fflush(stderr);
    // abort raises SIGABRT, which the fuzzer reports as a crash with the input that caused it.
    // Exit handlers do not run, so the folder of scratch_dir stays behind.
    std::abort();
}

// Looks for the id between commas, so that only whole ids match: FUZZ_SKIP="places-all,x" becomes
// ",places-all,x,", which holds ",places-all," but not ",places,". Blanks around an id are not
// trimmed.
bool fuzz_skipped(const char* id)
{
    // The environment is read at the first call only; a later change of FUZZ_SKIP has no effect.
    static const std::string skip = [] {
        const char* value = std::getenv("FUZZ_SKIP");
        return "," + std::string(value ? value : "") + ",";
    }();
    return skip.find("," + std::string(id) + ",") != std::string::npos;
}

std::string printable(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    // The bytes must be unsigned: with a signed char, c >> 4 of a byte such as 0xc3 would be a
    // negative index into hex. Here it gives 12 and 3, shown as \xc3.
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "\"";
}

std::string printable(const std::vector<std::string>& words)
{
    std::string out = "[";
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i ? ", " : "") + printable(words[i]);
    return out + "]";
}

// Gives the length in bytes of the well-formed UTF-8 character at the start of the text, or 0 when
// the text is empty, cut short or malformed. Callers that must go on after a 0 have to step one
// byte themselves, or they would loop for ever.
std::size_t strict_utf8_length(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = b(0);
    if (c < 0x80)
        return 1;
    std::size_t length;
    // The usual range of a second byte. Some lead bytes narrow it: E0 and F0 to shut out overlong
    // forms, ED to shut out the surrogates, F4 to stay within U+10FFFF. So E0 80 80 gives 0, as 80
    // is below A0.
    unsigned min = 0x80, max = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c == 0xE0) {
        length = 3, min = 0xA0;
    } else if (c == 0xED) {
        length = 3, max = 0x9F;
    } else if (c >= 0xE1 && c <= 0xEF) {
        length = 3;
    } else if (c == 0xF0) {
        length = 4, min = 0x90;
    } else if (c == 0xF4) {
        length = 4, max = 0x8F;
    } else if (c >= 0xF1 && c <= 0xF3) {
        length = 4;
    } else {
        // Stray continuation bytes, C0 and C1 (which could only start overlong forms) and F5 to FF
        // end here.
        return 0;
    }
    // The size is tested first, so that b(1) is read only when that byte exists.
    if (text.size() < length || b(1) < min || b(1) > max)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF)
            return 0;
    }
    return length;
}

// Steps from character to character and stops at the first that is malformed. An empty text counts
// as UTF-8.
bool is_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = strict_utf8_length(text.substr(i));
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

namespace {

bool rest_is_blank(std::string_view text, std::size_t from)
{
    return text.find_first_not_of(" \t\n", from) == std::string_view::npos;
}

// The form of a shell variable's name: a letter or "_", then letters, digits or "_". The casts
// matter, since isalpha and isalnum are undefined for negative values.
bool is_name(std::string_view text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    }
    return true;
}

} // namespace

// Splits the text into words as a shell would, but accepts just one command with no expansion,
// redirection or pipe. On success it gives the words without their quotes and whether "&" ended
// them; on failure it gives nullopt and sets why, which is otherwise left alone.
std::optional<ShellCommand> read_simple_command(std::string_view text, std::string& why)
{
    ShellCommand command;
    std::string word;
    // Kept apart from word.empty(), because quotes can make an empty word: '' sets in_word with no
    // text, and end_word then adds "".
    bool in_word = false;
    bool first_plain = true; // the first word so far without quotes or escapes
    std::string first_raw;   // the first word's text before any quoting
    auto end_word = [&]() {
        if (!in_word)
            return;
        command.words.push_back(word);
        word.clear();
        in_word = false;
    };
    auto fail = [&](const std::string& reason) -> std::optional<ShellCommand> {
        why = reason;
        return std::nullopt;
    };
    // This must come before the loop: strchr also finds the NUL that ends its list, so a NUL in
    // the text would pass for one of the listed characters.
    if (text.find('\0') != std::string_view::npos)
        return fail("a NUL byte");
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // True as long as the first word is not finished, also in its middle, since end_word is
        // what adds it to the list.
        const bool first = command.words.empty();
        if (c == ' ' || c == '\t') {
            end_word();
            continue;
        }
        if (c == '\n' || c == '&') {
            end_word();
            if (c == '&')
                command.background = true;
            // Blanks and newlines may follow the end of the command, nothing else. "ls & " is
            // accepted as a background command, while "a && b" fails here at the second "&".
            if (!rest_is_blank(text, i + 1))
                return fail(std::string("more than one command after ") + (c == '&' ? "&" : "a newline"));
            break;
        }
        if (c == '\'') {
            std::size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos)
                return fail("an unterminated '");
            word.append(text.substr(i + 1, close - i - 1));
            in_word = true;
            if (first)
                first_plain = false;
            i = close;
            continue;
        }
        if (c == '"') {
            std::size_t j = i + 1;
            for (;; ++j) {
                if (j >= text.size())
                    return fail("an unterminated \"");
                const char d = text[j];
                if (d == '"')
                    break;
                // Within double quotes a backslash escapes only these characters; before any other
                // it stays as text. So "a\b" keeps its backslash and "a\$" gives a$. An escaped
                // newline vanishes.
                if (d == '\\' && j + 1 < text.size() && std::strchr("$`\"\\\n", text[j + 1]) != nullptr) {
                    if (text[j + 1] != '\n')
                        word += text[j + 1];
                    ++j;
                    continue;
                }
                if (d == '$' || d == '`')
                    return fail("an expansion in \"...\"");
                word += d;
            }
            in_word = true;
            if (first)
                first_plain = false;
            i = j;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= text.size())
                return fail("a \\ at the end");
            ++i;
            // Both characters vanish and in_word stays as it was, so a word goes on over the line
            // end: ab, backslash, newline, c is the one word abc.
            if (text[i] == '\n')
                continue; // a line continuation
            word += text[i];
            in_word = true;
            if (first)
                first_plain = false;
            continue;
        }
        if (std::strchr("|;<>()$`*?[", c) != nullptr)
            return fail(std::string("a special character ") + printable(std::string_view(&c, 1)));
        // These two are special only at the start of a word: "a#b" is plain text, "#b" would be a
        // comment.
        if (!in_word && (c == '#' || c == '~'))
            return fail(std::string("a word starting with ") + c);
        word += c;
        // Stops growing at the first quote or escape, so first_raw holds the unquoted start of the
        // word: A='x' leaves "A=", and A'='x leaves "A".
        if (first && first_plain)
            first_raw += c;
        in_word = true;
    }
    // Ends a word that runs up to the end of the text. After a newline or "&" the word is already
    // stored, and this does nothing.
    end_word();
    if (command.words.empty())
        return fail("no command");
    static const char* const reserved[] = {"!",    "{",  "}",   "case", "do", "done", "elif",  "else",
                                           "esac", "fi", "for", "if",   "in", "then", "until", "while"};
    // A shell knows a reserved word only when no part of it is quoted: if is refused, 'if' is a
    // command's name.
    if (first_plain) {
        for (const char* r : reserved) {
            if (command.words[0] == r)
                return fail("a reserved word");
        }
    }
    // Only an unquoted "=" after a valid name makes an assignment. A=1 is refused; =x and 1A=x are
    // ordinary words.
    const std::size_t equals = first_raw.find('=');
    if (equals != std::string::npos && is_name(std::string_view(first_raw).substr(0, equals)))
        return fail("an assignment");
    return command;
}

// The characters are the project's (pekwm_text.hpp); the rules where they
// stand are checked.
const std::string kNewlineShown = kNewlineStandIn;
const std::string kTabShown = kTabStandIn;
const std::string kDollarShown = kDollarStandIn;
const std::string kBadByteShown = kNotUtf8StandIn;

std::string label_as_drawn(std::string_view text, PekwmVersion version)
{
    std::string out;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            std::size_t n = strict_utf8_length(text.substr(i));
            if (n == 0) {
                out += kBadByteShown;
                n = 1;
            } else {
                out.append(text.substr(i, n));
            }
            i += n;
            escaped = false;
            continue;
        }
        if (c == '\n')
            out += kNewlineShown;
        else if (c == '\t')
            out += kTabShown;
        else if (c == '$' && version >= PekwmVersion::v0_3 && !escaped)
            out += kDollarShown;
        else
            out += c;
        // True only after a backslash that is not itself escaped. One backslash before a $ keeps
        // the $; after two, the second clears the flag and the $ is replaced.
        escaped = !escaped && c == '\\';
        ++i;
    }
    return out;
}

// Shortens a name of more than limit bytes to whole characters and "..", with at most limit bytes
// in all for a limit of 2 or more. For example "abécd" has 6 bytes; with limit 5 the cut is 3, the
// é would end at 4, and the result is "ab..".
std::string documented_shown_name(std::string_view name, int limit)
{
    const auto most = static_cast<std::size_t>(limit);
    if (name.size() <= most)
        return std::string(name);
    const std::size_t cut = most - 2;
    std::size_t at = name.size();
    if (cut < name.size()) {
        at = 0;
        for (;;) {
            std::size_t n = strict_utf8_length(name.substr(at));
            // A malformed byte counts as a character of one byte, so the walk moves on in any
            // text.
            std::size_t next = at + (n == 0 ? 1 : n);
            if (next > cut)
                break;
            at = next;
        }
    }
    return std::string(name.substr(0, at)) + "..";
}

// ---- argp in this process ----
//
// The programs' parse_opt calls argp_parse (through parse_command_line),
// argp_error and argp_state_help: these definitions take those calls. The
// parse runs with ARGP_NO_EXIT; where the program would end (an error,
// help, usage, the help child's --version) the run is marked as ended and
// the parser callback's error stops argp there, as exit would have: argp
// then frees its own state, which a jump out of it would leave behind (some
// 1.2 KB an input). What the C library's argp prints goes to memory and
// counts as the end of the run too.

namespace {

bool g_active = false;
bool g_ended = false;
argp_parser_t g_top_parser;
argp_parser_t g_child_parsers[4];

// The callback's answer, or an error that stops argp once the run ended in it.
error_t stop_if_ended(error_t answer)
{
    // Only answers that would let argp go on are replaced; an error of the callback's own passes
    // unchanged.
    return g_ended && (answer == 0 || answer == ARGP_ERR_UNKNOWN) ? EINVAL : answer;
}

error_t wrapped_top(int key, char* arg, argp_state* state)
{
    return stop_if_ended(g_top_parser(key, arg, state));
}

// An argp callback has no room for an index of its own, so each slot gets its own function, with
// the slot as the template argument.
template <int I> error_t wrapped_child(int key, char* arg, argp_state* state)
{
    if (key == 'V') {
        g_ended = true; // the version, then exit(0)
        return EINVAL;
    }
    return stop_if_ended(g_child_parsers[I](key, arg, state));
}

// One wrapper for each slot of g_child_parsers; the arrays and the limit of 4 in argp_parse must
// change together.
constexpr argp_parser_t kWrappers[4] = {wrapped_child<0>, wrapped_child<1>, wrapped_child<2>, wrapped_child<3>};

using RealArgpParse = error_t (*)(const struct argp*, int, char**, unsigned, int*, void*);
using RealStateHelp = void (*)(const struct argp_state*, FILE*, unsigned);

template <class F> F real_function(const char* name)
{
    // RTLD_NEXT searches after this object. A plain lookup by name could find the definition here,
    // which would then call itself.
    auto f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    if (f == nullptr)
        fuzz_fail(__FILE__, __LINE__, "dlsym", std::string("no ") + name + " in the C library");
    return f;
}

} // namespace

extern "C" error_t argp_parse(const struct argp* parser, int argc, char** argv, unsigned flags, int* arg_index,
                              void* input)
{
    static const auto real = real_function<RealArgpParse>("argp_parse");
    if (!g_active)
        return real(parser, argc, argv, flags, arg_index, input);
    static struct argp top;
    static struct argp child_parsers[4];
    static argp_child children[5];
    // The program's argp is const, so the callbacks are swapped in copies. Their static storage is
    // used again by each run.
    top = *parser;
    g_top_parser = parser->parser;
    if (parser->parser != nullptr)
        top.parser = wrapped_top;
    int n = 0;
    // Wraps the direct children only, four at most. A child without a callback keeps its null
    // pointer.
    for (const argp_child* c = parser->children; c != nullptr && c->argp != nullptr && n < 4; ++c, ++n) {
        children[n] = *c;
        child_parsers[n] = *c->argp;
        g_child_parsers[n] = c->argp->parser;
        if (c->argp->parser != nullptr)
            child_parsers[n].parser = kWrappers[n];
        children[n].argp = &child_parsers[n];
    }
    // The entry with a null argp ends the list for argp; the fifth element is there for it.
    children[n] = argp_child{nullptr, 0, nullptr, 0};
    if (parser->children != nullptr)
        top.children = children;
    return real(&top, argc, argv, flags | ARGP_NO_EXIT, arg_index, input);
}

extern "C" void argp_state_help(const struct argp_state* state, FILE* stream, unsigned flags)
{
    static const auto real = real_function<RealStateHelp>("argp_state_help");
    // Only help that would end the program is taken over. Other help is printed by the C library,
    // into the captured stream.
    if (g_active && (flags & (ARGP_HELP_EXIT_ERR | ARGP_HELP_EXIT_OK)) != 0) {
        g_ended = true;
        return;
    }
    real(state, stream, flags);
}

extern "C" void argp_error(const struct argp_state* state, const char* fmt, ...)
{
    if (g_active) {
        g_ended = true; // a usage error: a message, then exit(64)
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    (void)state;
}

// Runs parse on its own copy of the words and reports its status, its output and whether the
// program would have ended.
ArgpRun run_parser(const std::function<int(int, char**)>& parse, const std::vector<std::string>& argv)
{
    // Static, so that pointers to arguments which the parser stored stay valid after the return,
    // until the next run replaces the words.
    static std::vector<std::string> copies;
    static std::vector<char*> pointers;
    copies = argv;
    pointers.clear();
    for (std::string& word : copies)
        pointers.push_back(word.data());
    // argv ends with a null pointer that argc does not count.
    pointers.push_back(nullptr);

    char* out_text = nullptr;
    char* err_text = nullptr;
    std::size_t out_size = 0, err_size = 0;
    FILE* out = open_memstream(&out_text, &out_size);
    FILE* err = open_memstream(&err_text, &err_size);
    FILE* saved_out = stdout;
    FILE* saved_err = stderr;
    stdout = out;
    stderr = err;
    g_active = true;
    g_ended = false;
    const int status = parse(static_cast<int>(copies.size()), pointers.data());
    g_active = false;
    stdout = saved_out;
    stderr = saved_err;
    // Closing the streams brings the buffers and sizes up to date, so it must come before they are
    // read below. The buffers are then this function's to free.
    std::fclose(out);
    std::fclose(err);
    ArgpRun run;
    run.status = status;
    run.out.assign(out_text, out_size);
    run.err.assign(err_text, err_size);
    std::free(out_text);
    std::free(err_text);
    run.ended = g_ended || run.status != 0 || !run.out.empty() || !run.err.empty();
    return run;
}

// A program registers its check of standard output with atexit once; what
// registers one at every input of the fuzzer is registered once here: the
// list does not grow with the runs (and LeakSanitizer is not asked at every
// input why memory grew).
extern "C" void* __dso_handle;
extern "C" int __cxa_atexit(void (*)(void*), void*, void*);

// Takes the place of the C library's atexit and registers through __cxa_atexit. A function already
// in the table returns 0 at once, as if registered again.
extern "C" int atexit(void (*function)(void))
{
    static void (*registered[64])(void);
    static int count = 0;
    for (int i = 0; i < count; ++i) {
        if (registered[i] == function)
            return 0;
    }
    // With a full table a function is still registered, but no longer remembered.
    if (count < 64)
        registered[count++] = function;
    return __cxa_atexit(reinterpret_cast<void (*)(void*)>(function), nullptr, __dso_handle);
}

// Makes the folder at the first call and gives the same path from then on.
const std::string& scratch_dir()
{
    // Never destroyed: the removal at exit still needs it.
    static const std::string* dir = [] {
        // An array, not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char name[] = "/tmp/qf-fuzz-XXXXXX";
        if (::mkdtemp(name) == nullptr)
            fuzz_fail(__FILE__, __LINE__, "mkdtemp", "cannot make a scratch folder");
        auto* path = new std::string(name);
        std::atexit([] {
            std::error_code ignored;
            // With an error_code, a failed removal is ignored rather than thrown out of an exit
            // handler, which would end in std::terminate.
            std::filesystem::remove_all(*dir, ignored);
        });
        return path;
    }();
    return *dir;
}
