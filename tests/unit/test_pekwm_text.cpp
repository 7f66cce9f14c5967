// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include "lead_bytes.hpp"
#include "menu.hpp"
#include "pekwm_menu.hpp"
#include "pekwm_text.hpp"
#include "process.hpp"
#include "quote.hpp"

namespace {

// Takes label and command text through the whole trip from a menu to PekWM. Text is written for
// one release by shown_label, Menu or MenuEntry, parsed back with parse_pekwm, and then read as
// that release would by drawn_label, or by entry_actions and action_argv, whose result is really
// run. The padding of lone lead bytes is checked apart, by running shell text before and after it.
// kEnv is the environment handed to those readings.
const Env kEnv = {{"HOME", "/home/someone"}};

} // namespace

TEST(PekwmText, LabelsAsEachReleaseShowsThem)
{
    using V = PekwmVersion;
    const std::string dollar = kDollarStandIn, nl = kNewlineStandIn, tab = kTabStandIn, bad = kNotUtf8StandIn;
    struct Case {
        std::string text;
        std::string v01, v03, v04;  // what to write for 0.1 and 0.2, 0.3, 0.4 and later
    };
    const std::vector<Case> cases = {
        {"plain", "plain", "plain", "plain"},
        {"my_file_2", "my_file_2", "my_file_2", "my__file_2"},
        {"_", "_", "_", "__"},
        {"\xc3_x_", bad + "_x_", bad + "_x_", bad + "__x_"},  // not UTF-8: a stand-in, then the first _
        {"$HOME", "$HOME", dollar + "HOME", dollar + "HOME"},
        {"a$", "a$", "a" + dollar, "a" + dollar},
        {"\\$x", "\\$x", "\\$x", "\\$x"},                    // expands nothing after a backslash
        {"\\\\$x", "\\\\$x", "\\\\" + dollar + "x", "\\\\" + dollar + "x"},
        {"a\nb\tc", "a" + nl + "b" + tab + "c", "a" + nl + "b" + tab + "c", "a" + nl + "b" + tab + "c"},
        {"$_x_", "$_x_", dollar + "_x_", dollar + "__x_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_label(c.text, V::v0_1), c.v01) << c.text;
        // 0.2 has no column of its own, as it must give just what 0.1 gives.
        EXPECT_EQ(shown_label(c.text, V::v0_2), c.v01) << c.text;
        EXPECT_EQ(shown_label(c.text, V::v0_3), c.v03) << c.text;
        EXPECT_EQ(shown_label(c.text, V::v0_4), c.v04) << c.text;
    }
}

// Whatever the label, each release draws what shown_label says, warns of
// nothing, and only the stand-ins differ from the text.
TEST(PekwmText, DrawnLabelsNeverExpandOrWarn)
{
    std::vector<std::string> texts = lead_byte_texts();
    for (const char* text : {"${HOME}", "$@ATOM", "$&res", "$$", "a$ b", "${", "x_$_y", "q\"q\\", "__", "a_\xc3"})
        texts.push_back(text);
    for (PekwmVersion version : all_pekwm_versions()) {
        for (const std::string& text : texts) {
            Menu menu("root", "");
            menu.addNothingEntry(text, "", false);
            std::ostringstream out;
            menu.printMenu(true, version, out);
            std::vector<PekNode> items = parse_pekwm(out.str());
            ASSERT_EQ(all_entries(items).size(), 1u);
            std::vector<std::string> warnings;
            std::string drawn = drawn_label(all_entries(items)[0]->value, kEnv, version, &warnings);
            // Compared with an empty list, not tested with empty(), so that a failure prints the
            // warnings themselves.
            EXPECT_EQ(warnings, std::vector<std::string>{}) << text;
            // The wanted text stops at 0.3's form, because 0.4 draws the doubled underscore as
            // one: "__" is written "___" and must be drawn "__" again. This relies on the releases
            // comparing in order.
            std::string want = shown_label(text, PekwmVersion::v0_3 > version ? version : PekwmVersion::v0_3);
            EXPECT_EQ(drawn, want) << text << " in " << pekwm_version_name(version);
        }
    }
}

// A command and a path of any bytes reach the program exactly, whichever
// release runs the entry.
TEST(PekwmText, ActionsRunExactlyInEachRelease)
{
    std::vector<std::string> texts = lead_byte_texts();
    for (const char* text : {"plain", "a b", "it's", "q\"q", "a\\b", "end\\", "a;b", "x$_HOME", "$(id)", "`id`",
                             "a&b|c>d", "line\nnext", "tab\there", "-rf", "%1%", "''\\''"})
        texts.push_back(text);
    for (PekwmVersion version : all_pekwm_versions()) {
        for (const std::string& text : texts) {
            // Two words from one text: in the first the closing quote comes right after the text's
            // last byte, in the second a "2" does. The "|" shows where the words part, so "a b"
            // must print "a b|a b2".
            MenuEntry entry("x", "Exec", "printf '%s|%s'", shell_quote(text) + " " + shell_quote(text + "2"), false,
                            "");
            auto items = parse_pekwm(entry.getString(version));
            std::vector<PekAction> actions = entry_actions(items.at(0), kEnv, version);
            ASSERT_EQ(actions.size(), 1u) << text << " in " << pekwm_version_name(version);
            RunResult r = run(action_argv(actions[0], version));
            EXPECT_EQ(r.out, text + "|" + text + "2") << "in " << pekwm_version_name(version);
        }
    }
}

// The quotes that follow a lone lead byte mean nothing to the shell, in
// each of its quoting contexts.
TEST(PekwmText, PaddingLeavesShellTextMeaningTheSame)
{
    const std::vector<std::string> texts = {
        "printf %s \xc3\\;",        "printf %s '\xc3\\'",      "printf %s \"\xc3\\\\$HOME\"", "printf %s \\\xc3x",
        "printf %s \"\\\xc3\"",     "printf %s \xfc\"a b\"",   "printf %s '\xf0''x'\xe9",     "printf %s caf\xc3\xa9",
        "printf %s \"'\xc3'\"",     "printf %s '\"\xc3\"'",    "printf '%s\\n' a\xc3 b",
    };
    RunOptions options;
    // Both runs get the same fixed HOME, so the text that expands $HOME can be compared.
    options.env["HOME"] = "/h";
    for (const std::string& text : texts) {
        std::string padded = pad_lead_bytes(text);
        // The quick check and the padding must agree: one says yes exactly when the other changes
        // the text.
        EXPECT_EQ(needs_lead_padding(text), padded != text) << text;
        EXPECT_EQ(run_shell(padded, options).out, run_shell(text, options).out) << text;
    }
    EXPECT_EQ(pad_lead_bytes("'\xc3\\'"), "'\xc3''\\'");
    // Quotes go in by pairs, to leave the quoting as it was: 0xc3 lacks one byte and gets two,
    // 0xf0 lacks three and gets four.
    EXPECT_EQ(pad_lead_bytes("\"\xf0\""), "\"\xf0\"\"\"\"\"");
    // A lead byte that has its continuation byte is a whole character and gets nothing.
    EXPECT_EQ(pad_lead_bytes("caf\xc3\xa9"), "caf\xc3\xa9");
}

TEST(PekwmText, ExecIsShellExecFromTwoOn)
{
    EXPECT_EQ(action_keyword("Exec", PekwmVersion::v0_1), "Exec");
    for (PekwmVersion version : {PekwmVersion::v0_2, PekwmVersion::v0_3, PekwmVersion::v0_4}) {
        EXPECT_EQ(action_keyword("Exec", version), "ShellExec");
        EXPECT_EQ(action_keyword("Dynamic", version), "Dynamic");
        EXPECT_EQ(action_keyword("NO", version), "NO");
    }
}
