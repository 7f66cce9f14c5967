// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --places: the home folder and the GTK bookmarks, each a nested menu of
// that folder with the run's settings, then the recent files.
#include <gtest/gtest.h>

#include "quillfold_fixture.hpp"

namespace {

struct Places {
    RunResult run;
    std::vector<std::string> labels;
};

Places places(const std::string& home, const std::vector<std::string>& extra = {},
              const std::optional<std::string>& config = std::nullopt)
{
    RunOptions options;
    options.env["HOME"] = home;
    options.env["XDG_CONFIG_HOME"] = config;
    std::vector<std::string> args = {"--places"};
    args.insert(args.end(), extra.begin(), extra.end());
    Places out{quillfold(args, options), {}};
    out.labels = labels(listed_directory(out.run.out));
    return out;
}

// The title and labels of the menu that a place's entry opens.
std::vector<std::string> opened(const Places& menu, const std::string& label)
{
    const PekNode listing_of_places = listed_directory(menu.run.out);
    RunResult nested = run_dynamic(entry(listing_of_places, label));
    PekNode listing = listed_directory(nested.out);
    std::vector<std::string> out = {listing.value};
    for (const std::string& shown : labels(listing))
        out.push_back(shown);
    return out;
}

} // namespace

TEST(Places, HomeThenEachLocalFolderBookmark)
{
    TempDir tmp;
    std::string home = tmp.mkdir("someone");
    tmp.mkdir("someone/.config");
    tmp.mkdir("someone/.config/gtk-3.0");
    tmp.mkdir("someone/My Docs 100%");
    tmp.write("someone/My Docs 100%/report");
    tmp.mkdir("someone/music");
    tmp.mkdir("someone/caf\xc3\xa9 it's $x");
    tmp.write("someone/a file");
    const std::string file_uri = "file://" + home;
    tmp.write("someone/.config/gtk-3.0/bookmarks",
              file_uri + "/My%20Docs%20100%25 Work stuff\n" +   // encoded, with a label of two words
                  file_uri + "/music/\r\n" +                    // a slash at the end, a CRLF line end
                  "FILE://" + home + "/music Loud\n" +          // the scheme in any case, as GLib takes it
                  "file:" + home + "/My%20Docs%20100%25 One slash\n" +
                  "file://otherhost" + home + "/music Elsewhere\n" +  // a folder of another host
                  "\n" +
                  "sftp://host/srv Remote\n" +                  // other schemes are left out
                  "file:///no/such/folder Gone\n" +
                  file_uri + "/a%20file\n" +                    // not a folder
                  file_uri + "/bad%2 Bad\n" +                   // not an encoding
                  file_uri + "/nul%00x\n" +
                  // GLib, and so every GTK file chooser, refuses an encoded "/"; a raw NUL is no path.
                  file_uri + "/My%20Docs%20100%25%2Freport Slash\n" +
                  file_uri + "/music" + std::string(1, '\0') + " Nul\n" +
                  "file://localhost" + home + "/caf%C3%A9%20it's%20$x");  // no line end at the end
    Places menu = places(home, {"--debug"});
    EXPECT_EQ(menu.run.status, 0);
    EXPECT_EQ(menu.labels, (std::vector<std::string>{"someone", "Work stuff", "music", "Loud", "One slash", "caf\xc3\xa9 it's $x",
                                                    "Recent files"}));
    for (const std::string& note : std::vector<std::string>
         {"# bookmark left out, not a local folder: sftp://host/srv Remote",
          "# bookmark left out, not a local folder: file://otherhost" + home + "/music Elsewhere",
          "# bookmark left out, no such folder: /no/such/folder", "# bookmark left out, no such folder: " + home + "/a file",
          "# bookmark left out, not a path: " + file_uri + "/bad%2 Bad",
          "# bookmark left out, not a path: " + file_uri + "/nul%00x",
          "# bookmark left out, not a path: " + file_uri + "/My%20Docs%20100%25%2Freport Slash"})
        EXPECT_NE(menu.run.err.find(note + "\n"), std::string::npos) << note << " not in\n" << menu.run.err;

    EXPECT_EQ(opened(menu, "Work stuff"), (std::vector<std::string>{"Work stuff", "Open in rox", "report"}));
    EXPECT_EQ(opened(menu, "caf\xc3\xa9 it's $x"), (std::vector<std::string>{"caf\xc3\xa9 it's $x", "No items, open with rox"}));
    EXPECT_EQ(opened(menu, "someone")[0], "someone");
}

