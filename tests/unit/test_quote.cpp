// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include "pekwm_menu.hpp"
#include "process.hpp"
#include "quote.hpp"

namespace {

// Checks the quoting of labels, actions and shell words, first against fixed results and then by
// sending each hard text through the layers that will undo it. parse_pekwm undoes the string
// quoting, entry_actions expands variables and splits actions, and a real shell undoes
// shell_quote. A text must come out byte for byte as it went in.
const Env kEnv = {{"HOME", "/home/someone"}, {"USER", "someone"}};

// Text that each layer (PekWM's quoted strings, its variables and action
// split, the shell) treats specially somewhere.
const std::vector<std::string> kHardTexts = {
    "plain",      "a b",        "it's",      "q\"q",        "a\\b",     "end\\",     "\\",
    "a;b",        "t\\;u",      "x$_HOME",   "$HOME",       "${HOME}z", "\\$_HOME",  "`id`",
    "$(id)",      "a&b|c>d",    "*?[a]",     "line\nnext",  "tab\there", "-rf",      "%1%",
    "\xff\xfe\x80", "caf\xc3\xa9", "'",        "''\\''",      "$",        ";",         "#not a comment",
};

} // namespace

TEST(Quote, LabelEscapesOnlyBackslashAndQuote)
{
    EXPECT_EQ(quote_label("plain name.txt"), "plain name.txt");
    // The dollar and semicolon stay bare here, unlike in quote_action.
    EXPECT_EQ(quote_label("a\"b\\c$d;e'f"), "a\\\"b\\\\c$d;e'f");
}

TEST(Quote, ActionEscapesForBothPekwmLayers)
{
    EXPECT_EQ(quote_action("Exec rox '/home/u' &"), "Exec rox '/home/u' &");
    // Two backslashes, as two layers each take some away: the string reader leaves \$, and the
    // variable step turns that into a plain dollar.
    EXPECT_EQ(quote_action("$"), "\\\\$");
    EXPECT_EQ(quote_action(";"), "\\\\;");
    // Four become two in the string reader and one in the action step.
    EXPECT_EQ(quote_action("\\"), "\\\\\\\\");
    // One is enough, since a quote is special to the string reader alone.
    EXPECT_EQ(quote_action("\""), "\\\"");
}

TEST(Quote, ShellWordForm)
{
    EXPECT_EQ(shell_quote(""), "''");
    EXPECT_EQ(shell_quote("a b"), "'a b'");
    // A single quote cannot stand inside single quotes, so they close, an escaped quote follows,
    // and they open again.
    EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
    EXPECT_TRUE(is_plain_word("/usr/bin/quillfold"));
    EXPECT_TRUE(is_plain_word("a_b.c:d=e+f,g@h%i-j"));
    EXPECT_FALSE(is_plain_word(""));
    EXPECT_FALSE(is_plain_word("pcmanfm --new-win"));
    EXPECT_FALSE(is_plain_word("$HOME/bin"));
    EXPECT_EQ(shell_quote_if_needed("rox"), "rox");
    EXPECT_EQ(shell_quote_if_needed("/opt/my apps/quillfold"), "'/opt/my apps/quillfold'");
}

TEST(Quote, ShellWordReachesTheShellExactly)
{
    for (const std::string& text : kHardTexts) {
        // The text is an argument and not the format, so %1% and -rf are printed as they are.
        RunResult r = run_shell("printf %s " + shell_quote(text));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, text) << "for " << text;
    }
}

TEST(Quote, LabelReadsBackThroughPekwm)
{
    for (const std::string& text : kHardTexts) {
        auto items = parse_pekwm("Entry = \"" + quote_label(text) + "\" { Icon = \"" + quote_label(text) + "\" }");
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].value, text);
        EXPECT_EQ(items[0].child("Icon")->value, text);
    }
}

// PekWM unescapes the string, expands variables, splits the actions and hands
// the rest to /bin/sh -c: the shell must see exactly the text we built.
TEST(Quote, ActionTextReachesTheShellExactly)
{
    for (const std::string& text : kHardTexts) {
        std::string action = "Exec printf %s " + shell_quote(text);
        auto items = parse_pekwm("Entry = \"x\" { Actions = \"" + quote_action(action) + "\" }");
        ASSERT_EQ(items.size(), 1u);
        std::vector<PekAction> actions = entry_actions(items[0], kEnv, PekwmVersion::v0_1);
        // An unescaped ; in a text such as "a;b" would give two actions here.
        ASSERT_EQ(actions.size(), 1u) << "for " << text;
        EXPECT_EQ(actions[0].keyword, "Exec");
        RunResult r = run_shell(actions[0].rest);
        EXPECT_EQ(r.out, text) << "for " << text;
    }
}

// Settings such as -m are shell text: a $HOME or ; in them is the shell's.
TEST(Quote, ShellSyntaxInSettingsIsLeftToTheShell)
{
    std::string action = "Exec printf %s $HOME; printf %s ' done'";
    auto items = parse_pekwm("Entry = \"x\" { Actions = \"" + quote_action(action) + "\" }");
    std::vector<PekAction> actions = entry_actions(items[0], kEnv, PekwmVersion::v0_1);
    ASSERT_EQ(actions.size(), 1u);
    RunOptions options;
    // kEnv has another HOME, so "/h" shows that the shell, not PekWM, expanded the variable.
    options.env["HOME"] = "/h";
    EXPECT_EQ(run_shell(actions[0].rest, options).out, "/h done");
}
