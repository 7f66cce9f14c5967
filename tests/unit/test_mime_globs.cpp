// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include "mime_globs.hpp"
#include "tempdir.hpp"

// Weights, then the longest suffix; a literal name over every glob; ASCII
// case ignored unless a glob says "cs"; odd lines passed over.
TEST(MimeGlobs, TheRulesOfGlobs2)
{
    MimeGlobs globs;
    globs.addText("# a comment\n"
                  "50:application/gzip:*.gz\n"
                  "50:application/x-compressed-tar:*.tar.gz\n"
                  "50:text/x-csrc:*.c:cs\n"
                  "50:text/x-csrc:*.c\n"
                  "50:text/x-c++src:*.C:cs\n"
                  "60:text/x-python:*.py\n"
                  "40:text/x-weak:*.py\n"
                  "50:text/x-makefile:Makefile\n"
                  "10:text/x-any-makefile:*akefile\n"
                  "50:application/x-sharedlib:*.so.[0-9]*\n"
                  "50:text/x-readme:README*\n"
                  "80:text/x-readme-md:README*.md\n"
                  "not a line\n"
                  "50::*.empty\n"
                  "50:text/x-flags:*.fl:cs,something\n");
    const std::pair<const char*, const char*> cases[] = {
        {"a.gz", "application/gzip"},
        {"a.tar.gz", "application/x-compressed-tar"},  // the longer pattern
        {"A.TAR.GZ", "application/x-compressed-tar"},
        {"x.c", "text/x-csrc"},
        {"x.C", "text/x-c++src"},                       // each "cs"
        {"X.c", "text/x-csrc"},
        {"x.py", "text/x-python"},                      // the higher weight
        {"Makefile", "text/x-makefile"},                // a literal name
        {"makefile", "text/x-makefile"},
        {"GNUmakefile", "text/x-any-makefile"},
        {"libz.so.1", "application/x-sharedlib"},
        {"README", "text/x-readme"},
        {"README.md", "text/x-readme-md"},
        {"x.fl", "text/x-flags"},
        {"x.FL", ""},
        {"x.empty", ""},
        {"noext", ""},
        {".gz", "application/gzip"},
        {"", ""},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(globs.typeOf(name), type) << name;
}

// A type's __NOGLOBS__ in a folder read first (the user's) drops the globs
// of later ones, not its own.
TEST(MimeGlobs, NoGlobsDropsTheLaterFilesGlobs)
{
    MimeGlobs globs;
    globs.addText("50:text/x-mine:__NOGLOBS__\n50:text/x-mine:*.mine\n");
    globs.addText("50:text/x-mine:*.old\n50:text/x-other:*.other\n");
    EXPECT_EQ(globs.typeOf("a.mine"), "text/x-mine");
    EXPECT_EQ(globs.typeOf("a.old"), "");
    EXPECT_EQ(globs.typeOf("a.other"), "text/x-other");
}

// Debian's own database, as the programs meet it.
TEST(MimeGlobs, TheSystemDatabase)
{
    MimeGlobs globs;
    const Result<bool> system = globs.addFile("/usr/share/mime/globs2");
    ASSERT_TRUE(system.ok()) << system.reason();
    if (globs.typeOf("report.pdf").empty())
        GTEST_SKIP() << "no shared MIME database here (shared-mime-info)";
    const std::pair<const char*, const char*> cases[] = {
        {"report.pdf", "application/pdf"},       {"photo.JPG", "image/jpeg"},
        {"a.tar.gz", "application/x-compressed-tar"}, {"a.gz", "application/gzip"},
        {"x.c", "text/x-csrc"},                  {"x.C", "text/x-c++src"},
        {"Makefile", "text/x-makefile"},         {"libz.so.1", "application/x-sharedlib"},
        {"notes.txt", "text/plain"},             {"song.mp3", "audio/mpeg"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(globs.typeOf(name), type) << name;

    TempDir tmp;
    const Result<bool> missing = globs.addFile(tmp / "missing/globs2");
    EXPECT_TRUE(missing.ok() && !missing.value()) << "a missing file is none";
    tmp.mkdir("dir");
    const Result<bool> folder = globs.addFile(tmp / "dir");
    EXPECT_FALSE(folder.ok());
    EXPECT_NE(folder.reason().find(tmp / "dir"), std::string::npos) << folder.reason();
}

// The compiled text is read in place: the same answers from a copy of it;
// of equal globs the first one wins (as GLib has it: x.pm a Perl module).
TEST(MimeGlobs, CompiledTextReadInPlace)
{
    const std::vector<std::string> lines = {"50:application/gzip:*.gz", "50:application/x-compressed-tar:*.tar.gz",
                                            "50:text/x-readme:readme*", "50:text/x-makefile:makefile",
                                            "50:text/x-c++src:*.C:cs", "50:text/x-csrc:*.c:cs",
                                            "50:application/x-perl:*.pm", "50:application/x-pagemaker:*.pm"};
    std::string forward, backward;
    for (auto it = lines.begin(); it != lines.end(); ++it)
        forward += *it + "\n";
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        backward += *it + "\n";
    MimeGlobs first, last;
    first.addText(forward);
    last.addText(backward);
    const std::string text = first.compile();
    const CompiledGlobs compiled(text);
    const std::pair<const char*, const char*> cases[] = {
        {"a.tar.gz", "application/x-compressed-tar"}, {"b.gz", "application/gzip"}, {"README.txt", "text/x-readme"},
        {"makefile", "text/x-makefile"}, {"x.C", "text/x-c++src"}, {"x.c", "text/x-csrc"},
        {"gz", ""}, {"a.tar", ""}, {"x.pm", "application/x-perl"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(compiled.typeOf(name), type) << name;
    EXPECT_EQ(last.typeOf("x.pm"), "application/x-pagemaker");
    EXPECT_EQ(last.typeOf("a.tar.gz"), "application/x-compressed-tar");
    EXPECT_EQ(CompiledGlobs("").typeOf("a.gz"), "");
}

// Each folder gives its longest suffix, the user's folder first: the
// user's "*.gz" and the system's "*.tar.gz" are equal, and the user's wins;
// the system's heavier "*.gz" only where "*.tar.gz" does not match.
TEST(MimeGlobs, EachFolderItsLongestSuffix)
{
    MimeGlobs globs;
    globs.addText("50:application/x-mine:*.gz\n");
    globs.addText("50:application/x-compressed-tar:*.tar.gz\n60:application/x-heavy:*.gz\n");
    EXPECT_EQ(globs.typeOf("a.tar.gz"), "application/x-mine");
    EXPECT_EQ(globs.typeOf("a.gz"), "application/x-heavy");
}
