#include "quote.hpp"

#include <string_view>

namespace {

void append_escaped(std::string& out, char c, const char* special)
{
    for (const char* s = special; *s != '\0'; ++s) {
        if (c == *s) {
            out += '\\';
            break;
        }
    }
    out += c;
}

std::string escape(const std::string& text, const char* special)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text)
        append_escaped(out, c, special);
    return out;
}

} // namespace

std::string quote_label(const std::string& text)
{
    return escape(text, "\\\"");
}

std::string quote_action(const std::string& text)
{
    return quote_label(escape(text, "\\;$"));
}

std::string shell_quote(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

bool is_plain_word(const std::string& text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && std::string_view("_./:=+,@%-").find(static_cast<char>(c)) == std::string_view::npos)
            return false;
    }
    return true;
}

std::string shell_quote_if_needed(const std::string& text)
{
    return is_plain_word(text) ? text : shell_quote(text);
}
