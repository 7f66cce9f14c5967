// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "mime_globs.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include "helpers.hpp"

namespace {

// Only the bytes A to Z change and the length stays the same, so an offset found in the original
// name, such as a dot's, also fits the lowered copy.
std::string lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A character that fnmatch(3) reads as more than itself (a "\\" escapes).
bool has_wildcard(std::string_view pattern)
{
    return pattern.find_first_of("*?[\\") != std::string_view::npos;
}

// "*.tar.gz": a star, a dot, then a text without wildcards ("tar.gz"),
// which a name's end after one of its dots is looked up by.
bool simple_suffix(std::string_view pattern)
{
    // The size test leaves "*." out, so no suffix key is ever empty and a name ending in a dot
    // finds nothing under "S".
    return pattern.size() > 2 && pattern[0] == '*' && pattern[1] == '.' && !has_wildcard(pattern.substr(1));
}

// Tabs and newlines separate the compiled fields and lines, so text holding them must not get in.
// The cast keeps UTF-8 bytes, negative where char is signed, from counting as control characters.
bool has_control(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// One compiled line, its fields as views into the text.
struct GlobLine {
    int weight = 0;
    bool caseSensitive = false;
    std::string_view pattern;
    std::string_view type;
};

// Expects the line with its kind and key cut off but the tab after them kept:
// "\t50\t0\t*.c\ttext/x-c" gives an empty first field, then weight 50, no case flag, pattern and
// type. The views in `glob` live only as long as the text behind `line`.
bool parse_line(std::string_view line, GlobLine& glob)
{
    std::string_view fields[5];
    for (int i = 0; i < 4; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return false;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[4] = line;
    glob.weight = std::atoi(std::string(fields[1]).c_str());
    glob.caseSensitive = fields[2] == "1";
    glob.pattern = fields[3];
    glob.type = fields[4];
    return true;
}

// The higher weight, then a glob that matched with its case (the database
// lists "*.c" both so and not), then the longer pattern.
bool better(const GlobLine& a, const GlobLine& b)
{
    if (a.weight != b.weight)
        return a.weight > b.weight;
    if (a.caseSensitive != b.caseSensitive)
        return a.caseSensitive;
    return a.pattern.size() > b.pattern.size();
}

// The start of the first line of `text` (sorted lines) that is not less
// than `target`.
std::size_t lower_bound_line(std::string_view text, std::string_view target)
{
    // Bisects byte offsets, not line numbers: each probe widens to the whole line around `middle`,
    // and `low` and `high` move only to line starts or the end of the text.
    std::size_t low = 0, high = text.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        // Without the test for 0, `middle - 1` would wrap and find the last newline of the text.
        // When no newline comes before, npos + 1 wraps to 0, the first line's start.
        const std::size_t start = middle == 0 ? 0 : text.rfind('\n', middle - 1) + 1;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (start < low || text.substr(start, end - start) < target)
            low = std::max(low, end + 1);
        else
            high = start;
    }
    // A last line without a newline can push `low` one past the end.
    return std::min(low, text.size());
}

} // namespace

// Visits the lines of one kind and key in sorted order. The tab closing the prefix makes the key
// match whole: "Sc\t" does not meet the lines of "Scpp\t".
template <typename Visit>
void CompiledGlobs::eachWithKey(char kind, std::string_view key, Visit visit) const
{
    std::string prefix(1, kind);
    prefix.append(key);
    prefix += '\t';
    for (std::size_t at = lower_bound_line(mText, prefix); at < mText.size();) {
        std::size_t end = mText.find('\n', at);
        if (end == std::string_view::npos)
            end = mText.size();
        const std::string_view line = mText.substr(at, end - at);
        // Lines with the same prefix are neighbours in the sorted text, so the first one without
        // it ends the search.
        if (line.compare(0, prefix.size(), prefix) != 0)
            return;
        GlobLine glob;
        if (parse_line(line.substr(1 + key.size()), glob))
            visit(glob);
        at = end + 1;
    }
}

std::string_view CompiledGlobs::typeOf(std::string_view name) const
{
    GlobLine best;
    bool found = false;
    auto consider = [&](const GlobLine& glob) {
        // On a full tie the glob visited first stays.
        if (!found || better(glob, best)) {
            best = glob;
            found = true;
        }
    };
    const std::string lower = lower_ascii(name);
    // A literal name wins over every glob.
    eachWithKey('L', lower, [&](const GlobLine& glob) {
        // Keys are in lower case, so "readme" also finds a case-sensitive "README"; comparing the
        // stored pattern with the name as given rejects it.
        if (!glob.caseSensitive || glob.pattern == name)
            consider(glob);
    });
    if (found)
        return best.type;
    // Each dot starts a possible suffix: "a.tar.gz" looks up "tar.gz" and then "gz". At equal
    // weight and case flag, "*.tar.gz" wins by its length.
    for (std::size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
        eachWithKey('S', std::string_view(lower).substr(dot + 1), [&](const GlobLine& glob) {
            if (!glob.caseSensitive || name.substr(dot) == glob.pattern.substr(1))
                consider(glob);
        });
    }
    const std::string text(name);
    // These globs have no key to search by, so each one is tried in turn.
    eachWithKey('O', "", [&](const GlobLine& glob) {
        char pattern[256];  // the database's are a few bytes
        if (glob.pattern.size() >= sizeof pattern)
            return;
        glob.pattern.copy(pattern, glob.pattern.size());
        pattern[glob.pattern.size()] = '\0';
        // Without FNM_PERIOD a leading "*" also matches a name that starts with a dot. Any result
        // but 0, an error included, counts as no match.
        if (::fnmatch(pattern, text.c_str(), glob.caseSensitive ? 0 : FNM_CASEFOLD) == 0)
            consider(glob);
    });
    return found ? best.type : std::string_view();
}

bool MimeGlobs::addFile(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    const bool read = read_all(fd, text, 16u << 20);
    // Saved before close, which may change errno.
    const int reason = errno;
    ::close(fd);
    if (!read) {
        error = "cannot read " + path + ": " + std::strerror(reason);
        return false;
    }
    addText(text);
    return true;
}

void MimeGlobs::addText(std::string_view text)
{
    // Merged into mNoGlobs only after the loop, so a type's globs in the same text stay, whether
    // they come before or after its "__NOGLOBS__" line.
    std::unordered_set<std::string> dropped;  // for the files read after this one
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        // The flags are optional: "50:text/x-c:*.c:cs" has a third colon, while without one the
        // pattern runs to the line's end.
        const std::size_t third = line.find(':', second + 1);
        const int weight = std::atoi(std::string(line.substr(0, first)).c_str());
        const std::string_view type = line.substr(first + 1, second - first - 1);
        const std::string_view pattern =
            line.substr(second + 1, third == std::string_view::npos ? line.npos : third - second - 1);
        const std::string_view flags = third == std::string_view::npos ? std::string_view() : line.substr(third + 1);
        const bool caseSensitive = flags == "cs" || flags.find("cs,") == 0 || flags.find(",cs") != std::string_view::npos;
        if (type.empty() || pattern.empty() || has_control(type) || has_control(pattern))
            continue;
        if (pattern == "__NOGLOBS__") {
            dropped.emplace(type);
            continue;
        }
        if (mNoGlobs.count(std::string(type)) != 0)
            continue;
        std::string compiled;
        // "*.C" with weight 50 and flag "cs" becomes "Sc\t50\t1\t*.C\t" and the type. The key is
        // lowered for the search, but the pattern keeps its case for the comparison in typeOf.
        if (!has_wildcard(pattern))
            compiled = "L" + lower_ascii(pattern);
        else if (simple_suffix(pattern))
            compiled = "S" + lower_ascii(pattern.substr(2));
        else
            compiled = "O";
        compiled += "\t" + std::to_string(weight) + (caseSensitive ? "\t1\t" : "\t0\t");
        compiled.append(pattern).append("\t").append(type);
        mLines.push_back(std::move(compiled));
        mFresh = false;
    }
    mNoGlobs.insert(dropped.begin(), dropped.end());
}

std::string MimeGlobs::compile() const
{
    std::vector<std::string> lines = mLines;
    // The binary search depends on this byte order, and unique drops only neighbouring duplicates.
    // Weights sort as text here, which does no harm because better() compares them as numbers.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\n");
    return text;
}

std::string MimeGlobs::typeOf(std::string_view name) const
{
    // addText clears mFresh with each glob it adds, so the text is rebuilt once after a change and
    // then reused. This const method writes members, so threads sharing the object need a lock.
    if (!mFresh) {
        mCompiled = compile();
        mFresh = true;
    }
    // Returned as a copy, since the view points into mCompiled, which a later rebuild replaces.
    return std::string(CompiledGlobs(mCompiled).typeOf(name));
}
