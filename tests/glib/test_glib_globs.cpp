// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The type of a file by its name, judged by GLib's g_content_type_guess:
// a name made from every glob of the database, in several cases.
#include <gtest/gtest.h>

#include <set>

#include "glib_judge.hpp"
#include "mime_globs.hpp"
#include "process.hpp"
#include "tempdir.hpp"

namespace {

// A name that `pattern` matches (or nearly, for odd classes).
std::string name_for(const std::string& pattern)
{
    std::string name;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '*') {
            name += i == 0 ? "x" : "y";
        } else if (c == '?') {
            name += 'q';
        } else if (c == '\\' && i + 1 < pattern.size()) {
            name += pattern[++i];
        } else if (c == '[') {
            const std::size_t close = pattern.find(']', i + 2);
            std::size_t first = i + 1;
            if (first < pattern.size() && (pattern[first] == '!' || pattern[first] == '^'))
                ++first;
            if (close == std::string::npos || first >= close) {
                name += c;
                continue;
            }
            name += pattern[first];
            i = close;
        } else {
            name += c;
        }
    }
    return name;
}

std::string upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Names from each glob of globs2 files: as it is, in upper case, with
// only its last letter upper, and after names that other globs match.
std::vector<std::string> names_from(const std::vector<std::string>& files)
{
    std::set<std::string> names;
    for (const std::string& file : files) {
        const std::string text = read_file(file);
        std::size_t at = 0;
        for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = text.substr(at, end - at);
            const std::size_t first = line.find(':'), second = line.find(':', first + 1);
            if (line.empty() || line[0] == '#' || second == std::string::npos)
                continue;
            const std::string pattern = line.substr(second + 1, line.find(':', second + 1) - second - 1);
            const std::string name = name_for(pattern);
            std::string last = name;
            for (std::size_t i = last.size(); i-- > 0;) {
                if (last[i] >= 'a' && last[i] <= 'z') {
                    last[i] = static_cast<char>(last[i] - 'a' + 'A');
                    break;
                }
            }
            for (const std::string& variant : {name, upper(name), last}) {
                if (variant.empty() || variant.find('/') != std::string::npos)
                    continue;
                names.insert(variant);
                names.insert("readme." + variant);
                names.insert("Makefile." + variant);
            }
        }
    }
    return {names.begin(), names.end()};
}

// Every name whose type MimeGlobs (reading `files` in order) and GLib (with
// the data folders of `env`) do not agree on, "NAME: ours, GLib's".
std::vector<std::string> disagreements(const std::vector<std::string>& files,
                                       const std::map<std::string, std::optional<std::string>>& env)
{
    MimeGlobs globs;
    for (const std::string& file : files) {
        const Result<bool> read = globs.addFile(file);
        EXPECT_TRUE(read.ok()) << read.reason();
    }
    const std::vector<std::string> names = names_from(files);
    const std::vector<std::string> glib = glib_answers("guess", names, env);
    EXPECT_EQ(glib.size(), names.size()) << "glib_probe did not answer";
    std::vector<std::string> differ;
    for (std::size_t i = 0; i < glib.size(); ++i) {
        const std::string ours = globs.typeOf(names[i]);
        if (ours != glib[i])
            differ.push_back(names[i] + ": " + ours + ", GLib " + glib[i]);
    }
    EXPECT_GT(names.size(), 1000u);
    return differ;
}

std::string listed(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < 30; ++i)
        text += "  " + lines[i] + "\n";
    return text;
}

const char* const kSystemGlobs = "/usr/share/mime/globs2";

bool have_database()
{
    return !read_file(kSystemGlobs).empty() && !read_file("/usr/share/mime/mime.cache").empty();
}

} // namespace

// Debian's own database, each of its globs made a name (x.pm, x.m3u and
// the other equal globs among them).
TEST(GlibGlobs, EveryGlobOfTheDatabaseAsGlibGuesses)
{
    if (!have_database())
        GTEST_SKIP() << "no shared MIME database here (shared-mime-info)";
    TempDir home;
    home.mkdir("data");
    const auto differ = disagreements({kSystemGlobs}, {{"HOME", home.path()},
                                                        {"XDG_DATA_HOME", home / "data"},
                                                        {"XDG_DATA_DIRS", "/usr/share"}});
    EXPECT_TRUE(differ.empty()) << differ.size() << " names differ:\n" << listed(differ);
}

// The user's own database before the system's, made by update-mime-database
// as a user's is: the longest suffix of each folder, then weight, then the
// folder read first; a user's literal, "cs" and fnmatch globs.
TEST(GlibGlobs, TheUsersDatabaseBeforeTheSystems)
{
    if (!have_database() || run({"sh", "-c", "command -v update-mime-database"}).status != 0)
        GTEST_SKIP() << "no shared MIME database or update-mime-database here (shared-mime-info)";
    TempDir home;
    home.mkdir("data");
    home.mkdir("data/mime");
    home.mkdir("data/mime/packages");
    home.write("data/mime/packages/mine.xml", R"(<?xml version="1.0"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-mine-gz"><glob pattern="*.gz"/></mime-type>
  <mime-type type="application/x-mine-perl"><glob pattern="*.pm"/><glob pattern="*.PL" case-sensitive="true"/></mime-type>
  <mime-type type="text/x-mine-heavy"><glob pattern="*.txt" weight="60"/></mime-type>
  <mime-type type="text/x-mine-light"><glob pattern="*.md" weight="40"/><glob pattern="notes*" weight="70"/></mime-type>
  <mime-type type="text/x-mine-name"><glob pattern="Makefile" case-sensitive="true"/><glob pattern="todo"/></mime-type>
  <mime-type type="text/x-mine-first"><glob pattern="*.qq"/></mime-type>
  <mime-type type="text/x-mine-second"><glob pattern="*.qq"/><glob pattern="*.q[0-9]"/></mime-type>
</mime-info>
)");
    const RunResult made = run({"update-mime-database", home / "data/mime"});
    ASSERT_EQ(made.status, 0) << made.err;
    const auto differ = disagreements({home / "data/mime/globs2", kSystemGlobs},
                                      {{"HOME", home.path()},
                                       {"XDG_DATA_HOME", home / "data"},
                                       {"XDG_DATA_DIRS", "/usr/share"}});
    EXPECT_TRUE(differ.empty()) << differ.size() << " names differ:\n" << listed(differ);
}
