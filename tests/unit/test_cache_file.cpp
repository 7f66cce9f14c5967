// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "cache_file.hpp"
#include "mime_globs.hpp"
#include "tempdir.hpp"
#include "type_icons.hpp"

namespace {

std::string compiled(const std::string& globs2)
{
    MimeGlobs globs;
    globs.addText(globs2);
    return globs.compile();
}

std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_whole(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// An index kept for "key", made from two files and a folder that is not
// there yet, holding values with tabs, newlines and "%" in them.
struct Kept {
    TempDir tmp;
    std::string path = tmp / "icons.index";
    std::string globs = compiled("50:application/gzip:*.gz\n");

    Kept()
    {
        tmp.write("globs2", "50:application/gzip:*.gz\n");
        tmp.mkdir("theme");
        CacheFile index;
        index.make("key\twith a tab", {tmp / "globs2", tmp / "theme", tmp / "later"}, globs);
        index.setValue("type:application/gzip", tmp / "theme/a b\"#\\%.png");
        index.setValue("odd\nname", "");
        std::string error;
        EXPECT_TRUE(index.save(path, error)) << error;
    }
};

} // namespace

TEST(CacheFile, KeptAndReadBack)
{
    Kept kept;
    CacheFile index;
    ASSERT_TRUE(index.load(kept.path, "key\twith a tab"));
    EXPECT_FALSE(index.changed());
    ASSERT_NE(index.value("type:application/gzip"), nullptr);
    EXPECT_EQ(*index.value("type:application/gzip"), kept.tmp / "theme/a b\"#\\%.png");
    ASSERT_NE(index.value("odd\nname"), nullptr);
    EXPECT_EQ(*index.value("odd\nname"), "");
    EXPECT_EQ(index.value("type:text/plain"), nullptr);
    EXPECT_EQ(CompiledGlobs(index.body()).typeOf("x.tar.gz"), "application/gzip");
    // Nothing but the temporary file's rename is left beside it.
    EXPECT_EQ(listing_order(kept.tmp.path()).size(), 3u);
}

// Whatever it was made from changes, or it is not whole: it is not used.
TEST(CacheFile, RefusedWhenOutdatedOrDamaged)
{
    const std::pair<const char*, void (*)(Kept&)> cases[] = {
        {"a source rewritten", [](Kept& k) { write_whole(k.tmp / "globs2", "60:text/x-other:*.gz\n"); }},
        {"a source removed", [](Kept& k) { ::unlink((k.tmp / "globs2").c_str()); }},
        {"a missing source made", [](Kept& k) { k.tmp.write("later"); }},
        {"a file added to a folder", [](Kept& k) { k.tmp.write("theme/new.png"); }},
        {"a byte changed", [](Kept& k) {
             std::string text = read_whole(k.path);
             text[text.size() - 10] ^= 0x20;
             write_whole(k.path, text);
         }},
        {"cut short", [](Kept& k) {
             std::string text = read_whole(k.path);
             write_whole(k.path, text.substr(0, text.size() - 5));
         }},
        {"empty", [](Kept& k) { write_whole(k.path, ""); }},
        {"a folder", [](Kept& k) {
             ::unlink(k.path.c_str());
             ::mkdir(k.path.c_str(), 0700);
         }},
        {"a pipe", [](Kept& k) {
             ::unlink(k.path.c_str());
             ::mkfifo(k.path.c_str(), 0600);
         }},
        {"a link to itself", [](Kept& k) {
             ::unlink(k.path.c_str());
             EXPECT_EQ(::symlink(k.path.c_str(), k.path.c_str()), 0);
         }},
    };
    for (const auto& [what, change] : cases) {
        Kept kept;
        change(kept);
        CacheFile index;
        EXPECT_FALSE(index.load(kept.path, "key\twith a tab")) << what;
    }
    Kept kept;
    CacheFile index;
    EXPECT_FALSE(index.load(kept.path, "another key"));
}

// A folder the run added to is stamped again, so that the next run keeps
// the index.
TEST(CacheFile, RestampedFolderKeepsIt)
{
    Kept kept;
    CacheFile index;
    ASSERT_TRUE(index.load(kept.path, "key\twith a tab"));
    kept.tmp.write("theme/made.png");
    index.restamp(kept.tmp / "theme");
    EXPECT_TRUE(index.changed());
    std::string error;
    ASSERT_TRUE(index.save(kept.path, error)) << error;
    CacheFile again;
    EXPECT_TRUE(again.load(kept.path, "key\twith a tab"));
}

TEST(CacheFile, SaveFailsWithoutHarm)
{
    TempDir tmp;
    CacheFile index;
    index.make("k", {}, "");
    std::string error;
    EXPECT_FALSE(index.save(tmp / "missing/icons.index", error));
    EXPECT_NE(error.find(tmp / "missing/icons.index"), std::string::npos) << error;
}

// PekWM expands "$" in an Icon value, again and again; the other hard
// characters reach it as they are.
TEST(TypeIcons, PathsPekwmLoadsAsTheyAre)
{
    const std::pair<std::string, bool> cases[] = {
        {"/usr/share/icons/Adwaita/16x16/places/folder.png", true},
        {"/home/a b/\"q\"/back\\slash/#x/i.png", true},
        {"/home/x$_HOME/i.png", false},
        {"/home/$/i.png", false},
        {"/home/new\nline/i.png", false},
        {"/home/tab\t/i.png", false},
        {"relative/i.png", false},
        {"", false},
    };
    for (const auto& [path, ok] : cases)
        EXPECT_EQ(pekwm_icon_path_ok(path), ok) << path;
}
