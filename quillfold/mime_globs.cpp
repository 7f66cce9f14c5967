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

std::string lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// GLib's three kinds: a literal name, "*TEXT" (looked up by the name's
// end) and any other glob (tried with fnmatch(3)).
char kind_of(std::string_view pattern)
{
    const bool star = !pattern.empty() && pattern[0] == '*';
    if (pattern.find_first_of("*?[\\", star ? 1 : 0) != std::string_view::npos)
        return 'O';
    return star ? 'S' : 'L';
}

bool has_control(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool has_non_ascii(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string padded(long number, std::size_t width)
{
    std::string text = std::to_string(number);
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

// One compiled line, its fields as views into the text.
struct GlobLine {
    std::string_view folder;
    int weight = 0;
    bool caseSensitive = false;
    std::string_view pattern;
    std::string_view type;
};

bool parse_line(std::string_view line, GlobLine& glob)
{
    std::string_view fields[6];
    for (int i = 0; i < 5; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return false;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[5] = line;
    glob.folder = fields[0];
    glob.weight = std::atoi(std::string(fields[2]).c_str());
    glob.caseSensitive = fields[3] == "1";
    glob.pattern = fields[4];
    glob.type = fields[5];
    return true;
}

// The start of the first line of `text` (sorted lines) within [from, to),
// both line starts, for which `after` holds: false for the lines before
// it, true for it and those after; `to` when none.
template <typename After>
std::size_t first_line_where(std::string_view text, std::size_t from, std::size_t to, After after)
{
    std::size_t low = from, high = to;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        // The line's start, by the C library's backward search: a run asks
        // this some hundred times a name.
        const void* newline = middle == 0 ? nullptr : ::memrchr(text.data(), '\n', middle);
        const std::size_t start = newline == nullptr ? 0 : static_cast<const char*>(newline) - text.data() + 1;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (start < low || !after(text.substr(start, end - start)))
            low = std::max(low, end + 1);
        else
            high = start;
    }
    return std::min(low, to);
}

// The start of the first line of `text` (sorted lines) that is not less
// than `target`.
std::size_t lower_bound_line(std::string_view text, std::string_view target)
{
    return first_line_where(text, 0, text.size(), [&](std::string_view line) { return !(line < target); });
}

// std::stable_sort's order, by insertion when there are few: a name's
// lookup sorts a few globs several times, and stable_sort takes a buffer
// from the heap each time.
template <typename Item, typename Before>
void stable_sort_few(std::vector<Item>& items, Before before)
{
    if (items.size() > 32) {
        std::stable_sort(items.begin(), items.end(), before);
        return;
    }
    for (std::size_t i = 1; i < items.size(); ++i) {
        for (std::size_t j = i; j > 0 && before(items[j], items[j - 1]); --j)
            std::swap(items[j], items[j - 1]);
    }
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The types a name's globs give, at most ten as GLib keeps.
struct Found {
    std::string_view type;
    int weight;
};
constexpr std::size_t kMostFound = 10;

// As GLib's filter_out_dupes: one entry a type, with its highest weight
// (the last entry takes the place of a repeat).
void drop_repeats(std::vector<Found>& found)
{
    std::size_t last = found.size();
    for (std::size_t i = 0; i < last; ++i) {
        for (std::size_t j = i + 1; j < last;) {
            if (found[i].type == found[j].type) {
                found[i].weight = std::max(found[i].weight, found[j].weight);
                found[j] = found[--last];
            } else {
                ++j;
            }
        }
    }
    found.resize(last);
}

// "KIND" "KEY" and a tab: the start of each line of that kind and key.
std::string line_prefix(char kind, std::string_view key)
{
    std::string prefix(1, kind);
    prefix.append(key);
    prefix += '\t';
    return prefix;
}

// Each line of the compiled `text` that starts with `prefix`, in order,
// from `at`, the first line not less than it.
template <typename Visit>
void each_from(std::string_view text, std::size_t at, const std::string& prefix, Visit visit)
{
    for (; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.compare(0, prefix.size(), prefix) != 0)
            return;
        GlobLine glob;
        if (parse_line(line.substr(prefix.size()), glob))
            visit(glob);
        at = end + 1;
    }
}

// The type of a literal name, the lower-case one first, in the first
// folder that has it (there one flagged "cs" ends that try); "" for none.
std::string_view literal_type(std::string_view text, std::string_view name, const std::string& lower)
{
    std::string_view literal;
    bool tried = false;
    const std::string prefix = line_prefix('L', lower);
    const std::size_t first = lower_bound_line(text, prefix);  // for both tries
    each_from(text, first, prefix, [&](const GlobLine& glob) {
        if (!tried && glob.pattern == lower) {
            tried = true;
            literal = glob.caseSensitive ? std::string_view() : glob.type;
        }
    });
    if (!literal.empty())
        return literal;
    each_from(text, first, prefix, [&](const GlobLine& glob) {
        if (literal.empty() && glob.pattern == name)
            literal = glob.type;
    });
    return literal;
}

// A "*TEXT" glob and the length of its TEXT.
struct Suffix {
    GlobLine glob;
    std::size_t length;
};

// The "*TEXT" globs whose TEXT ends the name, whatever the case: keyed by
// TEXT reversed, they are the lines of each longer start of the reversed
// name, in ever narrower ranges.
std::vector<Suffix> suffix_globs(std::string_view text, const std::string& lower, std::size_t from, std::size_t to)
{
    std::vector<Suffix> suffixes;
    std::string prefix = "S";
    for (std::size_t length = 1; length <= lower.size() && from < to; ++length) {
        prefix += lower[lower.size() - length];
        from = first_line_where(text, from, to, [&](std::string_view line) { return !(line < prefix); });
        to = first_line_where(text, from, to, [&](std::string_view line) { return !starts_with(line, prefix); });
        for (std::size_t at = from; at < to;) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string_view line = text.substr(at, end - at);
            GlobLine glob;
            if (line.size() <= prefix.size() || line[prefix.size()] != '\t')
                break;
            if (parse_line(line.substr(prefix.size() + 1), glob))
                suffixes.push_back({glob, length});
            at = end + 1;
        }
    }
    return suffixes;
}

// Of `suffixes`, each folder's longest that `name` ends with, of globs
// that may match (flagged "cs" only when `anyCase`), in their order.
std::vector<GlobLine> longest_suffixes(const std::vector<Suffix>& suffixes, std::string_view name, bool anyCase)
{
    auto fits = [&](const Suffix& suffix) {
        return (anyCase || !suffix.glob.caseSensitive) &&
               suffix.glob.pattern.substr(1) == name.substr(name.size() - suffix.length);
    };
    std::vector<std::pair<std::string_view, std::size_t>> longest;  // of each folder
    for (const Suffix& suffix : suffixes) {
        if (!fits(suffix))
            continue;
        auto folder = std::find_if(longest.begin(), longest.end(),
                                   [&](const auto& kept) { return kept.first == suffix.glob.folder; });
        if (folder == longest.end())
            longest.emplace_back(suffix.glob.folder, suffix.length);
        else
            folder->second = std::max(folder->second, suffix.length);
    }
    std::vector<GlobLine> matched;
    for (const Suffix& suffix : suffixes) {
        const auto key = std::make_pair(suffix.glob.folder, suffix.length);
        if (fits(suffix) && std::find(longest.begin(), longest.end(), key) != longest.end())
            matched.push_back(suffix.glob);
    }
    return matched;
}

// The other globs that match `name` with fnmatch(3) (flagged "cs" only
// when `anyCase`), by pattern, then in their order.
std::vector<GlobLine> fnmatch_globs(std::string_view text, std::size_t others, const std::string& name, bool anyCase)
{
    std::vector<GlobLine> matched;
    each_from(text, others, line_prefix('O', ""), [&](const GlobLine& glob) {
        if (!anyCase && glob.caseSensitive)
            return;
        char pattern[256];  // the database's are a few bytes
        std::string longer;
        const char* terminated = pattern;
        if (glob.pattern.size() < sizeof pattern) {
            glob.pattern.copy(pattern, glob.pattern.size());
            pattern[glob.pattern.size()] = '\0';
        } else {
            longer = glob.pattern;
            terminated = longer.c_str();
        }
        if (::fnmatch(terminated, name.c_str(), 0) == 0)
            matched.push_back(glob);
    });
    stable_sort_few(matched,
                     [](const GlobLine& x, const GlobLine& y) { return x.pattern < y.pattern; });
    return matched;
}

// Adds `globs` in folder order, as GLib reads one folder after another,
// while fewer than ten are found.
void add_found(std::vector<GlobLine> globs, std::vector<Found>& found)
{
    stable_sort_few(globs, [](const GlobLine& x, const GlobLine& y) { return x.folder < y.folder; });
    for (const GlobLine& glob : globs) {
        if (found.size() < kMostFound)
            found.push_back({glob.type, glob.weight});
    }
}

} // namespace

const CompiledGlobs::Sections& CompiledGlobs::sections() const
{
    if (!mSections)
        mSections = Sections{lower_bound_line(mText, line_prefix('O', "")), lower_bound_line(mText, "S"),
                             lower_bound_line(mText, "T")};
    return *mSections;
}

std::string_view CompiledGlobs::typeOf(std::string_view name) const
{
    const std::string lower = lower_ascii(name);
    const std::string_view literal = literal_type(mText, name, lower);
    if (!literal.empty())
        return literal;
    // As GLib's cache_glob_lookup_file_name: suffixes, on the lower-case
    // name then the name; other globs when none, the same two ways.
    std::vector<Found> found;
    const Sections& at = sections();
    const std::vector<Suffix> suffixes = suffix_globs(mText, lower, at.suffixes, at.suffixesEnd);
    add_found(longest_suffixes(suffixes, lower, false), found);
    if (found.size() < 2)
        add_found(longest_suffixes(suffixes, name, true), found);
    if (found.empty())
        add_found(fnmatch_globs(mText, at.others, lower, false), found);
    if (found.size() < 2)
        add_found(fnmatch_globs(mText, at.others, std::string(name), true), found);
    drop_repeats(found);
    stable_sort_few(found, [](const Found& a, const Found& b) { return a.weight > b.weight; });
    return found.empty() ? std::string_view() : found.front().type;
}

Result<bool> MimeGlobs::addFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        return Result<bool>::failure("cannot read " + path + ": " + std::strerror(errno));
    }
    std::string text;
    const bool read = read_all(fd, text, 16u << 20);
    const int reason = errno;
    ::close(fd);
    if (!read)
        return Result<bool>::failure("cannot read " + path + ": " + std::strerror(reason));
    addText(text);
    return true;
}

