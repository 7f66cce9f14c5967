#include "gtkrc.hpp"

#include <cstring>

#include "positional.hpp"
#include "quote.hpp"

const char Warning[64] = "\n###-- Added by tintswap don't change anything before this line";

namespace {

void say(std::ostream* trace, const char* text)
{
    if (trace)
        *trace << text << std::flush;
}

// The characters of a word in GTK+'s rc files (its scanner's identifiers).
bool is_word_start(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_word_char(char c)
{
    return is_word_start(c) || (c >= '0' && c <= '9') || c == '-';
}

// The text after the first marker, or all of `rc` when it holds none. A
// marker on the file's first line has no newline before it.
std::string after_marker(const std::string& rc)
{
    const std::string marker = Warning;
    if (rc.compare(0, marker.size() - 1, marker, 1) == 0)
        return rc.substr(marker.size() - 1);
    std::size_t start = rc.find(marker);
    return start == std::string::npos ? rc : rc.substr(start + marker.size());
}

// A "#" before each include statement, where GTK+ would read one: as a
// word of its own, outside comments and strings. So commented, the rest of
// its line is a comment too. A line whose first seven characters are
// "include" is commented as well, whatever word they begin.
std::string comment_out_includes(const std::string& rc, std::ostream* trace)
{
    enum class In { code, line_comment, block_comment, double_quoted, single_quoted } in = In::code;
    std::string out;
    out.reserve(rc.size() + 64);
    for (std::size_t i = 0; i < rc.size(); ++i) {
        const char c = rc[i];
        const bool line_start = i == 0 || rc[i - 1] == '\n';
        if (in == In::code && is_word_start(c) && (i == 0 || !is_word_char(rc[i - 1])) &&
            rc.compare(i, 7, "include") == 0 &&
            (line_start || i + 7 == rc.size() || !is_word_char(rc[i + 7]))) {
            out += '#';
            if (i != 0)
                say(trace, ".");
            in = In::line_comment;
        }
        out += c;
        switch (in) {
        case In::code:
            if (c == '#') {
                in = In::line_comment;
            } else if (c == '/' && i + 1 < rc.size() && rc[i + 1] == '*') {
                in = In::block_comment;
                out += rc[++i];
            } else if (c == '"') {
                in = In::double_quoted;
            } else if (c == '\'') {
                in = In::single_quoted;
            }
            break;
        case In::line_comment:
            if (c == '\n')
                in = In::code;
            break;
        case In::block_comment:
            if (c == '*' && i + 1 < rc.size() && rc[i + 1] == '/') {
                in = In::code;
                out += rc[++i];
            }
            break;
        case In::double_quoted:
            if (c == '\\' && i + 1 < rc.size())
                out += rc[++i];
            else if (c == '"')
                in = In::code;
            break;
        case In::single_quoted:
            if (c == '\'')
                in = In::code;
            break;
        }
    }
    return out;
}

} // namespace

std::string clean_rc(std::string rc, std::ostream* trace)
{
    say(trace, "Comment out 'includes' [");
    rc = comment_out_includes(after_marker(rc), trace);
    say(trace, "]\n -*- Deleting inital newlines and spaces [");
    std::size_t blanks = 0;
    while (blanks < rc.size() &&
           (rc[blanks] == '\n' || rc[blanks] == ' ' ||
            (rc[blanks] == '\r' && blanks + 1 < rc.size() && rc[blanks + 1] == '\n'))) {
        say(trace, ".");
        ++blanks;
    }
    rc.erase(0, blanks);
    say(trace, "]\n");
    return rc;
}

bool uses_crlf(const std::string& rc)
{
    std::size_t newline = rc.find('\n');
    return newline != std::string::npos && newline > 0 && rc[newline - 1] == '\r';
}

// GTK+'s rc strings take the same backslash escapes of `"` and `\` as
// PekWM's quoted strings.
std::string new_rc(const std::string& theme_dir, const std::string& cleaned, bool crlf)
{
    const char* tmpl = crlf ? "include \"%1%/gtk-2.0/gtkrc\"\r%2%\r\n\r\n%3%" : "include \"%1%/gtk-2.0/gtkrc\"%2%\n\n%3%";
    return fill_positional(tmpl, {quote_label(theme_dir), Warning, cleaned});
}
