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

} // namespace

std::string clean_rc(std::string rc, std::ostream* trace)
{
    const std::string marker = Warning;
    std::size_t start = rc.find(marker);
    if (start != std::string::npos)
        rc.erase(0, start + marker.size());

    if (rc.compare(0, 7, "include") == 0)
        rc.insert(0, "#");
    say(trace, "Comment out 'includes' [");
    for (std::size_t p = 0; (p = rc.find("\ninclude", p)) != std::string::npos;) {
        p += 1;
        rc.insert(p, "#");
        say(trace, ".");
    }
    say(trace, "]\n -*- Deleting inital newlines and spaces [");
    std::size_t blanks = 0;
    while (blanks < rc.size() && (rc[blanks] == '\n' || rc[blanks] == ' ')) {
        say(trace, ".");
        ++blanks;
    }
    rc.erase(0, blanks);
    say(trace, "]\n");
    return rc;
}

// GTK+'s rc strings take the same backslash escapes of `"` and `\` as
// PekWM's quoted strings.
std::string new_rc(const std::string& theme_dir, const std::string& cleaned)
{
    return fill_positional("include \"%1%/gtk-2.0/gtkrc\"%2%\n\n%3%", {quote_label(theme_dir), Warning, cleaned});
}