void MimeGlobs::addText(std::string_view text)
{
    std::unordered_set<std::string> dropped;  // for the files read after this one
    std::unordered_set<std::string> seen;     // "PATTERN\tTYPE" of this file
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
        if (!seen.emplace(std::string(pattern) + '\t' + std::string(type)).second)
            continue;
        // A glob without "cs" is kept in lower case, as the database has it.
        const std::string kept = caseSensitive ? std::string(pattern) : lower_ascii(pattern);
        const char kind = kind_of(kept);
        if (kind == 'S' && has_non_ascii(kept))
            continue;  // GLib's lookup by the name's end never meets one
        std::string compiled(1, kind);
        if (kind == 'L')
            compiled += lower_ascii(kept);
        else if (kind == 'S') {
            const std::string text = lower_ascii(kept.substr(1));
            compiled.append(text.rbegin(), text.rend());
        }
        compiled += "\t" + padded(mFiles, 4) + "\t" + padded(static_cast<long>(mLines.size()), 8) + "\t" +
                    std::to_string(weight & 0xff) + (caseSensitive ? "\t1\t" : "\t0\t");
        compiled.append(kept).append("\t").append(type);
        mLines.push_back(std::move(compiled));
        mFresh = false;
    }
    mNoGlobs.insert(dropped.begin(), dropped.end());
    ++mFiles;
}

std::string MimeGlobs::compile() const
{
    std::vector<std::string> lines = mLines;
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\n");
    return text;
}

std::string MimeGlobs::typeOf(std::string_view name) const
{
    if (!mFresh) {
        mCompiled = compile();
        mFresh = true;
    }
    return std::string(CompiledGlobs(mCompiled).typeOf(name));
}
