// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <cstdlib>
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
    AppHome()
    {
        for (const char* name : {"home", "config", "xdg1", "xdg2", "data", "data/applications", "share1",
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
        run.home = tmp / "home";
        tmp.write("share1/mime/globs2", "50:text/plain:*.txt\n50:text/x-csrc:*.c\n50:image/png:*.png\n");
        tmp.write("share1/mime/subclasses", "text/x-csrc text/plain\n");
        tmp.write("share1/mime/aliases", "text/x-c text/x-csrc\n");
    }
    ~AppHome()
    {
        for (const auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (saved.count(name) == 0) {
            const char* old = std::getenv(name.c_str());
            saved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    // A desktop file at `relative` (below the tree) opening `types`.
    std::string app(const std::string& relative, const std::string& name, const std::string& types,
                    const std::string& more = "")
    {
        return tmp.write(relative, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name +
                                       " %f\nMimeType=" + types + "\n" + more);
    }

    // The IDs allFor gives, and defaultFor's first ("" for none).
    Words all(const std::string& type, std::vector<std::string>* notes = nullptr)
    {
        AppLookup lookup(run, true);
        Words ids;
        const DesktopApp* first = lookup.defaultFor(type);
        ids.push_back(first != nullptr ? first->id : "");
        for (const DesktopApp* app : lookup.allFor(type))
            ids.push_back(app->id);
        if (notes != nullptr)
            *notes = lookup.notes();
        lookup.finish();
        return ids;
    }

    TempDir tmp;
    RunContext run;

private:
    std::map<std::string, std::optional<std::string>> saved;
};

TEST(AppLookup, DefaultsAddedRemovedAndTheCacheInEveryPlace)
{
    AppHome home;
    auto& t = home.tmp;
    home.app("share1/applications/viewer.desktop", "viewer", "text/plain;");
    home.app("share1/applications/editor.desktop", "editor", "text/plain;");
    home.app("share2/applications/other.desktop", "other", "text/plain;");
    home.app("data/applications/mine.desktop", "mine", "");
    t.write("share1/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=viewer.desktop;editor.desktop;\n");
    // No mimeinfo.cache in share2: its desktop files' MimeType counts.
    EXPECT_EQ(home.all("text/plain"), (Words{"viewer.desktop", "viewer.desktop", "editor.desktop", "other.desktop"}));

    t.write("xdg2/mimeapps.list", "[Default Applications]\ntext/plain=missing.desktop;other.desktop\n");
    EXPECT_EQ(home.all("text/plain")[0], "other.desktop");
    t.write("xdg1/mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop\n");
    EXPECT_EQ(home.all("text/plain")[0], "editor.desktop");
    t.write("config/mimeapps.list", "[Added Associations]\ntext/plain=mine.desktop;\n"
                                    "[Removed Associations]\ntext/plain=viewer.desktop;editor.desktop\n");
    // A default whose association is removed is passed over; the added one
    // comes first among the others.
    EXPECT_EQ(home.all("text/plain"), (Words{"other.desktop", "other.desktop", "mine.desktop"}));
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
    t.mkdir("share1/applications/kde");
    home.app("share1/applications/kde/kate.desktop", "kate", "text/plain;");
    home.app("share1/applications/gimp.desktop", "gimp", "image/png;");
    home.app("share1/applications/cc.desktop", "cc", "text/x-c;");  // an alias, as its type
    // The type's own application first, its parent's after.
    EXPECT_EQ(home.all("text/x-csrc"), (Words{"cc.desktop", "cc.desktop", "kde-kate.desktop"}));
    EXPECT_EQ(home.all("text/x-c"), (Words{"cc.desktop", "cc.desktop", "kde-kate.desktop"}));
    t.write("config/mimeapps.list", "[Removed Associations]\ntext/x-csrc=cc.desktop\n");
    EXPECT_EQ(home.all("text/x-csrc"), (Words{"kde-kate.desktop", "kde-kate.desktop"}));
    EXPECT_EQ(home.all("application/x-none"), (Words{""}));
    AppLookup lookup(home.run, false);
    EXPECT_EQ(lookup.typeOf("a.PNG"), "image/png");
    EXPECT_EQ(lookup.typeOf("noext"), "");
    const DesktopApp* kate = lookup.defaultFor("text/plain");
    ASSERT_NE(kate, nullptr);
    EXPECT_EQ(kate->file, t / "share1/applications/kde/kate.desktop");
    EXPECT_EQ(kate->exec, (Words{"kate", "%f"}));
}

TEST(AppLookup, FirstFolderHoldingAnIdWinsAndSkippedEntries)
{
    AppHome home;
    auto& t = home.tmp;
    home.app("share2/applications/a.desktop", "system-a", "text/plain;");
    home.app("share1/applications/a.desktop", "user-a", "text/plain;");
    home.app("share1/applications/hidden.desktop", "h", "text/plain;", "Hidden=true\n");
    home.app("share2/applications/hidden.desktop", "h2", "text/plain;");
    home.app("share1/applications/nodisplay.desktop", "nd", "text/plain;", "NoDisplay=true\n");
    home.app("share1/applications/kde-only.desktop", "k", "text/plain;", "OnlyShowIn=KDE;\n");
    home.app("share1/applications/tryexec.desktop", "te", "text/plain;", "TryExec=/nonexistent/prog\n");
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
    home.set("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_EQ(home.all("text/plain"), (Words{"a.desktop", "a.desktop", "kde-only.desktop", "nodisplay.desktop"}));
}

} // namespace
