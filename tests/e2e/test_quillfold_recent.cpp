// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --recent: the files that GTK programs record as recently used, newest
// first, from a file written by GTK 3 itself and from files made by hand;
// and the places menu's entry that opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "background.hpp"
#include "quillfold_fixture.hpp"

#if defined(__SANITIZE_ADDRESS__)
// Read by the two memory tests, which still measure in a sanitized build but do not hold the
// figure to the limit.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

namespace {

// "%2F" and "x%00" look like encodings but are plain names: their "%" has to be encoded once when
// recorded and decoded once when read. The list has 22 names, which the tests of the bound below
// count on.
const std::vector<std::string> kHardNames = {
    "a blank", "it's", "q\"q", "back\\slash", "dollar$", "x$_HOME", "`id`", "a;b", "amp&er", "-rf", "my_file",
    "caf\xc3\xa9 \xc3\xbcn\xc3\xaf", std::string(200, 'n'), "new\nline", "100%", "a#b", "%2F", "x%00", "<tag>",
    // Bytes that start a UTF-8 character, with none after them.
    "\xc3\\x", "\xe9\"q", "\xf0$_HOME",
};

// Relative to the TempDir, as its methods take it; `Home::xbel` is the full path of the same file.
const char kXbel[] = "home/.local/share/recently-used.xbel";

// A home with its recently-used.xbel in the default place, and a folder of
// real files.
struct Home {
    // Has to stay the first member: `home` and `files` are made inside it by their initializers,
    // which run in the order of declaration.
    TempDir tmp;
    std::string home = tmp.mkdir("home");
    std::string files = tmp.mkdir("files");
    // Only the path. The constructor makes the folders above it but not the file, so a test can
    // leave it missing or put a pipe, a link or a folder there.
    std::string xbel;

