#include "sort_order.hpp"

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>

#include "utf8.hpp"

namespace {

// What the locale's collation and character type come to.
struct Locale {
    bool codepoint_order = true;  // C, POSIX, C.UTF-8: byte order is the order
    bool utf8 = false;
    bool single_byte = true;
};

Locale Collation;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

int byte_order(std::string_view a, std::string_view b)
{
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The locale's order of two names it can read; a tie is broken by bytes.
int collate(const std::string& a, const std::string& b)
{
    if (!Collation.codepoint_order) {
        int c = std::strcoll(a.c_str(), b.c_str());
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return byte_order(a, b);
}

int name_order(const SortItem& a, const SortItem& b)
{
    if (a.readable != b.readable)
        return a.readable ? -1 : 1;
    return a.readable ? collate(a.name, b.name) : byte_order(a.name, b.name);
}

bool is_ascii(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::wstring folded_wide(std::string_view text)
{
    std::wstring wide;
    std::mbstate_t state{};
    for (std::size_t at = 0; at < text.size();) {
        wchar_t c;
        std::size_t length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
        if (length == 0 || length > text.size() - at) {  // cannot happen for a readable name
            c = static_cast<unsigned char>(text[at]);
            length = 1;
            state = {};
        }
        wide += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        at += length;
    }
    return wide;
}

// Two runs of letters and other characters but digits, case ignored.
int folded_order(std::string_view a, std::string_view b)
{
    if (is_ascii(a) && is_ascii(b)) {
        char fa[NAME_MAX + 1], fb[NAME_MAX + 1];
        if (a.size() > NAME_MAX || b.size() > NAME_MAX)
            return byte_order(a, b);
        for (std::size_t i = 0; i < a.size(); ++i)
            fa[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
        for (std::size_t i = 0; i < b.size(); ++i)
            fb[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
        fa[a.size()] = fb[b.size()] = '\0';
        int c = Collation.codepoint_order ? std::strcmp(fa, fb) : std::strcoll(fa, fb);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    std::wstring wa = folded_wide(a), wb = folded_wide(b);
    int c = Collation.codepoint_order ? wa.compare(wb) : std::wcscoll(wa.c_str(), wb.c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Runs of digits by their value, the runs between them folded; digits
// before other characters. Names equal so (x7, x07) go by name.
int natural_order(const SortItem& a, const SortItem& b)
{
    if (a.readable != b.readable || !a.readable)
        return name_order(a, b);
    const std::string_view x = a.name, y = b.name;
    std::size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        const bool dx = is_digit(x[i]), dy = is_digit(y[j]);
        if (dx != dy)
            return dx ? -1 : 1;
        std::size_t ei = i, ej = j;
        while (ei < x.size() && is_digit(x[ei]) == dx)
            ++ei;
        while (ej < y.size() && is_digit(y[ej]) == dy)
            ++ej;
        std::string_view rx = x.substr(i, ei - i), ry = y.substr(j, ej - j);
        if (dx) {
            std::string_view vx = rx.substr(std::min(rx.find_first_not_of('0'), rx.size() - 1));
            std::string_view vy = ry.substr(std::min(ry.find_first_not_of('0'), ry.size() - 1));
            if (vx.size() != vy.size())
                return vx.size() < vy.size() ? -1 : 1;
            if (int c = vx.compare(vy))
                return c < 0 ? -1 : 1;
        } else if (int c = folded_order(rx, ry)) {
            return c;
        }
        i = ei;
        j = ej;
    }
    if (i < x.size() || j < y.size())
        return i < x.size() ? 1 : -1;
    return name_order(a, b);
}

bool readable(std::string_view name)
{
    if (Collation.single_byte)
        return true;
    if (Collation.utf8) {
        for (std::size_t at = 0; at < name.size();) {
            std::size_t length = utf8_char_length(name.substr(at));
            if (length == 0)
                return false;
            at += length;
        }
        return true;
    }
    std::string copy(name);
    return std::mbstowcs(nullptr, copy.c_str(), 0) != static_cast<std::size_t>(-1);
}

} // namespace

std::optional<SortKey> parse_sort_key(std::string_view text)
{
    if (text == "none")
        return SortKey::none;
    if (text == "name")
        return SortKey::name;
    if (text == "natural")
        return SortKey::natural;
    if (text == "time")
        return SortKey::time;
    return std::nullopt;
}

const char* sort_key_name(SortKey key)
{
    switch (key) {
    case SortKey::none: return "none";
    case SortKey::name: return "name";
    case SortKey::natural: return "natural";
    case SortKey::time: return "time";
    }
    return "none";
}

void use_locale_for_sorting()
{
    const char* collate = std::setlocale(LC_COLLATE, "");
    std::setlocale(LC_CTYPE, "");
    const std::string name = collate ? collate : "C";
    Collation.codepoint_order = name == "C" || name == "POSIX" || name.compare(0, 2, "C.") == 0;
    const char* codeset = nl_langinfo(CODESET);
    Collation.utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    Collation.single_byte = MB_CUR_MAX == 1;
}

SortItem sort_item(std::string_view name, std::int64_t mtime)
{
    return {std::string(name), readable(name), mtime};
}

bool sorts_before(SortKey key, const SortItem& a, const SortItem& b)
{
    switch (key) {
    case SortKey::none: return false;
    case SortKey::name: return name_order(a, b) < 0;
    case SortKey::natural: return natural_order(a, b) < 0;
    case SortKey::time:
        if (a.mtime != b.mtime)
            return a.mtime > b.mtime;  // newest first
        return name_order(a, b) < 0;
    }
    return false;
}
