// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A file's MIME type from its name alone, by the shared MIME database's
// globs2 files (freedesktop shared-mime-info): never by its contents.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "result.hpp"

// The globs in a compact text that a lookup reads in place: one sorted
// line a glob, "KIND KEY\tFOLDER\tLINE\tWEIGHT\tCS\tPATTERN\tTYPE", KIND
// "L" for a literal name (KEY: the name in lower case), "S" for "*TEXT"
// without other wildcards (KEY: TEXT in lower case, reversed, so that the
// ends of a name are looked up in ever narrower ranges) and "O" for any other
// glob (no KEY); FOLDER and LINE, zero-padded, keep the order the globs
// came in. Kept in a cache, it costs a run no parsing: a lookup is a few
// binary searches.
class CompiledGlobs {
public:
    explicit CompiledGlobs(std::string_view text) : mText(text) {}

    // The type of the file named `name`, "" when no glob matches, as GLib's
    // g_content_type_guess takes it from the name alone (its mime.cache
    // lookup): a literal name first; else the longest "*TEXT" suffix of
    // each folder, then other globs; of those, the highest weight, and of
    // equal weights the glob that came first. Patterns match without
    // regard to ASCII case unless flagged "cs". A view into the text.
    std::string_view typeOf(std::string_view name) const;

private:
    // Where the lookups of every name start, found by the first: a lookup
    // of many names on one object saves those searches.
    struct Sections {
        std::size_t others;       // the first "O" line
        std::size_t suffixes;     // the first "S" line
        std::size_t suffixesEnd;  // the line after the last
    };
    const Sections& sections() const;

    std::string_view mText;
    mutable std::optional<Sections> mSections;
};

class MimeGlobs {
public:
    // Adds the globs of one globs2 file ("WEIGHT:TYPE:PATTERN[:FLAGS]"
    // lines), read in the order of the data folders, the user's first: a
    // type's "__NOGLOBS__" in a file drops its globs from the files read
    // after it. Whether there was a file (a missing one is no error), or
    // why it cannot be read.
    Result<bool> addFile(const std::string& path);
    // The same for the text of such a file.
    void addText(std::string_view text);

    // All globs added so far in the form that CompiledGlobs reads. Globs
    // whose pattern or type holds a control character are left out, and a
    // file's repeat of a pattern for the same type (globs2 writes each "cs"
    // glob twice, the second time without its flag).
    std::string compile() const;

    // As CompiledGlobs::typeOf on compile().
    std::string typeOf(std::string_view name) const;

private:
    std::vector<std::string> mLines;         // compiled lines, not yet sorted
    int mFiles = 0;                          // files added so far
    std::unordered_set<std::string> mNoGlobs;  // types whose globs were dropped
    mutable std::string mCompiled;
    mutable bool mFresh = false;
};
