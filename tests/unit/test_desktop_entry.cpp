// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "desktop_entry.hpp"
#include "mime_apps.hpp"
#include "tempdir.hpp"

namespace {

using Words = std::vector<std::string>;

// Checks how desktop entries and MIME association lists are read, and how an entry becomes a
// command to run. The entry tests feed text through parsed(), with a context that stands in for
// the user's locale, desktops and PATH, so the machine's own settings play no part. An Exec line
// goes through three steps, tested apart: key-file escapes, then splitting into words by the
// quoting rules, then field codes replaced in app_command(). The last tests follow MIME types
// through list parsing, the merging of one folder's lists, and the search order over aliases and
// parents.
EntryContext context_of(const std::string& locale = "", Words desktops = {}, Words path = {})
{
    EntryContext context;
    context.locale = locale;
    context.desktops = std::move(desktops);
    context.path = std::move(path);
    return context;
}

// Puts the group header in front of the body, so a test that needs text before it, or no such
// group, must call parse_desktop_entry() itself. The default context has no locale, no desktops
// and no PATH folders.
Result<DesktopEntry> parsed(const std::string& body, const EntryContext& context = context_of())
{
    return parse_desktop_entry("[Desktop Entry]\n" + body, "app.desktop", "/apps/app.desktop", context);
}

// Within double quotes a backslash is dropped only before a quote, backtick, "$" or another
// backslash, so \n there keeps both characters. Within single quotes everything stands as it is,
// and outside quotes a backslash takes the next character literally. Quoted and bare parts that
// touch make one word: x"y z"w gives "xy zw". "%%" is left alone, since app_command() deals with
// it.
TEST(ExecQuoting, UnquotesWordsAsTheRulesSay)
{
    struct Case {
        const char* exec;  // after the key-file escapes
        Words words;
    } cases[] = {
        {"gedit %U", {"gedit", "%U"}},
        {"  a \t b  ", {"a", "b"}},
        {"\"/opt/my app/run\" --x %f", {"/opt/my app/run", "--x", "%f"}},
        {R"(echo "a \"b\" \`c\` \$d \\e")", {"echo", R"(a "b" `c` $d \e)"}},
        {R"(echo "keep \n backslash")", {"echo", R"(keep \n backslash)"}},
        {"sh -c 'a \"b\" $c'", {"sh", "-c", "a \"b\" $c"}},
        {R"(a\ b c\"d)", {"a b", "c\"d"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {"a %%u 100%%", {"a", "%%u", "100%%"}},
    };
    for (const Case& c : cases) {
        const auto words = unquote_exec(c.exec);
        ASSERT_TRUE(words) << c.exec;
        EXPECT_EQ(*words, c.words) << c.exec;
    }
    // Each ends inside a quote or right after a backslash. In the last one the second quote is
    // escaped, so it doesn't close the first.
    for (const char* bad : {"a \"b", "a 'b", "a \\", "\"a\\\""})
        EXPECT_FALSE(unquote_exec(bad)) << bad;
}

TEST(ExecQuoting, KeyFileEscapesComeFirst)
{
    // Exec=... "a\\\\b" in the file: the key file gives "a\\b", the quoting a\b.
    const auto entry = parsed("Type=Application\nName=A\nExec=run \"a\\\\\\\\b\" \\s x\\ty %f\n");
    ASSERT_TRUE(entry) << entry.reason();
    // \s and \t turn into a blank and a tab before the line is split: the first vanishes between
    // words, the second parts "x" from "y". Were the line split first, "x\ty" would stay one word.
    EXPECT_EQ(entry->app.exec, (Words{"run", "a\\b", "x", "y", "%f"}));
    // An escape that the key file doesn't know makes the whole entry fail, rather than being kept
    // as written.
    EXPECT_FALSE(parsed("Type=Application\nName=A\nExec=run \\q\n"));
}

TEST(DesktopEntry, ReadsTheKeysThatMatter)
{
    const auto entry = parsed("Type=Application\nName=Editor\nName[de]=Bearbeiter\nName[de_AT]=Editor AT\n"
                              "Name[de@euro]=Euro\nIcon=accessories-text-editor\nExec=edit %F\n"
                              "MimeType=text/plain;text/x-c\\;odd;;\nTerminal=true\nNoDisplay=true\n"
                              "# a comment\n[Desktop Action new]\nName=Other\nExec=other\n",
                              context_of("de_AT@euro"));
    ASSERT_TRUE(entry) << entry.reason();
    EXPECT_TRUE(entry->application);
    // For de_AT@euro there is no exact name, so de_AT is taken ahead of de@euro and de. The Name
    // and Exec of the action group further down must not replace the entry's own.
    EXPECT_EQ(entry->app.name, "Editor AT");
    EXPECT_EQ(entry->app.icon, "accessories-text-editor");
    EXPECT_EQ(entry->app.exec, (Words{"edit", "%F"}));
    // The escaped semicolon belongs to the type's name, and the empty item from the doubled one at
    // the end is dropped.
    EXPECT_EQ(entry->mimeTypes, (Words{"text/plain", "text/x-c;odd"}));
    EXPECT_TRUE(entry->app.terminal);
    EXPECT_TRUE(entry->noDisplay);  // still opens files, as in GLib
    EXPECT_EQ(entry->app.id, "app.desktop");
    EXPECT_EQ(entry->app.file, "/apps/app.desktop");
}

TEST(DesktopEntry, NameByLocale)
{
    const std::string body = "Type=Application\nExec=x\nName=C\nName[sr]=sr\nName[sr@latin]=sr latin\n"
                             "Name[sr_RS]=sr RS\nName[pt_BR]=pt BR\n";
    // Names are tried from language with country and modifier, to language with country, language
    // with modifier, language alone, and last the plain Name. So sr_ME@latin finds sr@latin, as
    // nothing is given for sr_ME. pt_PT does not borrow the name for pt_BR: with no plain "pt" it
    // falls back to "C".
    struct Case {
        const char* locale;  // as the environment gives it
        const char* name;
    } cases[] = {
        {"C", "C"},           {"POSIX", "C"},           {"sr_RS.UTF-8@latin", "sr RS"}, {"sr_ME@latin", "sr latin"},
        {"sr_ME", "sr"},      {"sr", "sr"},             {"pt_PT.UTF-8", "C"},           {"pt_BR.UTF-8", "pt BR"},
        {"fr_FR.UTF-8", "C"},
    };
    for (const Case& c : cases) {
        const auto entry = parsed(body, context_of(locale_without_encoding(c.locale)));
        ASSERT_TRUE(entry) << c.locale;
        EXPECT_EQ(entry->app.name, c.name) << c.locale;
    }
}

TEST(DesktopEntry, WhichEntriesAreUsed)
{
    TempDir tmp;
    tmp.mkdir("bin");
    const std::string tool = tmp.write("bin/tool", "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0755);
    tmp.write("bin/plain", "not executable");
    // The first PATH folder doesn't exist, so the search has to go on to the second. Two desktops
    // are current, and a match with either counts: GNOME is enough for OnlyShowIn=KDE;GNOME;.
    const EntryContext context = context_of("", {"XFCE", "GNOME"}, {tmp / "none", tmp / "bin"});
    struct Case {
        const char* keys;
        // In the rows below, these flags follow the keys in this order. "bin/tool" has a slash but
        // is not absolute, and counts as not found although bin/tool exists below the test's
        // folder.
        bool application, hidden, shown, tryExec;
    } cases[] = {
        {"Type=Application", true, false, true, true},
        {"Type=Link\nURL=x", false, false, true, true},
        {"Hidden=true", true, true, true, true},
        {"OnlyShowIn=KDE;LXQt;", true, false, false, true},
        {"OnlyShowIn=KDE;GNOME;", true, false, true, true},
        {"NotShowIn=XFCE;", true, false, false, true},
        {"NotShowIn=KDE;", true, false, true, true},
        {"TryExec=tool", true, false, true, true},
        {"TryExec=plain", true, false, true, false},
        {"TryExec=missing", true, false, true, false},
        {"TryExec=bin/tool", true, false, true, false},
    };
    for (const Case& c : cases) {
        std::string keys = c.keys;
        // Rows that name no type get Application, so that each row can show just the key it is
        // about.
        if (keys.find("Type=") == std::string::npos)
            keys = "Type=Application\n" + keys;
        keys += "\nName=N\nExec=run %f\n";
        const auto entry = parsed(keys, context);
        ASSERT_TRUE(entry) << c.keys << ": " << entry.reason();
        EXPECT_EQ(entry->application, c.application) << c.keys;
        EXPECT_EQ(entry->hidden, c.hidden) << c.keys;
        // For links and hidden entries the last two flags are not compared, so their values in
        // those rows mean nothing.
        if (!c.application || c.hidden)
            continue;
        EXPECT_EQ(entry->shown, c.shown) << c.keys;
        EXPECT_EQ(entry->tryExecFound, c.tryExec) << c.keys;
    }
    const std::string absolute = "TryExec=" + tool + "\nType=Application\nName=N\nExec=x\n";
    EXPECT_TRUE(parsed(absolute, context)->tryExecFound);
}

TEST(DesktopEntry, BrokenFilesSayWhy)
{
    const char* broken[] = {
        "Type=Application\nName=A\nExec=a \"b\n",         // unterminated quote
        "Type=Application\nName=A\n",                     // no Exec
        "Type=Application\nName=A\nExec=a\nthis line\n",  // not a key
        "Type=Application\nName=\xff\nExec=a\n",          // not UTF-8
        "Type=Application\nName=A\nExec=a\nTerminal=yes\n",
        "Type=Application\nName=A\nExec=a\n[Desktop Entry]\nName=B\n",
    };
    for (const char* body : broken) {
        const auto entry = parsed(body);
        EXPECT_FALSE(entry) << body;
        // A refusal without a reason would leave the user unable to tell which part of the file is
        // wrong.
        EXPECT_FALSE(entry.reason().empty());
    }
    // Called directly because parsed() would put the header first. Here a key stands before any
    // group, and in the next line the desktop entry's group is absent.
    EXPECT_FALSE(parse_desktop_entry("Name=A\n[Desktop Entry]\n", "a.desktop", "a", context_of()));
    EXPECT_FALSE(parse_desktop_entry("[Other]\nName=A\n", "a.desktop", "a", context_of()));
    // A key repeated: the last one, as GKeyFile keeps it.
    EXPECT_EQ(parsed("Type=Application\nName=A\nName=B\nExec=a\n")->app.name, "B");
}

TEST(FieldCodes, EachCodeAndTheFileAsOneWord)
{
    DesktopApp app;
    app.name = "My App";
    app.icon = "my-icon";
    app.file = "/usr/share/applications/my app.desktop";
    // Holds blanks, quotes, shell characters, a newline, a byte that is not UTF-8 and a "%f" of
    // its own. It must come out unchanged as one word, so the codes inside the name must not be
    // expanded in turn.
    const std::string file = "/tmp/a b\"c'$HOME%f\n`x`;\xff.txt";
    // The file is put in once: the first file code takes it, later ones give nothing, and a word
    // left empty that way is dropped. So "a%fb%uc" becomes "a", the file, then "bc". "%%f" is a
    // literal "%f" and not a file code, while unknown codes and a lone "%" vanish.
    struct Case {
        Words exec;
        Words command;
    } cases[] = {
        {{"app", "%f"}, {"app", file}},
        {{"app", "%F"}, {"app", file}},
        {{"app", "%u"}, {"app", file}},  // a path, as GLib's launch gives a local file
        {{"app", "%U", "--", "%f"}, {"app", file, "--"}},
        {{"app", "--file=%f"}, {"app", "--file=" + file}},
        {{"app", "%i", "%c", "%k"}, {"app", "--icon", "my-icon", "My App", app.file, file}},
        {{"app", "--name=%c"}, {"app", "--name=My App", file}},
        {{"app", "%%", "100%%", "%%f", "%f"}, {"app", "%", "100%", "%f", file}},
        {{"app", "%d", "%D", "%n", "%N", "%v", "%m", "%f"}, {"app", file}},
        {{"app", "x%dy", "%q", "%", "%d%v", "%f"}, {"app", "xy", file}},
        {{"app"}, {"app", file}},  // no file code: the file last, as GLib does
        {{"app", "a%fb%uc"}, {"app", "a" + file + "bc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app_command([&] { DesktopApp a = app; a.exec = c.exec; return a; }(), file), c.command)
            << c.exec.back();
    // Without an icon "%i" has to give no words at all: a bare "--icon" would swallow the file
    // name as its value.
    app.icon.clear();
    app.exec = {"app", "%i", "%f"};
    EXPECT_EQ(app_command(app, "f"), (Words{"app", "f"}));
}

TEST(MimeList, ReadsGroupsAndLists)
{
    const auto groups = parse_mime_list("# comment\n[Default Applications]\ntext/plain=a.desktop;b.desktop\n"
                                        "image/png = c.desktop\n\n[Added Associations]\ntext/plain=d.desktop;;\n"
                                        "[Removed Associations]\ntext/plain=e.desktop;\n");
    ASSERT_TRUE(groups) << groups.reason();
    using Keys = std::vector<std::pair<std::string, Words>>;
    // Keys come back in file order, text/plain before image/png, which a sorted map would turn
    // round. Blanks around "=" are taken off.
    EXPECT_EQ(groups->at("Default Applications"),
              (Keys{{"text/plain", {"a.desktop", "b.desktop"}}, {"image/png", {"c.desktop"}}}));
    EXPECT_EQ(groups->at("Added Associations"), (Keys{{"text/plain", {"d.desktop"}}}));
    EXPECT_EQ(groups->at("Removed Associations"), (Keys{{"text/plain", {"e.desktop"}}}));
    // A key before the first group fails, and so does a line without "=".
    EXPECT_FALSE(parse_mime_list("text/plain=a.desktop\n"));
    EXPECT_FALSE(parse_mime_list("[Added Associations]\nno equals sign\n"));
}

TEST(MimeList, OneFolderAsGLibMergesItsFiles)
{
    MimeFamily family;
    // With this alias the first list's default for text/x-alias is stored under text/plain, where
    // it meets the defaults of the second list.
    family.addAliases("text/x-alias text/plain\n");
    AssociationFolder folder;
    // The desktop's own list first: its removal keeps mimeapps.list's and
    // the cache's additions out; its default comes first.
    folder.addList(*parse_mime_list("[Removed Associations]\ntext/plain=r.desktop\n"
                                    "[Default Applications]\ntext/x-alias=d1.desktop\n"),
                   family, true, false);
    folder.addList(*parse_mime_list("[Added Associations]\ntext/plain=r.desktop;a.desktop\n"
                                    "[Default Applications]\ntext/plain=d2.desktop;d1.desktop\n"),
                   family, true, false);
    // The last argument marks this list as the cache: its [MIME Cache] group counts as additions
    // and its [Added Associations] is passed over. Of c, a and r only c is new, since a was added
    // before and r was removed.
    folder.addList(*parse_mime_list("[MIME Cache]\ntext/plain=c.desktop;a.desktop;r.desktop\n"
                                    "[Added Associations]\ntext/plain=ignored.desktop\n"),
                   family, true, true);
    const MimeTweaks& tweaks = folder.tweaks.at("text/plain");
    // d1 was already there from the first list, so the second adds only d2 behind it: the earlier
    // place wins and nothing is listed twice.
    EXPECT_EQ(tweaks.defaults, (Words{"d1.desktop", "d2.desktop"}));
    EXPECT_EQ(tweaks.added, (Words{"a.desktop", "c.desktop"}));
    EXPECT_EQ(tweaks.removed, (Words{"r.desktop"}));
}

TEST(MimeFamily, CanonicalTypesAndParents)
{
    MimeFamily family;
    family.addAliases("application/x-alias application/x-shellscript\ntext/x-old text/x-c\n");
    family.addSubclasses("application/x-shellscript application/x-executable\n"
                         "application/x-shellscript text/plain\ntext/x-c text/plain\n"
                         "application/x-executable application/octet-stream\n");
    // The alias is replaced by its real type, then the parents follow level by level. Both direct
    // parents of the shell script come before application/octet-stream, which is a parent's
    // parent; going depth first would put it ahead of text/plain.
    EXPECT_EQ(family.lookupOrder("application/x-alias"),
              (Words{"application/x-shellscript", "application/x-executable", "text/plain",
                     "application/octet-stream"}));
    EXPECT_EQ(family.lookupOrder("text/x-old"), (Words{"text/x-c", "text/plain"}));
    // A type that neither list mentions is still looked up, as itself alone.
    EXPECT_EQ(family.lookupOrder("image/png"), (Words{"image/png"}));
}

} // namespace