TEST(Places, WithoutBookmarksTheHomeFolderAlone)
{
    TempDir tmp;
    std::string home = tmp.mkdir("h");
    EXPECT_EQ(places(home).labels, (std::vector<std::string>{"h", "Recent files"}));
    tmp.mkdir("h/.config");
    tmp.mkdir("h/.config/gtk-3.0");
    tmp.write("h/.config/gtk-3.0/bookmarks", "");
    Places empty = places(home);
    EXPECT_EQ(empty.labels, (std::vector<std::string>{"h", "Recent files"}));
    EXPECT_EQ(empty.run.status, 0);
}

TEST(Places, XdgConfigHomeAndSettingsGoToEachPlace)
{
    TempDir tmp;
    std::string home = tmp.mkdir("h");
    std::string config = tmp.mkdir("config");
    tmp.mkdir("config/gtk-3.0");
    std::string work = tmp.mkdir("work");
    for (const char* name : {"b10", "b9", "a"})
        tmp.write(std::string("work/") + name);
    tmp.write("config/gtk-3.0/bookmarks", "file://" + work + "\n");
    Places menu = places(home, {"--sort=natural", "-m", "pcmanfm"}, config);
    EXPECT_EQ(menu.labels, (std::vector<std::string>{"h", "work", "Recent files"}));
    EXPECT_EQ(opened(menu, "work"), (std::vector<std::string>{"work", "Open in pcmanfm", "a", "b9", "b10"}));
}

TEST(Places, NoHomeFolderIsAnError)
{
    if (!running_as_root())
        GTEST_SKIP() << "needs root, to run as a user that /etc/passwd does not know";
    TempDir tmp;
    const std::string copy = tmp / "quillfold";
    ASSERT_EQ(run({"install", "-m", "755", quillfold_binary(), copy}).status, 0);
    RunOptions options;
    options.env["HOME"] = std::nullopt;
    RunResult r = run({"setpriv", "--reuid=54321", "--regid=54321", "--clear-groups", "--", copy, "--places"}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("quillfold: HOME is not set and user 54321 has no home directory in /etc/passwd\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

// A big bookmarks file is read to its end; a pipe in its place is no
// bookmarks file; folders are named as their own listings name them; the
// menu takes --title.
TEST(Places, BigOrOddFilesPathsAndTitle)
{
    TempDir tmp;
    std::string home = tmp.mkdir("home");
    tmp.mkdir("home/.config");
    tmp.mkdir("home/.config/gtk-3.0");
    std::string work = tmp.mkdir("work");
    std::string padding;
    while (padding.size() < (3u << 20))
        padding += "file:///no/such/folder/of/the/padding\n";
    tmp.write("home/.config/gtk-3.0/bookmarks", padding + "file://" + work + " Last\n");
    EXPECT_EQ(places(home).labels, (std::vector<std::string>{"home", "Last", "Recent files"}));

    tmp.write("home/.config/gtk-3.0/bookmarks", "file://" + work + "//\nfile://" + work + "/.\n");
    Places slashes = places(home + "/", {"--title=Mine"});
    EXPECT_EQ(slashes.labels, (std::vector<std::string>{"home", "work", "work", "Recent files"}));
    EXPECT_EQ(listed_directory(slashes.run.out).value, "Mine");

    // One line of 20 MB is no bookmark, and is not held whole.
    tmp.write("home/.config/gtk-3.0/bookmarks", "file://" + work + std::string(20u << 20, 'x') + "\nfile://" + work + "\n");
    Places huge = places(home, {"--debug"});
    EXPECT_EQ(huge.labels, (std::vector<std::string>{"home", "work", "Recent files"}));
    EXPECT_NE(huge.run.err.find("# bookmark left out, a line of more than 65536 bytes\n"), std::string::npos);

    std::remove((tmp / "home/.config/gtk-3.0/bookmarks").c_str());
    tmp.mkfifo("home/.config/gtk-3.0/bookmarks");
    EXPECT_EQ(places(home).labels, (std::vector<std::string>{"home", "Recent files"}));
}
