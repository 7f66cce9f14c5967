// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <dirent.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "app_lookup.hpp"
#include "run_context.hpp"
#include "tempdir.hpp"

namespace {

using Words = std::vector<std::string>;

// A home of the test's own: every XDG variable the lookup reads points
// into it, and is put back afterwards.
class AppHome {
public:
    // Builds the tree and the environment before a test adds its own files; share2 gets no mime
    // folder, so the MIME files of share1 serve the whole fixture.
    AppHome()
    {
        // Parents come before their children in this list, since TempDir::mkdir needs the parent
        // to exist: "data" first, then "data/applications".
        for (const char* name : {"bin", "home", "config", "xdg1", "xdg2", "data", "data/applications", "share1",
                                 "share1/applications", "share1/mime", "share2", "share2/applications", "cache"})
            tmp.mkdir(name);
        set("XDG_CONFIG_HOME", tmp / "config");
        set("XDG_CONFIG_DIRS", tmp / "xdg1:" + tmp / "xdg2");
        set("XDG_DATA_HOME", tmp / "data");
        set("XDG_DATA_DIRS", tmp / "share1:" + tmp / "share2");
        set("XDG_CACHE_HOME", tmp / "cache");
        set("XDG_CURRENT_DESKTOP", std::nullopt);
        set("LC_ALL", std::nullopt);
        set("LC_MESSAGES", std::nullopt);
        set("LANG", std::nullopt);
        // The fixture's bin goes first, so its programs win, and the caller's PATH stays behind
        // it, so that an entry with Exec=sh still finds its program. An unset PATH leaves bin
        // alone with no ":" after it, as an empty element would mean the working directory.
        const char* path = std::getenv("PATH");
        set("PATH", tmp / "bin" + (path != nullptr ? ":" + std::string(path) : ""));
        run.home = tmp / "home";
        // Each line is weight, type, pattern. Lines in subclasses give the type and then its
        // parent, and lines in aliases give the alias and then the real type.
        tmp.write("share1/mime/globs2", "50:text/plain:*.txt\n50:text/x-csrc:*.c\n50:image/png:*.png\n");
        tmp.write("share1/mime/subclasses", "text/x-csrc text/plain\n");
        tmp.write("share1/mime/aliases", "text/x-c text/x-csrc\n");
    }
    // Runs before the members are destroyed, so the environment stops pointing into the tree
    // before TempDir removes it.
    ~AppHome()
    {
        for (const auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    // Changes a variable for the rest of the test; nullopt unsets it, which differs from setting
    // it to "".
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        // Just the first call for a name saves the old value. A test that sets XDG_CURRENT_DESKTOP
        // to "KDE" after the constructor unset it must not make the constructor's state the one
        // put back.
        if (saved.count(name) == 0) {
            const char* old = std::getenv(name.c_str());
            saved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    // A program in the fixture's PATH.
    std::string program(const std::string& relative)
    {
        // chmod gives the execute bits whatever the umask is; without them the file would not
        // count as a program.
        const std::string path = tmp.write(relative, "#!/bin/sh\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // A desktop file at `relative` (below the tree) opening `types`, and
    // its program.
    std::string app(const std::string& relative, const std::string& name, const std::string& types,
                    const std::string& more = "")
    {
        // The program has to exist, or the lookup would skip the entry. `name` becomes the file
        // name, Name and the bare Exec word, so it must need no quoting; `more` is whole lines,
        // each with its newline.
        program("bin/" + name);
        return tmp.write(relative, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name +
                                       " %f\nMimeType=" + types + "\n" + more);
    }

    // The IDs allFor gives, and defaultFor's first ("" for none).
    Words all(const std::string& type, std::vector<std::string>* notes = nullptr)
    {
        // A new lookup for each call acts as a newly started program: it sees the files and
        // variables as they are now, and whatever index an earlier call left in the cache folder.
        AppLookup lookup(run, true);
        Words ids;
        const DesktopApp* first = lookup.defaultFor(type);
        // The default has a place of its own even when there is none, so [0] can be read without a
        // check. The default normally shows twice, here and in allFor's list; a type that nothing
        // opens gives just {""}.
        ids.push_back(first != nullptr ? first->id : "");
        for (const DesktopApp* app : lookup.allFor(type))
            ids.push_back(app->id);
        if (notes != nullptr)
            *notes = lookup.notes();
        // Notes and IDs are copied out before this, as the lookup ends with the call.
        lookup.finish();
        return ids;
    }

    TempDir tmp;
    RunContext run;

private:
    // The value each variable had before the fixture first changed it; nullopt for one that was
    // not set.
    std::map<std::string, std::optional<std::string>> saved;
};

// One tree gains list after list, each outranking the one before, so every step shows a single
// rule of precedence and relies on the files of the earlier steps.
TEST(AppLookup, DefaultsAddedRemovedAndTheCacheInEveryPlace)
{
    AppHome home;
    auto& t = home.tmp;
    home.app("share1/applications/viewer.desktop", "viewer", "text/plain;");
    home.app("share1/applications/editor.desktop", "editor", "text/plain;");
    home.app("share2/applications/other.desktop", "other", "text/plain;");
    // It names no type, so it can appear only once a list adds it to text/plain.
    home.app("data/applications/mine.desktop", "mine", "");
    t.write("share1/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=viewer.desktop;editor.desktop;\n");
    // No mimeinfo.cache in share2: its desktop files' MimeType counts.
    EXPECT_EQ(home.all("text/plain"), (Words{"viewer.desktop", "viewer.desktop", "editor.desktop", "other.desktop"}));

    // missing.desktop has no file, so the next ID in the same value is taken.
    t.write("xdg2/mimeapps.list", "[Default Applications]\ntext/plain=missing.desktop;other.desktop\n");
    EXPECT_EQ(home.all("text/plain")[0], "other.desktop");
    // xdg1 stands before xdg2 in XDG_CONFIG_DIRS, so its default wins.
    t.write("xdg1/mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop\n");
    EXPECT_EQ(home.all("text/plain")[0], "editor.desktop");
    // With editor.desktop removed, the default of xdg1 falls away and that of xdg2, other.desktop,
    // is used again. mine.desktop comes in although its own MimeType is empty.
    t.write("config/mimeapps.list", "[Added Associations]\ntext/plain=mine.desktop;\n"
                                    "[Removed Associations]\ntext/plain=viewer.desktop;editor.desktop\n");
    // A default whose association is removed is passed over; the added one
    // comes first among the others.
    EXPECT_EQ(home.all("text/plain"), (Words{"other.desktop", "other.desktop", "mine.desktop"}));
    // The names are tried in order and in lower case: foo-mimeapps.list is not there yet, so
    // xfce-mimeapps.list decides, ahead of the plain mimeapps.list. Once the file for Foo exists
    // it wins over the one for XFCE.
    home.set("XDG_CURRENT_DESKTOP", "Foo:XFCE");
    t.write("config/xfce-mimeapps.list", "[Default Applications]\ntext/plain=mine.desktop\n");
    EXPECT_EQ(home.all("text/plain")[0], "mine.desktop");
    t.write("config/foo-mimeapps.list", "[Default Applications]\ntext/plain=other.desktop\n");
    EXPECT_EQ(home.all("text/plain")[0], "other.desktop");
}

TEST(AppLookup, ParentsAliasesAndSubfolderIds)
{
    AppHome home;
    auto& t = home.tmp;
    // An ID joins the folders below "applications" with "-": kde/kate.desktop becomes
    // kde-kate.desktop.
    t.mkdir("share1/applications/kde");
    home.app("share1/applications/kde/kate.desktop", "kate", "text/plain;");
    home.app("share1/applications/gimp.desktop", "gimp", "image/png;");
    home.app("share1/applications/cc.desktop", "cc", "text/x-c;");  // an alias, as its type
    // The type's own application first, its parent's after.
    EXPECT_EQ(home.all("text/x-csrc"), (Words{"cc.desktop", "cc.desktop", "kde-kate.desktop"}));
    // Asking by the alias gives the same answer as asking by the real type.
    EXPECT_EQ(home.all("text/x-c"), (Words{"cc.desktop", "cc.desktop", "kde-kate.desktop"}));
    // The removal names the real type while cc.desktop declares the alias, and still takes effect;
    // the default then falls to the application of the parent type.
    t.write("config/mimeapps.list", "[Removed Associations]\ntext/x-csrc=cc.desktop\n");
    EXPECT_EQ(home.all("text/x-csrc"), (Words{"kde-kate.desktop", "kde-kate.desktop"}));
    EXPECT_EQ(home.all("application/x-none"), (Words{""}));
    AppLookup lookup(home.run, false);
    // The pattern is *.png, so this match ignores case; a name that fits no pattern has the type
    // "".
    EXPECT_EQ(lookup.typeOf("a.PNG"), "image/png");
    EXPECT_EQ(lookup.typeOf("noext"), "");
    const DesktopApp* kate = lookup.defaultFor("text/plain");
    ASSERT_NE(kate, nullptr);
    // `file` keeps the real path with its subfolder, which the ID alone would not tell apart from
    // a "-" in a name.
    EXPECT_EQ(kate->file, t / "share1/applications/kde/kate.desktop");
    // The lookup splits Exec into words but leaves %f for the caller to fill in.
    EXPECT_EQ(kate->exec, (Words{"kate", "%f"}));
}

TEST(AppLookup, FirstFolderHoldingAnIdWinsAndSkippedEntries)
{
    AppHome home;
    auto& t = home.tmp;
    // The losing copy is written first, so the result must come from the order of XDG_DATA_DIRS,
    // share1 before share2, and not from the order of creation.
    home.app("share2/applications/a.desktop", "system-a", "text/plain;");
    home.app("share1/applications/a.desktop", "user-a", "text/plain;");
    // Hidden=true also hides the copy of the same ID in share2, so neither "h" nor "h2" is
    // offered.
    home.app("share1/applications/hidden.desktop", "h", "text/plain;", "Hidden=true\n");
    home.app("share2/applications/hidden.desktop", "h2", "text/plain;");
    // NoDisplay keeps an entry out of menus, not out of the applications for a type, so this one
    // stays in the result.
    home.app("share1/applications/nodisplay.desktop", "nd", "text/plain;", "NoDisplay=true\n");
    home.app("share1/applications/kde-only.desktop", "k", "text/plain;", "OnlyShowIn=KDE;\n");
    // The program "te" exists; the missing TryExec alone rules the entry out.
    home.app("share1/applications/tryexec.desktop", "te", "text/plain;", "TryExec=/nonexistent/prog\n");
    // As GLib: an entry whose program is not there opens nothing.
    t.write("share1/applications/noprogram.desktop",
            "[Desktop Entry]\nType=Application\nName=N\nExec=no-such-program %f\nMimeType=text/plain;\n");
    // The quote in Exec is never closed, so the entry cannot be split into words and is skipped
    // with a note.
    t.write("share1/applications/broken.desktop", "[Desktop Entry]\nType=Application\nName=B\nExec=\"b\n"
                                                  "MimeType=text/plain;\n");
    Words notes;
    const Words ids = home.all("text/plain", &notes);
    EXPECT_EQ(ids, (Words{"a.desktop", "a.desktop", "nodisplay.desktop"}));
    AppLookup lookup(home.run, false);
    EXPECT_EQ(lookup.defaultFor("text/plain")->name, "user-a");
    bool told = false;
    for (const std::string& note : notes)
        told = told || note.find("broken.desktop: skipped") != std::string::npos;
    EXPECT_TRUE(told);
    told = false;
    for (const std::string& note : notes)
        told = told || note.find("noprogram.desktop: skipped: its program no-such-program is not there") != std::string::npos;
    EXPECT_TRUE(told);
    home.set("XDG_CURRENT_DESKTOP", "KDE");
    // kde-only.desktop now comes in, and before nodisplay.desktop although it was written after
    // it.
    EXPECT_EQ(home.all("text/plain"), (Words{"a.desktop", "a.desktop", "kde-only.desktop", "nodisplay.desktop"}));
}

} // namespace

namespace {

// Matches a part of a note, so the tests do not depend on the paths or other text around it.
bool any_note(const Words& notes, const std::string& part)
{
    for (const std::string& note : notes) {
        if (note.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// Sets the file's modification time apart from any earlier one, on file
// systems with coarse times too.
void touch_later(const std::string& path, long seconds)
{
    // The access time is left alone. The modification time is a fixed one in 2001 plus `seconds`,
    // so a change shows as a different time, not a newer one; calls for the same path need
    // different `seconds`, as 7 and 8 for bin.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000L + seconds, 0}};
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The paths of the files named "apps-..." in `folder`; a folder that cannot be opened gives an
// empty list, so a count check fails plainly.
std::vector<std::string> index_files(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, 5, "apps-") == 0)
                files.push_back(folder + "/" + name);
        }
        ::closedir(dir);
    }
    return files;
}

} // namespace

// Each case starts from a warm index, makes one change, and expects both the right answer and a
// newly made index, even where the answer stays the same.
TEST(AppIndex, AWarmRunReadsTheIndexAndEachChangeMakesItAgain)
{
    struct Case {
        const char* change;
        std::function<void(AppHome&)> apply;
        Words after;  // default, then all
    } cases[] = {
        {"a desktop file added",
         [](AppHome& h) {
             h.app("data/applications/new.desktop", "new", "text/plain;");
             touch_later(h.tmp / "data/applications", 1);
         },
         {"new.desktop", "new.desktop", "viewer.desktop"}},  // the user's folder first
        {"a desktop file added in a new subfolder",
         [](AppHome& h) {
             // No time is set here: the new subfolder has to be noticed without that help.
             h.tmp.mkdir("data/applications/sub");
             h.app("data/applications/sub/new.desktop", "new", "text/plain;");
         },
         {"sub-new.desktop", "sub-new.desktop", "viewer.desktop"}},
        {"a desktop file replaced, as a package replaces it",
         [](AppHome& h) {
             // Written beside the old file under a name that does not end in .desktop, then
             // renamed over it, so the ID stays and the content changes.
             h.app("share1/applications/viewer.desktop.new", "viewer2", "text/plain;");
             ::rename((h.tmp / "share1/applications/viewer.desktop.new").c_str(),
                      (h.tmp / "share1/applications/viewer.desktop").c_str());
             touch_later(h.tmp / "share1/applications", 2);
         },
         {"viewer.desktop", "viewer.desktop"}},
        {"a desktop file edited in place where no mimeinfo.cache is",
         [](AppHome& h) {
             ::unlink((h.tmp / "share1/applications/mimeinfo.cache").c_str());
             // Makes an index for the state without mimeinfo.cache, so that the edit below, and
             // not the removal of the cache, is what the checked run must notice.
             h.all("text/plain");
             h.app("share1/applications/viewer.desktop", "viewer2", "text/plain;");
             // Rewriting a file leaves its folder's time as it was, so it is the file's own time
             // that is set apart.
             touch_later(h.tmp / "share1/applications/viewer.desktop", 6);
         },
         {"viewer.desktop", "viewer.desktop"}},
        {"a desktop file removed",
         [](AppHome& h) { ::unlink((h.tmp / "share1/applications/viewer.desktop").c_str()); },
         {""}},
        {"a list edited",
         [](AppHome& h) {
             h.tmp.write("config/mimeapps.list", "[Removed Associations]\ntext/plain=viewer.desktop\n");
             touch_later(h.tmp / "config/mimeapps.list", 3);
         },
         {""}},
        {"a desktop's own list with XDG_CURRENT_DESKTOP changed",
         [](AppHome& h) { h.set("XDG_CURRENT_DESKTOP", "LXDE"); },
         {"viewer.desktop", "viewer.desktop"}},
        {"a MIME file edited",
         [](AppHome& h) {
             // The new alias does not touch text/plain: the answer stays, yet the index must be
             // made again.
             h.tmp.write("share1/mime/aliases", "text/x-other text/plain\n");
             touch_later(h.tmp / "share1/mime/aliases", 4);
         },
         {"viewer.desktop", "viewer.desktop"}},
        {"mimeinfo.cache edited",
         [](AppHome& h) {
             // viewer.desktop still declares text/plain, but where a mimeinfo.cache exists it is
             // believed instead, so nothing is left for the type.
             h.tmp.write("share1/applications/mimeinfo.cache", "[MIME Cache]\nimage/png=viewer.desktop;\n");
             touch_later(h.tmp / "share1/applications/mimeinfo.cache", 5);
         },
         {""}},
        {"the index corrupted",
         [](AppHome& h) {
             for (const std::string& file : index_files(h.tmp / "cache/quillfold")) {
                 // "r+" keeps the content, and one byte near the end is overwritten, so the file's
                 // length stays the same and the damage lies in its content alone.
                 FILE* out = std::fopen(file.c_str(), "r+");
                 ASSERT_NE(out, nullptr);
                 std::fseek(out, -3, SEEK_END);
                 std::fputc('#', out);
                 std::fclose(out);
             }
         },
         {"viewer.desktop", "viewer.desktop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A fresh home for each case, so no file, index or variable carries over to the next.
        AppHome home;
        home.app("share1/applications/viewer.desktop", "viewer", "text/plain;");
        home.tmp.write("share1/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=viewer.desktop;\n");
        // Its removal is not read (a desktop's own list gives defaults alone).
        home.tmp.write("xdg1/lxde-mimeapps.list", "[Default Applications]\ntext/plain=viewer.desktop\n"
                                                  "[Removed Associations]\ntext/plain=viewer.desktop\n");
        Words notes;
        EXPECT_EQ(home.all("text/plain", &notes), (Words{"viewer.desktop", "viewer.desktop"}));
        EXPECT_TRUE(any_note(notes, "index made")) << notes.size();
        EXPECT_EQ(home.all("text/plain", &notes), (Words{"viewer.desktop", "viewer.desktop"}));
        EXPECT_TRUE(any_note(notes, "index read"));
        EXPECT_FALSE(any_note(notes, "index made"));
        // The second run used the first one's file and added none beside it.
        EXPECT_EQ(index_files(home.tmp / "cache/quillfold").size(), 1u);
        c.apply(home);
        EXPECT_EQ(home.all("text/plain", &notes), c.after);
        EXPECT_TRUE(any_note(notes, "index made"));
        // Picks the two cases where viewer.desktop is replaced or edited: added files give three
        // words and a removed one gives one. The ID is the same before and after, so just the name
        // "viewer2" shows that the new content was read.
        if (std::string(c.change).find("a desktop file") == 0 && c.after.size() == 2) {
            AppLookup lookup(home.run, false);
            EXPECT_EQ(lookup.defaultFor("text/plain")->name, "viewer2");
        }
        // And the index made then is read by the run after.
        home.all("text/plain", &notes);
        EXPECT_TRUE(any_note(notes, "index read"));
    }
}

// Values with blanks, tabs, newlines and backslashes must come out the same from the run that
// makes the index and from the one that reads it.
TEST(AppIndex, KeepsHostileValuesWhole)
{
    AppHome home;
    home.tmp.mkdir("op t");
    const std::string program = home.program("op t/a\\b");
    // Backslashes pass three layers: eight in this source are four in the file, two after the
    // desktop file's own escapes, and one after the quoting of Exec, which gives the program a\b.
    // Name and Icon have no Exec quoting, so four here end as one.
    home.tmp.write("share1/applications/odd.desktop",
                   "[Desktop Entry]\nType=Application\nName=Tab\\there\\nnew \\\\ line\nIcon=/a b/i\\\\con\n"
                   "Exec=\"" + home.tmp / "op t/a\\\\\\\\b" + "\" \"x\ty\" --name=%c %U\nMimeType=text/plain;\nTerminal=true\n");
    std::optional<DesktopApp> first;
    // The first round makes the index and the second reads it; the same checks in both show that
    // nothing is lost on the way.
    for (int run = 0; run < 2; ++run) {
        AppLookup lookup(home.run, false);
        const DesktopApp* app = lookup.defaultFor("text/plain");
        ASSERT_NE(app, nullptr);
        // A copy, because the pointer comes from a lookup that ends with this round.
        if (!first)
            first = *app;
        EXPECT_EQ(app->name, "Tab\there\nnew \\ line");
        EXPECT_EQ(app->icon, "/a b/i\\con");
        EXPECT_EQ(app->exec, (Words{program, "x\ty", "--name=%c", "%U"}));
        EXPECT_TRUE(app->terminal);
        EXPECT_EQ(app->file, first->file);
        lookup.finish();
    }
}

TEST(AppIndex, AProgramInstalledLaterIsSeen)
{
    AppHome home;
    home.tmp.write("share1/applications/later.desktop",
                   "[Desktop Entry]\nType=Application\nName=Later\nExec=later-program %f\nMimeType=text/plain;\n");
    // Its Exec program, sh, comes from the caller's PATH, so the missing TryExec program is all
    // that holds it back.
    home.tmp.write("share1/applications/tried.desktop", "[Desktop Entry]\nType=Application\nName=Tried\n"
                                                        "TryExec=tried-program\nExec=sh %f\nMimeType=text/plain;\n");
    EXPECT_EQ(home.all("text/plain"), (Words{""}));
    home.program("bin/later-program");
    // No desktop file changes here, so the index has to follow the folders of PATH as well.
    touch_later(home.tmp / "bin", 7);
    EXPECT_EQ(home.all("text/plain"), (Words{"later.desktop", "later.desktop"}));
    home.program("bin/tried-program");
    touch_later(home.tmp / "bin", 8);
    EXPECT_EQ(home.all("text/plain"), (Words{"later.desktop", "later.desktop", "tried.desktop"}));
    // TryExec's program removed: the entry goes.
    ::unlink((home.tmp / "bin/tried-program").c_str());
    // Needs no touch_later: the folder's time was set to 2001 above, and the removal brings it to
    // the present.
    EXPECT_EQ(home.all("text/plain"), (Words{"later.desktop", "later.desktop"}));
}
