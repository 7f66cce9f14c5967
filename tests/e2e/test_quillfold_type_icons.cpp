// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --type-icons on the icon themes people have: Debian's Adwaita (PNG),
// Papirus (SVG only, made into PNG), hicolor, and a theme with broken parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>

#include "icon_theme.hpp"
#include "mime_icons.hpp"
#include "quillfold_fixture.hpp"
#include "xdg_dirs.hpp"

namespace {

namespace fs = std::filesystem;

bool have_theme(const std::string& name)
{
    return fs::exists("/usr/share/icons/" + name + "/index.theme");
}

// A home with a folder of files of many types, its Downloads named in
// user-dirs.dirs.
struct IconHome {
    TempDir tmp;
    std::string home;
    std::string docs;

    explicit IconHome(const std::string& home_name = "home")
    {
        home = tmp.mkdir(home_name);
        tmp.mkdir(home_name + "/.config");
        tmp.write(home_name + "/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
        tmp.mkdir(home_name + "/Downloads");
        docs = tmp.mkdir(home_name + "/docs");
        for (const char* name : {"report.pdf", "photo.png", "notes.txt", "backup.tar.gz", "song.mp3", "README",
                                 "Makefile", "PICTURE.JPG"})
            tmp.write(home_name + "/docs/" + name);
        tmp.write(home_name + "/docs/run", "#!/bin/sh\n");
        ::chmod((docs + "/run").c_str(), 0755);
        tmp.mkdir(home_name + "/docs/sub");
        tmp.mkfifo(home_name + "/docs/pipe");
        tmp.symlink(home_name + "/docs/broken", "nowhere");
    }

    RunResult list(const std::string& dir, std::vector<std::string> args,
                   const std::map<std::string, std::string>& env = {}) const
    {
        RunOptions options;
        options.env["HOME"] = home;
        for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            options.env[name] = std::nullopt;
        for (const auto& [name, value] : env)
            options.env[name] = value;
        args.push_back(dir);
        return quillfold(args, options);
    }
};

// Each item's icon by its label, as PekWM reads the value.
std::map<std::string, std::string> icons(const std::string& menu_text)
{
    std::map<std::string, std::string> out;
    const PekNode listing = listed_directory(menu_text);
    for (const PekNode& item : listing.children) {
        const PekNode* icon = item.child("Icon");
        if (!item.value.empty() && (item.key == "Entry" || item.key == "Submenu"))
            out[item.value] = icon != nullptr ? icon->value : "";
    }
    return out;
}

std::string base_name(const std::string& path)
{
    return fs::path(path).filename().string();
}

std::string file_text(const std::string& path)
{
    return read_file(path);
}

const std::string kOdd = "Error, not a file nor a directory: ";

} // namespace

// Debian's Adwaita 43 has no PDF, PNG or MP3 icon at 16 pixels: the
// generic icons of those types stand in.
TEST(TypeIcons, AdwaitaByTypeFolderAndRole)
{
    if (!have_theme("Adwaita"))
        GTEST_SKIP() << "adwaita-icon-theme is not installed";
    IconHome h;
    RunResult run = h.list(h.docs, {"--type-icons", "--icon-theme=Adwaita", "--terminal=xterm"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto got = icons(run.out);
    const std::pair<const char*, const char*> cases[] = {
        {"report.pdf", "x-office-document.png"},     {"photo.png", "image-x-generic.png"},
        {"PICTURE.JPG", "image-x-generic.png"},      {"notes.txt", "text-x-generic.png"},
        {"backup.tar.gz", "package-x-generic.png"},  {"song.mp3", "audio-x-generic.png"},
        {"README", "text-x-generic.png"},            {"Makefile", "text-x-generic.png"},
        {"run", "application-x-executable.png"},     {"sub", "folder.png"},
        {"Open in rox", "folder-open.png"},          {"Terminal here", "utilities-terminal.png"},
    };
    for (const auto& [label, icon] : cases) {
        ASSERT_EQ(got.count(label), 1u) << label;
        EXPECT_EQ(base_name(got.at(label)), icon) << label;
        EXPECT_EQ(got.at(label).rfind("/usr/share/icons/Adwaita/", 0), 0u) << got.at(label);
        EXPECT_TRUE(fs::exists(got.at(label))) << got.at(label);
    }
    EXPECT_EQ(base_name(got.at(kOdd + "broken")), "inode-symlink.png");
    EXPECT_EQ(base_name(got.at(kOdd + "pipe")), "dialog-warning.png");

    // The home folder and the user's folders get their own icons.
    const auto top = icons(h.list(h.home, {"--type-icons", "--icon-theme=Adwaita"}).out);
    EXPECT_EQ(base_name(top.at("Downloads")), "folder-download.png");
    EXPECT_EQ(base_name(top.at("docs")), "folder.png");
    const PekNode listing = listed_directory(h.list(h.home, {"--type-icons", "--icon-theme=Adwaita"}).out);
    ASSERT_NE(listing.child("Icon"), nullptr);
    EXPECT_EQ(base_name(listing.child("Icon")->value), "user-home.png");
}

// Papirus has SVG icons only: each is made once into a PNG of the size
// asked for, the very image rsvg-convert makes of the theme's SVG.
TEST(TypeIcons, PapirusMadeIntoPng)
{
    if (!have_theme("Papirus"))
        GTEST_SKIP() << "papirus-icon-theme is not installed";
    IconHome h;
    for (int size : {16, 24}) {
        RunResult run = h.list(h.docs, {"--type-icons", "--icon-theme=Papirus", "--icon-size=" + std::to_string(size)});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto got = icons(run.out);
        const std::string pdf = got.at("report.pdf");
        EXPECT_EQ(pdf.rfind(h.home + "/.cache/quillfold/png-", 0), 0u) << pdf;
        EXPECT_EQ(fs::path(pdf).extension(), ".png");
        EXPECT_NE(pdf, got.at("notes.txt"));
        const std::string svg = "/usr/share/icons/Papirus/" + std::to_string(size) + "x" + std::to_string(size) +
                                "/mimetypes/application-pdf.svg";
        TempDir out;
        RunResult made = run_shell("rsvg-convert -w " + std::to_string(size) + " -h " + std::to_string(size) +
                                   " -f png -o " + out / "pdf.png" + " " + svg);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(file_text(pdf), file_text(out / "pdf.png")) << "the PNG of " << svg;
        // A second run makes nothing and names the same files.
        EXPECT_EQ(h.list(h.docs, {"--type-icons", "--icon-theme=Papirus", "--icon-size=" + std::to_string(size)}).out,
                  run.out);
    }
}

// The theme GTK is set to when none is given: settings.ini first, then
// ~/.gtkrc-2.0, then GTK 3's files for every user ($XDG_CONFIG_DIRS).
// Where none sets one, or the one set is not installed, GTK 3 draws its
// default Adwaita: so does quillfold, and hicolor where Adwaita is missing.
TEST(TypeIcons, TheUsersGtkSettingThenGtksDefault)
{
    if (!have_theme("Adwaita") || !have_theme("Papirus"))
        GTEST_SKIP() << "Adwaita and Papirus are needed";
    for (const char* file : {"/etc/gtk-3.0/settings.ini", "/usr/share/gtk-3.0/settings.ini"}) {
        if (fs::exists(file))
            GTEST_SKIP() << file << " may set an icon theme for every user";
    }
    IconHome h;
    const std::map<std::string, std::string> system = {{"XDG_CONFIG_DIRS", h.tmp.mkdir("xdg")}};
    const std::string adwaita = "/usr/share/icons/Adwaita/16x16/places/folder.png";
    // The untouched home: no setting anywhere.
    const auto untouched = icons(h.list(h.docs, {"--type-icons"}, system).out);
    EXPECT_EQ(untouched.at("sub"), adwaita);
    EXPECT_EQ(untouched.at("notes.txt"), "/usr/share/icons/Adwaita/16x16/mimetypes/text-x-generic.png");
    h.tmp.mkdir("xdg/gtk-3.0");
    h.tmp.write("xdg/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Papirus\n");
    EXPECT_EQ(icons(h.list(h.docs, {"--type-icons"}, system).out).at("sub").rfind(h.home + "/.cache/", 0), 0u)
        << "Papirus, set for every user";
    h.tmp.write("home/.gtkrc-2.0", "gtk-icon-theme-name = \"Adwaita\"\n");
    EXPECT_EQ(icons(h.list(h.docs, {"--type-icons"}, system).out).at("sub"), adwaita);
    h.tmp.mkdir("home/.config/gtk-3.0");
    h.tmp.write("home/.config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Papirus\n");
    EXPECT_EQ(icons(h.list(h.docs, {"--type-icons"}, system).out).at("sub").rfind(h.home + "/.cache/", 0), 0u);
    h.tmp.write("home/.config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=NoSuchTheme\n");
    EXPECT_EQ(icons(h.list(h.docs, {"--type-icons"}, system).out).at("sub"), adwaita);

    // Data folders without Adwaita: hicolor, the untouched home again.
    fs::remove(h.home + "/.config/gtk-3.0/settings.ini");
    fs::remove(h.home + "/.gtkrc-2.0");
    fs::remove(h.tmp / "xdg/gtk-3.0/settings.ini");
    const std::string share = h.tmp.mkdir("share");
    h.tmp.mkdir("share/icons");
    h.tmp.symlink("share/mime", "/usr/share/mime");
    h.tmp.symlink("share/icons/hicolor", "/usr/share/icons/hicolor");
    std::map<std::string, std::string> without = system;
    without["XDG_DATA_DIRS"] = share;
    RunResult run = h.list(h.docs, {"--type-icons", "--debug"}, without);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("icon theme hicolor"), std::string::npos) << run.err;
    for (const auto& [label, icon] : icons(run.out))
        EXPECT_TRUE(icon.empty() || icon.rfind(share + "/icons/hicolor/", 0) == 0 ||
                    icon.rfind(h.home + "/.cache/", 0) == 0)
            << label << ": " << icon;
}

// A theme made by hand, with parts missing or wrong: an inherits loop, a
// folder that is not there, a broken link for an icon, a ".jpeg" icon that
// PekWM cannot load, a ".jpg" and an ".xpm" that it can.
TEST(TypeIcons, ABrokenThemeStillGivesWhatItCan)
{
    IconHome h;
    const std::string theme = h.tmp.mkdir("home/.icons") + "/Broken";
    fs::create_directories(theme + "/16x16/mimetypes");
    fs::create_directories(theme + "/16x16/places");
    h.tmp.write("home/.icons/Broken/index.theme",
                "[Icon Theme]\nName=Broken\nInherits=Broken,Missing\n"
                "Directories=16x16/mimetypes,16x16/places,nowhere/at/all\n"
                "[16x16/mimetypes]\nSize=16\nType=Fixed\n[16x16/places]\nSize=16\n[nowhere/at/all]\nSize=16\n");
    h.tmp.write("home/.icons/Broken/16x16/mimetypes/application-pdf.jpeg", "not loaded");
    h.tmp.write("home/.icons/Broken/16x16/mimetypes/x-office-document.jpg", "a JPEG");
    h.tmp.write("home/.icons/Broken/16x16/mimetypes/text-x-generic.xpm", "an XPM");
    h.tmp.symlink("home/.icons/Broken/16x16/places/folder.png", "gone.png");
    RunResult run = h.list(h.docs, {"--type-icons", "--icon-theme=Broken"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto got = icons(run.out);
    EXPECT_EQ(got.at("report.pdf"), theme + "/16x16/mimetypes/x-office-document.jpg");
    EXPECT_EQ(got.at("notes.txt"), theme + "/16x16/mimetypes/text-x-generic.xpm");
    EXPECT_EQ(got.at("sub").find("/Broken/"), std::string::npos) << "the broken link is no icon: " << got.at("sub");
    for (const auto& [label, icon] : got)
        EXPECT_TRUE(icon.empty() || fs::exists(icon)) << label << ": " << icon;
}

// The settings reach the nested runs and the places menu; -i's icons
// stand in where a type has none.
TEST(TypeIcons, HandedOnAndFallingBackToUseIcons)
{
    if (!have_theme("Adwaita"))
        GTEST_SKIP() << "adwaita-icon-theme is not installed";
    IconHome h;
    RunResult run = h.list(h.home, {"--type-icons", "--icon-theme=Adwaita", "--icon-size=24", "-l0"});
    const std::vector<PekAction> actions = entry_actions(entry(listed_directory(run.out), "docs"), {},
                                                         PekwmVersion::v0_1);
    ASSERT_EQ(actions.size(), 1u);
    RunOptions home_only;
    home_only.env["HOME"] = h.home;
    RunResult nested = ::run(action_argv(actions[0], PekwmVersion::v0_1), home_only);
    ASSERT_EQ(nested.status, 0) << nested.err;
    EXPECT_EQ(icons(nested.out).at("report.pdf"), "/usr/share/icons/Adwaita/24x24/mimetypes/x-office-document.png");

    RunOptions options;
    options.env["HOME"] = h.home;
    options.env["XDG_CONFIG_HOME"] = std::nullopt;
    options.env["XDG_CACHE_HOME"] = std::nullopt;
    RunResult places = quillfold({"--places", "--type-icons", "--icon-theme=Adwaita"}, options);
    ASSERT_EQ(places.status, 0) << places.err;
    const PekNode places_listing = listed_directory(places.out);
    const PekNode& home_entry = entry(places_listing, "home");
    ASSERT_NE(home_entry.child("Icon"), nullptr) << places.out;
    EXPECT_EQ(base_name(home_entry.child("Icon")->value), "user-home.png");
    EXPECT_NE(home_entry.child("Actions")->value.find("--type-icons --icon-theme=Adwaita"), std::string::npos);

    // hicolor has no icon for a text file: -i's file icon stands in.
    const auto plain = icons(h.list(h.docs, {"--type-icons", "--icon-theme=hicolor", "-i"}).out);
    EXPECT_EQ(plain.at("notes.txt"), "file.png");

    RunResult alone = h.list(h.docs, {"--icon-theme=Adwaita"});
    EXPECT_EQ(alone.status, 64);
    EXPECT_NE(alone.err.find("--type-icons"), std::string::npos) << alone.err;
}

// A home whose path holds "$" (PekWM would expand it): the PNGs made there
// are never named; the theme's own PNG files, elsewhere, still are.
TEST(TypeIcons, NoIconPathWithADollar)
{
    if (!have_theme("Adwaita") || !have_theme("Papirus"))
        GTEST_SKIP() << "Adwaita and Papirus are needed";
    IconHome h("x$_HOME");
    for (const char* theme : {"--icon-theme=Papirus", "--icon-theme=Adwaita"}) {
        RunResult run = h.list(h.docs, {"--type-icons", theme});
        ASSERT_EQ(run.status, 0) << run.err;
        for (const auto& [label, icon] : icons(run.out))
            EXPECT_EQ(icon.find('$'), std::string::npos) << label << ": " << icon;
    }
    EXPECT_EQ(base_name(icons(h.list(h.docs, {"--type-icons", "--icon-theme=Adwaita"}).out).at("report.pdf")),
              "x-office-document.png");
}

// GTK 3's own lookup is the judge: for the icon names of every MIME type
// (its own, then its generic one), in Adwaita, hicolor and Papirus at 16,
// 24 and 48 pixels, each read from the theme's icon-theme.cache, the file
// found is the one GTK 3 picks (the same file, through links). They part
// only by GTK 3's own ways: it looks in Adwaita after every theme, and of
// two directories of a size that fit as well it takes the later.
TEST(TypeIcons, TheLookupPicksWhatGtk3Picks)
{
    if (std::string(GTK3_ICON_PROBE_BIN).empty())
        GTEST_SKIP() << "GTK 3 (libgtk-3-dev) was not found at the build";
    std::string lines;
    const MimeIcons mime({"/usr/share/mime"});
    std::vector<std::vector<std::string>> wanted;
    for (const std::string& type : split_list(read_file("/usr/share/mime/types"), '\n')) {
        wanted.push_back(mime.names(type));
        for (const std::string& name : wanted.back())
            lines += name + (&name == &wanted.back().back() ? "\n" : " ");
    }
    ASSERT_GT(wanted.size(), 100u);
    TempDir tmp;
    RunOptions options;
    options.input = lines;
    options.env["HOME"] = tmp.path();
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "DISPLAY",
                             "WAYLAND_DISPLAY"})
        options.env[name] = std::nullopt;
    const IconThemes themes({"/usr/local/share/icons", "/usr/share/icons"}, "/usr/share/pixmaps");
    auto same_file = [](const std::string& a, const std::string& b) {
        return a.empty() || b.empty() ? a == b : fs::equivalent(a, b);
    };
    for (const char* theme : {"Adwaita", "hicolor", "Papirus"}) {
        if (!have_theme(theme))
            continue;
        for (int size : {16, 24, 48}) {
            RunResult run = ::run({GTK3_ICON_PROBE_BIN, theme, std::to_string(size)}, options);
            ASSERT_EQ(run.status, 0) << run.err;
            std::size_t agreed = 0, at = 0;
            for (const std::vector<std::string>& names : wanted) {
                const std::size_t end = run.out.find('\n', at);
                ASSERT_NE(end, std::string::npos) << "a line for each type";
                const std::string gtk = run.out.substr(at, end - at);
                at = end + 1;
                const std::string ours = themes.find(theme, names, size, {"png", "svg", "xpm", "jpg"});
                if (same_file(ours, gtk)) {
                    agreed += !ours.empty();
                    continue;
                }
                const bool gtksAdwaita = ours.empty() && std::string(theme) != "Adwaita" &&
                                         gtk.rfind("/usr/share/icons/Adwaita/", 0) == 0;
                const bool tie = !ours.empty() && !gtk.empty() && base_name(ours) == base_name(gtk) &&
                                 fs::path(ours).parent_path().parent_path() == fs::path(gtk).parent_path().parent_path();
                EXPECT_TRUE(gtksAdwaita || tie) << theme << " " << size << " " << names.front() << ": GTK 3 " << gtk
                                                << ", quillfold " << ours;
            }
            if (std::string(theme) != "hicolor") {  // which has no icon of a type
                EXPECT_GT(agreed, wanted.size() / 2) << theme << " " << size;
            }
        }
    }
}