    Home()
    {
        tmp.mkdir("home/.local");
        tmp.mkdir("home/.local/share");
        xbel = tmp / kXbel;
    }
    // A file in the folder of real files; its path.
    std::string real(const std::string& name) const { return tmp.write("files/" + name, "x"); }
    // The temporary stream is closed at the end of the statement, so the whole text is in the file
    // before a run reads it. Binary mode keeps each byte as given.
    void write(const std::string& text) const { std::ofstream(xbel, std::ios::binary) << text; }
};

// "file://" and the path, encoded as GLib encodes it.
std::string uri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // The unsigned type matters: a byte above 127 would be negative as a signed char, which
    // `isalnum` does not accept and which would index outside `hex`. The two bytes of "é" become
    // "%C3%A9", and a blank becomes "%20".
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::string("/-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string::npos)
            out += static_cast<char>(c);
        else
            out += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return out;
}

// An XML attribute value.
std::string escaped(const std::string& text)
{
    // "&" in a file name is left alone by `uri`, so it has to be escaped here, or the XML would
    // read it as the start of an entity.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// A bookmark as GTK writes it, its href as XML text.
std::string raw_mark(const std::string& href, const std::string& modified, const std::string& visited = "",
                     const std::string& added = "2020-01-01T00:00:00Z")
{
    // `href` goes in as it is, so that a test can place an entity such as "&x;" in it; `mark` is
    // the variant for ordinary URIs. An empty `modified` or `visited` leaves the attribute out
    // altogether, while `added` is always written.
    std::string out = "  <bookmark href=\"" + href + "\" added=\"" + added + "\"";
    if (!modified.empty())
        out += " modified=\"" + modified + "\"";
    if (!visited.empty())
        out += " visited=\"" + visited + "\"";
    // A bookmark takes ten lines. The line numbers in the expected notes of `HandMadeFiles` rest
    // on this, so a line added here shifts them.
    return out + ">\n    <info>\n      <metadata owner=\"http://freedesktop.org\">\n"
                 "        <mime:mime-type type=\"text/plain\"/>\n        <bookmark:applications>\n"
                 "          <bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" "
                 "modified=\"2020-01-01T00:00:00Z\" count=\"1\"/>\n"
                 "        </bookmark:applications>\n      </metadata>\n    </info>\n  </bookmark>\n";
}

std::string mark(const std::string& href, const std::string& modified, const std::string& visited = "",
                 const std::string& added = "2020-01-01T00:00:00Z")
{
    return raw_mark(escaped(href), modified, visited, added);
}

const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char kOpen[] = "<xbel version=\"1.0\"\n      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
                     "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n";

std::string xbel(const std::string& bookmarks, const std::string& doctype = "")
{
    // The doctype has to stand between the XML declaration and the root element; elsewhere the
    // file would not be well-formed and the DTD cases would test something else.
    return kHead + doctype + kOpen + bookmarks + "</xbel>\n";
}

// A time in the year 2024, `seconds` after its start.
std::string at(int seconds)
{
    // `seconds` has to stay below 86400, since the day is fixed: 37800 gives 10:30:00, but 86400
    // would give the hour 24.
    char text[32];
    std::snprintf(text, sizeof text, "2024-01-01T%02d:%02d:%02dZ", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

RunResult recent(const Home& h, const std::vector<std::string>& args, RunOptions options = {})
{
    // `options` is a copy, so the caller's stays as it was. XDG_DATA_HOME is unset unless the
    // caller gave it, so that a value from the tester's own session cannot lead the run to another
    // list.
    options.env["HOME"] = h.home;
    if (options.env.find("XDG_DATA_HOME") == options.env.end())
        options.env["XDG_DATA_HOME"] = std::nullopt;
    std::vector<std::string> argv = {"--recent"};
    argv.insert(argv.end(), args.begin(), args.end());
    return quillfold(argv, options);
}

std::vector<std::string> recent_labels(const RunResult& r)
{
    // Also checks the title, so each test that reads labels through here covers it. A wrong title
    // is reported without stopping the test.
    PekNode menu = listed_directory(r.out);
    EXPECT_EQ(menu.value, "Recent files");
    return labels(menu);
}

// An empty list still has one entry, which says so; a test for "nothing listed" compares with this
// and not with an empty vector.
const std::vector<std::string> kNone = {"No recent files"};

// Peak resident memory of a run, in KiB, as /usr/bin/time measures it; -1
// without it.
long peak_kib(const TempDir& tmp, const std::vector<std::string>& argv, const RunOptions& options)
{
    if (::access("/usr/bin/time", X_OK) != 0)
        return -1;
    // The figure goes to a file of its own, apart from what the program writes to its error
    // output.
    const std::string out = tmp / "peak";
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", out};
    timed.insert(timed.end(), argv.begin(), argv.end());
    // The status is checked before the file is read: after a failing command GNU time writes a
    // message ahead of the number, and `stol` would throw on it. The caller sees a failed run as
    // -1, the same as a missing tool.
    if (run(timed, options).status != 0)
        return -1;
    return std::stol(read_file(out));
}

} // namespace

// A file that GTK 3's own GtkRecentManager wrote: the files come newest
// first, each opened by its exact path, in each release's reading.
TEST(Recent, FilesThatGtk3RecordedOpenByTheirExactPaths)
{
    if (std::string(RECENT_WRITER_BIN).empty())
        GTEST_SKIP() << "no GTK 3 (libgtk-3-dev): no recent_writer";
    Home h;
    std::string dir = h.tmp.mkdir("files/hard dir $x");
    std::vector<std::string> added;
    for (const std::string& name : kHardNames) {
        added.push_back(h.tmp.write("files/hard dir $x/" + name, "x"));
        // Puts a file that will be deleted and a web address between the real files, so that
        // leaving them out has to keep the order of those on both sides. The condition holds once,
        // as the size goes from 3 to 5 here.
        if (added.size() == 3) {
            added.push_back(h.real("gone soon"));
            added.push_back("https://example.org/a%20page");
        }
    }
    // GTK needs a display to start. The server lives until the end of the test, longer than the
    // writer needs it.
    XServer x;
    RunOptions gtk;
    gtk.env = {{"DISPLAY", x.display()}, {"HOME", h.home}, {"XDG_DATA_HOME", std::nullopt},
               {"NO_AT_BRIDGE", "1"}, {"GSETTINGS_BACKEND", "memory"}};
    std::vector<std::string> argv = {RECENT_WRITER_BIN};
    argv.insert(argv.end(), added.begin(), added.end());
    RunResult wrote = run(argv, gtk);
    ASSERT_EQ(wrote.status, 0) << wrote.err;
    ASSERT_EQ(wrote.out, "written\n");
    // Deleted only after GTK has recorded it: the list then names a file that is no longer there.
    std::remove((h.files + "/gone soon").c_str());

    std::vector<std::string> want;
    // The writer gets the files oldest first, so the expected menu is the reverse of `added`,
    // without the web address and the deleted file.
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        if (it->find("://") == std::string::npos && it->find("gone soon") == std::string::npos)
            want.push_back(*it);
    }
    // Guards the filter above: a hard name that matched it by accident would quietly drop out of
    // the test.
    ASSERT_EQ(want.size(), kHardNames.size());
    TempDir scratch;
    Recorder recorder(scratch);
    for (PekwmVersion version : all_pekwm_versions()) {
        SCOPED_TRACE(pekwm_version_name(version));
        // "-f 30" allows 32 entries, more than the 22 hard names, so the bound cuts nothing off.
        RunResult r = recent(h, {std::string("--pekwm=") + pekwm_version_name(version), "-f", "30", "--debug",
                                 "-e", recorder.command()});
        ASSERT_EQ(r.status, 0) << r.err;
        PekNode menu = listed_directory(r.out);
        // The pointers lead into `menu`, which must not change or go away while they are in use.
        // Children of other kinds are skipped, to make the indexes match those of `want`.
        std::vector<const PekNode*> entries;
        for (const PekNode& node : menu.children) {
            if (node.key == "Entry")
                entries.push_back(&node);
        }
        ASSERT_EQ(entries.size(), want.size()) << r.out;
        // Comparing by index checks the order together with the path. The labels are not compared
        // here.
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(recorder.pick(*entries[i], version), (std::vector<std::string>{want[i]})) << entries[i]->value;
        EXPECT_NE(r.err.find("# recent files: left out, not a local file: https://example.org/a%20page\n"),
                  std::string::npos) << r.err;
        EXPECT_NE(r.err.find("# recent files: left out, no such file: " + h.files + "/gone soon\n"),
                  std::string::npos) << r.err;
    }

    // The same file where $XDG_DATA_HOME says, and -f bounds the list.
    std::string data = h.tmp.mkdir("data");
    // Moved, not copied: the last check of this test relies on the default place being empty now.
    std::rename(h.xbel.c_str(), (data + "/recently-used.xbel").c_str());
    RunOptions xdg;
    xdg.env["XDG_DATA_HOME"] = data;
    // Without -f the bound is 17, fewer than the 22 files that are there, and "-f 1" gives 1 + 2 =
    // 3.
    EXPECT_EQ(recent_labels(recent(h, {}, xdg)).size(), 17u);
    EXPECT_EQ(recent_labels(recent(h, {"-f", "1"}, xdg)).size(), 3u);
    EXPECT_EQ(recent_labels(recent(h, {})), kNone);
}

// Files made by hand: the order, the bound, what is left out, files that
// are no XBEL or not all of one, and entities.
TEST(Recent, HandMadeFiles)
{
    struct Case {
        std::string what;
        // Fills a fresh `Home` before the run. It may also leave it without a list, as the "no
        // file" case does.
        std::function<void(Home&)> make;
        std::vector<std::string> args;
        std::vector<std::string> want;   // the labels
        // "/GONE", "/FILES" and "/XBEL" stand for paths of the temporary folder, which are known
        // only once the case runs. An empty list means that no note is checked, not that there is
        // none.
        std::vector<std::string> notes;  // lines of --debug's, after "# recent files: "
    };
    const std::vector<Case> cases = {
        {"newest first by the later of modified and visited",
         [](Home& h) {
             // In UTC the times are: visited 12:00, offset 11:30, frac_hi and frac_lo just after
             // 11:00, west 10:45, both ties 10:30, added only 10:08:20 and old 10:00. Compared as
             // text, "13:30:00+02:00" would wrongly come before 12:00. Of two equal times, the
             // bookmark later in the file comes first.
             h.write(xbel(mark(uri(h.real("old")), at(36000), at(36000)) +
                          mark(uri(h.real("tie1")), at(37800)) +
                          mark(uri(h.real("visited")), at(32400), at(43200)) +
                          mark(uri(h.real("offset")), "2024-01-01T13:30:00+02:00", "2024-01-01T11:00:00+02:00") +
                          mark(uri(h.real("frac_lo")), "2024-01-01T11:00:00.5Z") +
                          mark(uri(h.real("frac_hi")), "2024-01-01T11:00:00.750001Z") +
                          mark(uri(h.real("west")), "2024-01-01T07:45:00-03:00") +
                          mark(uri(h.real("added only")), "", "", at(36500)) +
                          mark(uri(h.real("tie2")), at(37800))));
         },
         {},
         {"visited", "offset", "frac_hi", "frac_lo", "west", "tie2", "tie1", "added only", "old"},
         {}},
        {"at most -f + 2, 17 by default",
         [](Home& h) {
             std::string body;
             // One minute apart, with f129 the newest: "-f 3" leaves the 3 + 2 = 5 newest, f129
             // down to f125.
             for (int i = 0; i < 30; ++i)
                 body += mark(uri(h.real("f" + std::to_string(100 + i))), at(i * 60));
             h.write(xbel(body));
         },
         {"-f", "3"},
         {"f129", "f128", "f127", "f126", "f125"},
         {}},
        {"files gone and other schemes give way to older files",
         [](Home& h) {
             // The two real files are the oldest of all, and "-f 0" leaves room for just two. If
             // files that are left out took up places, neither would be shown.
             std::string body = mark(uri(h.real("oldest")), at(1)) + mark(uri(h.real("second")), at(2));
             for (int i = 0; i < 20; ++i)
                 body += mark(uri(h.files + "/gone" + std::to_string(i)), at(100 + i));
             // The last one is the folder itself: it exists and is local, but is no regular file,
             // which gives a note of its own.
             body += mark("sftp://host/home/me/notes.txt", at(200)) + mark("http://example.org/x.txt", at(201)) +
                     mark("file://otherhost" + h.files + "/second", at(202)) +
                     mark("trash:///second", at(203)) + mark(uri(h.files), at(204));
             h.write(xbel(body));
         },
         {"-f", "0"},
         {"second", "oldest"},
         {"left out, no such file: /GONE/gone19", "left out, not a local file: sftp://host/home/me/notes.txt",
          "left out, not a local file: http://example.org/x.txt", "left out, not a local file: trash:///second",
          "left out, not a file: /GONE"}},
        {"URIs decoded by GLib's rules",
         [](Home& h) {
             // These files exist so that a wrong reading would find one: "ab#frag" without its
             // fragment is "ab", and "a%252Fb" is the file "a%2Fb" when decoded exactly once.
             h.real("caf\xc3\xa9 100%");
             h.real("a%2Fb");
             h.real("ab");
             const std::string f = "file://" + h.files;
             h.write(xbel(mark("file://localhost" + h.files + "/caf%C3%A9%20100%25", at(10)) +
                          mark(f + "/a%2Fb", at(11)) +       // an encoded "/"
                          mark(f + "/a%2fb", at(12)) +
                          mark(f + "/a%00b", at(13)) +       // an encoded NUL
                          mark(f + "/a%2", at(14)) +         // no encoding
                          mark(f + "/a%zzb", at(15)) +
                          mark(f + "/ab#frag", at(16)) +     // a fragment
                          mark(f + "/a%23b", at(17)) +       // no such file: an encoded "#" is a name
                          mark(f + "/a%252Fb", at(18))));
         },
         {},
         {"a%2Fb", "caf\xc3\xa9 100%"},
         {"left out, not a local file: file:///FILES/a%2Fb", "left out, not a local file: file:///FILES/a%2fb",
          "left out, not a local file: file:///FILES/a%00b", "left out, not a local file: file:///FILES/a%2",
          "left out, not a local file: file:///FILES/a%zzb", "left out, not a local file: file:///FILES/ab#frag",
          "left out, no such file: /FILES/a#b"}},
        {"file: in any case and with one slash, as GLib takes them; a file bookmarked twice once, at its newer",
         [](Home& h) {
             const std::string upper = uri(h.real("upper")), one = uri(h.real("one slash")), twice = uri(h.real("twice"));
             h.write(xbel(mark("FILE" + upper.substr(4), at(20)) + mark("file:" + one.substr(7), at(21)) +
                          mark(twice, at(5)) + mark(uri(h.real("between")), at(10)) +
                          mark("File://LocalHost" + twice.substr(7), at(30)) + mark(twice, at(1))));
         },
         {},
         {"twice", "one slash", "upper", "between"},
         {"left out, bookmarked twice: /FILES/twice"}},
        {"an unclosed tag in the middle: the bookmarks before it",
         [](Home& h) {
             h.write(xbel(mark(uri(h.real("before")), at(1)) + "  <bookmark href=\"" + uri(h.real("broken")) +
                          "\" modified=\"" + at(3) + "\">\n    <info>\n  </bookmark>\n" +
                          mark(uri(h.real("after")), at(2))));
         },
         {},
         {"broken", "before"},
         {"the rest left out: mismatched tag at line 18"}},
        {"cut short",
         [](Home& h) {
             std::string text = xbel(mark(uri(h.real("one")), at(1)) + mark(uri(h.real("two")), at(2)) +
                                     mark(uri(h.real("three")), at(3)));
             h.write(text.substr(0, text.rfind("three") - 5));
         },
         {},
         {"two", "one"},
         {"the rest left out: unclosed token at line 26"}},
        {"empty", [](Home& h) { h.write(""); }, {}, kNone, {"the rest left out: no element found at line 1"}},
        {"binary",
         [](Home& h) {
             std::string junk;
             // 7919 is odd, so each run of 256 bytes holds every byte value once, NUL included.
             // The bytes are the same in each run of the test, so a failure can be repeated.
             for (int i = 0; i < 100000; ++i)
                 junk += static_cast<char>((i * 7919 + 13) % 256);
             h.write(junk);
         },
         {},
         kNone,
         {}},
        {"no file", [](Home&) {}, {}, kNone, {"no recent files: cannot open /XBEL: No such file or directory"}},
        {"a pipe", [](Home& h) { ::mkfifo(h.xbel.c_str(), 0644); }, {}, kNone,
         {"no recent files: not a regular file: /XBEL"}},
        {"a link to itself", [](Home& h) { h.tmp.symlink(kXbel, h.xbel); }, {}, kNone,
         {"no recent files: cannot open /XBEL: Too many levels of symbolic links"}},
        {"a folder", [](Home& h) { ::mkdir(h.xbel.c_str(), 0755); }, {}, kNone,
         {"no recent files: not a regular file: /XBEL"}},
        {"a link to a real file",
         [](Home& h) {
             std::ofstream(h.tmp / "elsewhere.xbel") << xbel(mark(uri(h.real("linked")), at(1)));
             // The link is the first argument and its target the second. A link to a regular file
             // is followed, unlike the link to itself above, which fails to open.
             h.tmp.symlink(kXbel, h.tmp / "elsewhere.xbel");
         },
         {},
         {"linked"},
         {}},
        {"an entity of the DTD ends the reading: nothing expanded",
         [](Home& h) {
             // If "&x;" were expanded, the href would name a file that really exists and "hidden"
             // would be listed. Reading stops at the DTD, ahead of the bookmarks, so even "plain"
             // is missing.
             h.write(xbel(raw_mark("file://&x;", at(1)) + mark(uri(h.real("plain")), at(2)),
                          "<!DOCTYPE xbel [\n<!ENTITY x \"" + h.real("hidden") + "\">\n]>\n"));
         },
         {},
         kNone,
         {"the rest left out: the file declares a DTD of its own"}},
        {"billion laughs",
         [](Home& h) {
             // Each entity repeats the one before it ten times, so "&l9;" stands for 10^9 times
             // "lol", about 3 GB if it were expanded.
             std::string dtd = "<!DOCTYPE xbel [\n<!ENTITY l0 \"lol\">\n";
             for (int i = 1; i < 10; ++i)
                 dtd += "<!ENTITY l" + std::to_string(i) + " \"" + std::string() + "&l" + std::to_string(i - 1) +
                        ";&l" + std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" +
                        std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" + std::to_string(i - 1) +
                        ";&l" + std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" +
                        std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";\">\n";
             h.write(xbel(raw_mark("file:///&l9;", at(1)) + mark(uri(h.real("plain")), at(2)), dtd + "]>\n"));
         },
         {},
         kNone,
         {"the rest left out: the file declares a DTD of its own"}},
        {"an undeclared entity",
         [](Home& h) {
             h.write(xbel(mark(uri(h.real("first")), at(1)) + raw_mark(uri(h.files) + "/&x;", at(2)) +
                          mark(uri(h.real("last")), at(3))));
         },
         {},
         {"first"},
         {"the rest left out: undefined entity at line 16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each case, so that no list, link or file is left over from the one
        // before.
        Home h;
        c.make(h);
        std::vector<std::string> args = c.args;
        args.push_back("--debug");
        RunResult r = recent(h, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(recent_labels(r), c.want) << r.out;
        // A copy, as the placeholders are replaced in it. One occurrence of each is replaced,
        // which is enough for the notes above.
        for (std::string note : c.notes) {
            for (const auto& [from, to] : {std::pair<std::string, std::string>{"/GONE", h.files},
                                           {"/FILES", h.files}, {"/XBEL", h.xbel}}) {
                if (note.find(from) != std::string::npos)
                    note.replace(note.find(from), from.size(), to);
            }
            EXPECT_NE(r.err.find("# recent files: " + note + "\n"), std::string::npos) << note << " not in\n" << r.err;
        }
        // Checked for each case, not just those with a DTD, so no case may create a file with
        // "hidden" in its name.
        EXPECT_EQ(r.out.find("hidden"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("lollol"), std::string::npos);
    }
}

// An external entity, or an external DTD, is never opened: its text is in
// no href, and the system is never asked for it.
TEST(Recent, ExternalEntitiesAreNeverRead)
{
    // Tried on a harmless command first: strace may be missing, or tracing may be forbidden, as in
    // some containers.
    const bool traced = run({"strace", "-f", "-qq", "-o", "/dev/null", "true"}).status == 0;
    for (const char* kind : {"general", "parameter", "dtd"}) {
        SCOPED_TRACE(kind);
        Home h;
        // The text names a real file, so a parser that took it in would show itself by "MARKER" or
        // by "fetched" in the menu.
        const std::string outside = h.tmp.write("outside.xml", "MARKER-" + uri(h.real("fetched")) + "\n");
        const std::string system = "SYSTEM \"" + uri(outside) + "\"";
        // Three ways to name an outside file: an entity used in the href, a parameter entity used
        // inside the DTD itself, and a DTD that is wholly outside. With the last two, a parser
        // could open the file before it reaches a bookmark.
        std::string doctype = std::string(kind) == "general"     ? "<!DOCTYPE xbel [\n<!ENTITY e " + system + ">\n]>\n"
                              : std::string(kind) == "parameter" ? "<!DOCTYPE xbel [\n<!ENTITY % p " + system +
                                                                       ">\n%p;\n]>\n"
                                                                 : "<!DOCTYPE xbel " + system + ">\n";
        h.write(xbel(raw_mark("file:///&e;", at(2)) + mark(uri(h.real("plain")), at(1)), doctype));
        RunResult r = recent(h, {"--debug"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.find("MARKER"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("fetched"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("MARKER"), std::string::npos) << r.err;
        if (!traced)
            continue;
        const std::string log = h.tmp / "trace";
        // "%file" covers the system calls that take a file name, so an attempt to look at the file
        // would be logged even if it failed.
        std::vector<std::string> argv = {"strace", "-f", "-qq", "-e", "trace=%file", "-o", log, quillfold_binary(),
                                         "--recent"};
        RunOptions options;
        options.env["HOME"] = h.home;
        options.env["XDG_DATA_HOME"] = std::nullopt;
        options.env["ASAN_OPTIONS"] = "detect_leaks=0";  // the leak check cannot run under a tracer
        ASSERT_EQ(run(argv, options).status, 0);
        const std::string calls = read_file(log);
        // Shows that the trace recorded the run. On an empty log the next check would pass without
        // proving anything.
        EXPECT_NE(calls.find("recently-used.xbel"), std::string::npos);
        EXPECT_EQ(calls.find("outside.xml"), std::string::npos) << calls;
    }
    // Comes after the loop, so the output checks have run for all three kinds before the test is
    // marked as skipped.
    if (!traced)
        GTEST_SKIP() << "strace cannot trace here: only the output was checked";
}

// 100 MB of bookmarks of files long gone, real ones at each end: the
// newest real files, read as a stream in little memory.
TEST(Recent, AHugeFileInBoundedMemory)
{
    Home h;
    {
        // The block closes the stream before the first run; otherwise the end of the list could
        // still be in the buffer.
        std::ofstream out(h.xbel, std::ios::binary);
        // The newest file is the very first bookmark: it has to be kept while 100 MB of others
        // pass by, and reading just the end of the list would miss it.
        out << kHead << kOpen << mark(uri(h.real("first and newest")), "2030-01-01T00:00:00Z");
        const std::string gone = "file://" + h.files + "/long/gone/folder/of/some/download-";
        long long written = 0;
        for (int i = 0; written < 100LL << 20; ++i) {
            // The remainder keeps the time within one day, as `at` needs. These files are all of
            // 2024, older than the real ones, and do not exist.
            std::string m = mark(gone + std::to_string(i) + ".pdf", at(i % 80000));
            out << m;
            written += static_cast<long long>(m.size());
        }
        // Counting from 10 to 29 keeps the seconds at two digits, which the time format needs.
        for (int i = 0; i < 20; ++i)
            out << mark(uri(h.real("last" + std::to_string(10 + i))), "2025-01-01T00:00:" + std::to_string(10 + i) + "Z");
        out << "</xbel>\n";
    }
    std::vector<std::string> want = {"first and newest"};
    // The default bound of 17 holds "first and newest" and 16 of the 20 others, last29 down to
    // last14.
    for (int i = 29; want.size() < 17; --i)
        want.push_back("last" + std::to_string(i));
    RunResult r = recent(h, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(recent_labels(r), want);

    RunOptions options;
    options.env["HOME"] = h.home;
    options.env["XDG_DATA_HOME"] = std::nullopt;
    const long kib = peak_kib(h.tmp, {quillfold_binary(), "--recent", "--debug"}, options);
    // Removed as soon as it is measured, ahead of the skip and the check, which could leave the
    // test before a later line.
    std::remove(h.xbel.c_str());
    if (kib < 0)
        GTEST_SKIP() << "no /usr/bin/time: the memory was not measured";
    if (!kSanitized) {  // the sanitizers' shadow memory is not the program's
        // 8 MiB, against a list of 100 MB: the limit cannot be met by a program that holds the
        // whole file.
        EXPECT_LE(kib, 8 * 1024) << "peak resident memory " << kib << " KiB";
    }
}

// One href of 40 MB is held no more than a file of many bookmarks is.
TEST(Recent, OneHugeHrefInBoundedMemory)
{
    Home h;
    // The huge one has the newer time, so it would be listed first if it were accepted. A name of
    // 40 MB is far beyond what the system takes as a path.
    h.write(xbel(mark(uri(h.real("before")), at(1)) + mark(uri(h.files + "/" + std::string(40u << 20, 'x')), at(2))));
    RunOptions options;
    options.env["HOME"] = h.home;
    options.env["XDG_DATA_HOME"] = std::nullopt;
    RunResult r = recent(h, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(recent_labels(r), (std::vector<std::string>{"before"}));
    const long kib = peak_kib(h.tmp, {quillfold_binary(), "--recent"}, options);
    std::remove(h.xbel.c_str());
    if (kib < 0)
        GTEST_SKIP() << "no /usr/bin/time: the memory was not measured";
    if (!kSanitized) {  // the sanitizers' shadow memory is not the program's
        EXPECT_LE(kib, 8 * 1024) << "peak resident memory " << kib << " KiB";
    }
}

// Offsets as GLib reads them: +hh:mm, +hhmm and +hh.
TEST(Recent, OffsetsOfEachFormGlibReads)
{
    Home h;
    // In UTC the middle three are 11:00, 10:45 and 10:40. The plain 10:50 lies between them: if
    // "+0200" or "+02" were ignored, those files would count as 12:45 and 12:40 and move to the
    // top.
    h.write(xbel(mark(uri(h.real("11:30")), "2024-01-01T11:30:00Z") +
                 mark(uri(h.real("colon 11:00")), "2024-01-01T13:00:00+02:00") +
                 mark(uri(h.real("four digits 10:45")), "2024-01-01T12:45:00+0200") +
                 mark(uri(h.real("two digits 10:40")), "2024-01-01T12:40:00+02") +
                 mark(uri(h.real("10:50")), "2024-01-01T10:50:00Z")));
    EXPECT_EQ(recent_labels(recent(h, {})), (std::vector<std::string>{"11:30", "colon 11:00", "10:50",
                                                                       "four digits 10:45", "two digits 10:40"}));
}

// The places menu ends with the recent files, listed with the same
// settings when PekWM runs that entry.
TEST(Recent, PlacesEndWithTheRecentFiles)
{
    Home h;
    std::string body;
    for (int i = 0; i < 6; ++i)
        body += mark(uri(h.real("recent file " + std::to_string(i))), at(i));
    h.write(xbel(body));
    TempDir scratch;
    Recorder recorder(scratch);
    RunOptions options;
    options.env["HOME"] = h.home;
    options.env["XDG_DATA_HOME"] = std::nullopt;
    options.env["XDG_CONFIG_HOME"] = std::nullopt;
    // Given to both the places run and the direct run below, so that their recent lists can be
    // compared byte for byte.
    const std::vector<std::string> settings = {"-f", "1", "-n", "12", "-e", recorder.command()};
    std::vector<std::string> args = {"--places"};
    args.insert(args.end(), settings.begin(), settings.end());
    RunResult places = quillfold(args, options);
    ASSERT_EQ(places.status, 0);
    PekNode menu = listed_directory(places.out);
    ASSERT_FALSE(labels(menu).empty());
    EXPECT_EQ(labels(menu).back(), "Recent files");

    // Used to expand variables in the entry the way PekWM would; the environment of the started
    // process is `options`, and both name the same home.
    const Env env = {{"HOME", h.home}, {"USER", "someone"}};
    std::vector<PekAction> actions = entry_actions(entry(menu, "Recent files"), env, PekwmVersion::v0_1);
    ASSERT_EQ(actions.size(), 1u);
    ASSERT_EQ(actions[0].keyword, "Dynamic");
    RunResult nested = run(action_argv(actions[0], PekwmVersion::v0_1), options);
    EXPECT_EQ(nested.status, 0);
    std::vector<std::string> direct = {"--recent"};
    direct.insert(direct.end(), settings.begin(), settings.end());
    // The reference: the menu reached through the places entry has to equal the one that the same
    // settings print directly.
    RunResult alone = quillfold(direct, options);
    EXPECT_EQ(nested.out, alone.out);
    PekNode listed = listed_directory(nested.out);
    std::vector<std::string> shown = labels(listed);
    ASSERT_EQ(shown.size(), 3u) << nested.out;
    EXPECT_EQ(shown, labels(listed_directory(alone.out)));
    // "recent file 5" has 13 characters, one more than "-n 12" allows, so an uncut label means
    // that the setting was lost on the way.
    EXPECT_LT(shown[0].size(), std::string("recent file 5").size()) << "-n was not handed on";
    // "-f 1" shows three files: 5, 4 and 3. The last one opens by its full path although its label
    // is cut.
    EXPECT_EQ(recorder.pick(listed.children.back()), (std::vector<std::string>{h.files + "/recent file 3"}));
}

TEST(Recent, UsageErrors)
{
    Home h;
    // --recent takes neither a folder nor --places beside it. The status 64 is EX_USAGE of
    // sysexits.h, and nothing is printed that PekWM could take for a menu.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{h.files}, {"--places"}, {"--places", "--debug"}}) {
        RunResult r = recent(h, args);
        EXPECT_EQ(r.status, 64) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
