// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The MIME type of a file name by globs2 rules: MimeGlobs and its compiled
// text, which a run reads in place with binary searches.
//
// Input: globs2 text, a line "--", then file names, one a line.
//
// Invariants:
//  1. It never crashes.
//  2. For each name the type found is the one of a plain reference of
//     GLib's lookup (its mime.cache one, which g_content_type_guess uses),
//     that tries every glob in turn: globs2 lines ("cs" flagged or not, a
//     pattern repeated for a type dropped, one without "cs" taken in lower
//     case; __NOGLOBS__ and globs with control characters are no globs);
//     a pattern without "*?[\\" is a name, "*" then none of them a
//     suffix, any other is for fnmatch(3), as GLib sorts them. A name
//     first (the lower-case name, then the name); then the longest suffix
//     (not "cs" on the lower-case name; then any on the name when fewer
//     than two were found); then, when none, fnmatch (the same two ways,
//     the second also when one was found); of those, ten at most, each
//     type once at its highest weight, the highest weight, the first.
//  3. CompiledGlobs on a copy of compile() gives the same answer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fnmatch.h>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "mime_globs.hpp"

namespace {

struct RefGlob {
    int weight;
    std::string type, pattern;
    bool cs;
    char kind;  // 'L' a name, 'S' a suffix, 'O' for fnmatch
};

bool control(const std::string& text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            return true;
    }
    return false;
}

std::string lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// GLib's kinds: "*" first and no wildcard or "\\" after it a suffix; no
// wildcard or "\\" at all a name.
char kind_of(const std::string& pattern)
{
    bool star = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '*' && i == 0)
            star = true;
        else if (c == '\\' || c == '[' || c == '?' || c == '*')
            return 'O';
    }
    return star ? 'S' : 'L';
}

std::vector<RefGlob> reference_globs(const std::string& text)
{
    std::vector<RefGlob> globs;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            const std::size_t colon = line.find(':', start);
            if (colon == std::string::npos || i == 2) {
                fields.push_back(line.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
                if (colon != std::string::npos)
                    fields.push_back(line.substr(colon + 1));
                break;
            }
            fields.push_back(line.substr(start, colon - start));
            start = colon + 1;
        }
        if (fields.size() < 3)
            continue;
        const std::string flags = fields.size() > 3 ? fields[3] : "";
        RefGlob glob{std::atoi(fields[0].c_str()) & 0xff, fields[1], fields[2],
                     flags == "cs" || flags.rfind("cs,", 0) == 0 || flags.find(",cs") != std::string::npos, 'L'};
        if (glob.type.empty() || glob.pattern.empty() || control(glob.type) || control(glob.pattern) ||
            glob.pattern == "__NOGLOBS__")
            continue;
        bool repeat = false;
        for (const RefGlob& earlier : globs)
            repeat = repeat || (earlier.type == glob.type && earlier.pattern == glob.pattern);
        if (repeat)
            continue;
        globs.push_back(glob);
    }
    return globs;
}

struct RefFound {
    std::string type;
    int weight;
};

// The name's type by GLib's rules, by trying every glob.
std::string reference_type(std::vector<RefGlob> globs, const std::string& name)
{
    const std::string low = lower(name);
    for (RefGlob& glob : globs) {
        if (!glob.cs)
            glob.pattern = lower(glob.pattern);
        glob.kind = kind_of(glob.pattern);
    }
    for (const RefGlob& glob : globs) {
        if (glob.kind == 'L' && glob.pattern == low) {
            if (!glob.cs)
                return glob.type;
            break;
        }
    }
    for (const RefGlob& glob : globs) {
        if (glob.kind == 'L' && glob.pattern == name)
            return glob.type;
    }
    std::vector<RefFound> found;
    auto add = [&](const RefGlob& glob) {
        if (found.size() < 10)
            found.push_back({glob.type, glob.weight});
    };
    auto by_suffix = [&](const std::string& text, bool any_case) {
        std::size_t longest = 0;
        auto fits = [&](const RefGlob& glob) {
            const std::string tail = glob.pattern.substr(1);
            for (char c : tail) {
                if (static_cast<unsigned char>(c) >= 0x80)
                    return false;  // GLib's suffix tree holds code points, compared with bytes
            }
            return glob.kind == 'S' && (any_case || !glob.cs) && !tail.empty() && tail.size() <= text.size() &&
                   text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
        };
        for (const RefGlob& glob : globs) {
            if (fits(glob))
                longest = std::max(longest, glob.pattern.size() - 1);
        }
        for (const RefGlob& glob : globs) {
            if (fits(glob) && glob.pattern.size() - 1 == longest)
                add(glob);
        }
    };
    auto by_fnmatch = [&](const std::string& text, bool any_case) {
        std::vector<RefGlob> sorted = globs;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const RefGlob& a, const RefGlob& b) { return a.pattern < b.pattern; });
        for (const RefGlob& glob : sorted) {
            if (glob.kind == 'O' && (any_case || !glob.cs) && ::fnmatch(glob.pattern.c_str(), text.c_str(), 0) == 0)
                add(glob);
        }
    };
    by_suffix(low, false);
    if (found.size() < 2)
        by_suffix(name, true);
    if (found.empty())
        by_fnmatch(low, false);
    if (found.size() < 2)
        by_fnmatch(name, true);
    // GLib's filter_out_dupes, then its sort by weight.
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
    std::stable_sort(found.begin(), found.end(), [](const RefFound& a, const RefFound& b) { return a.weight > b.weight; });
    return found.empty() ? "" : found.front().type;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\n--\n");
    if (split == std::string::npos || input.find('\0') != std::string::npos)
        return 0;
    const std::string rules = input.substr(0, split + 1);
    MimeGlobs globs;
    globs.addText(rules);
    const std::string compiled = globs.compile();
    const CompiledGlobs copy(compiled);
    const std::vector<RefGlob> reference = reference_globs(rules);

    std::size_t at = split + 4;
    while (at <= input.size()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        const std::string name = input.substr(at, end - at);
        at = end + 1;
        const std::string got = globs.typeOf(name);
        FUZZ_CHECK(std::string(copy.typeOf(name)) == got, "the compiled copy differs for " + printable(name));
        const std::string want = reference_type(reference, name);
        FUZZ_CHECK(got == want, printable(name) + ": got " + printable(got) + ", GLib's rules give " + printable(want));
    }
    return 0;
}
