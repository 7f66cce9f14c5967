// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The MIME type of a file name by globs2 rules: MimeGlobs and its compiled
// text, which a run reads in place with binary searches.
//
// Input: globs2 text, a line "--", then file names, one a line.
//
// Invariants:
//  1. It never crashes.
//  2. For each name the type found is one of the best matches by a plain
//     reference: every glob tried with fnmatch(3) (ASCII case ignored
//     unless "cs"), a pattern without wildcards before every glob, then
//     the higher weight, then a case-sensitive glob, then the longer
//     pattern; "" when none matches. A type's __NOGLOBS__ drops its globs
//     from later files only (here: none), and globs with control
//     characters are no globs.
//  3. CompiledGlobs on a copy of compile() gives the same answer.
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
};

bool control(const std::string& text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            return true;
    }
    return false;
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
        RefGlob glob{std::atoi(fields[0].c_str()), fields[1], fields[2],
                     flags == "cs" || flags.rfind("cs,", 0) == 0 || flags.find(",cs") != std::string::npos};
        if (glob.type.empty() || glob.pattern.empty() || control(glob.type) || control(glob.pattern) ||
            glob.pattern == "__NOGLOBS__")
            continue;
        globs.push_back(glob);
    }
    return globs;
}

bool literal(const RefGlob& glob)
{
    return glob.pattern.find_first_of("*?[") == std::string::npos;
}

// -1, 0, 1: a worse, as good, better than b.
int rank(const RefGlob& a, const RefGlob& b)
{
    if (literal(a) != literal(b))
        return literal(a) ? 1 : -1;
    if (a.weight != b.weight)
        return a.weight > b.weight ? 1 : -1;
    if (a.cs != b.cs)
        return a.cs ? 1 : -1;
    if (a.pattern.size() != b.pattern.size())
        return a.pattern.size() > b.pattern.size() ? 1 : -1;
    return 0;
}

bool matches(const RefGlob& glob, const std::string& name)
{
    return ::fnmatch(glob.pattern.c_str(), name.c_str(), glob.cs ? 0 : FNM_CASEFOLD) == 0;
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
        const RefGlob* best = nullptr;
        for (const RefGlob& glob : reference) {
            if (matches(glob, name) && (best == nullptr || rank(glob, *best) > 0))
                best = &glob;
        }
        if (best == nullptr) {
            FUZZ_CHECK(got.empty(), printable(name) + " matches no glob but got " + printable(got));
            continue;
        }
        bool among = false;
        for (const RefGlob& glob : reference)
            among = among || (matches(glob, name) && rank(glob, *best) == 0 && glob.type == got);
        FUZZ_CHECK(among, printable(name) + ": got " + printable(got) + ", best " + printable(best->type) + " (" +
                              printable(best->pattern) + ")");
    }
    return 0;
}
