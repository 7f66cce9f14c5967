// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --apps and --open-with in each real PekWM release: picking a file, or an
// entry of its "Open with" submenu, hands the application its exact path.
#include <gtest/gtest.h>

#include "pekwm_session.hpp"
#include "quote.hpp"
#include "real_pekwm.hpp"

namespace {

// Names with every byte the layers read: the shell, PekWM's quoted strings
// and variables, the desktop entry's field codes.
const std::vector<std::string> kHardNames = {
    "a blank", "it's", "q\"q", "back\\slash", "dollar$", "x$_HOME", "`id`", "a;b", "50%", "%f %u", "-rf",
    "caf\xc3\xa9", "new\nline", "\xc3\\x", "\xe9\"q", "\xf0$_HOME",
};

// A home of its own MIME database and applications, and no others: its
// type's files ("*.qft") open with "Judge" (the default), then "Other" and
// the terminal application "Term", each the recorder with a flag of its own.
class PekwmApps : public RealPekwm {
protected:
    void SetUp() override
    {
        RealPekwm::SetUp();
        if (IsSkipped())
            return;
        tmp.mkdir(".config");
        tmp.mkdir(".local");
        tmp.mkdir(".local/share");
        tmp.mkdir(".local/share/applications");
        tmp.mkdir(".local/share/mime");
        tmp.write(".local/share/mime/globs2", "50:application/x-qft:*.qft\n");
        tmp.write(".config/mimeapps.list",
                  "[Default Applications]\napplication/x-qft=judge.desktop\n"
                  "[Added Associations]\napplication/x-qft=judge.desktop;other.desktop;term.desktop;\n");
        const auto entry = [&](const std::string& id, const std::string& name, const std::string& exec,
                               bool terminal) {
            tmp.write(".local/share/applications/" + id,
                      "[Desktop Entry]\nType=Application\nName=" + name +
                          "\nMimeType=application/x-qft;\nExec=" + exec + "\n" + (terminal ? "Terminal=true\n" : ""));
        };
        entry("judge.desktop", "Judge", log.command() + " --judge %f", false);
        entry("other.desktop", "Other", log.command() + " --other %U", false);
        entry("term.desktop", "Term", log.command() + " --term %F", true);
        dir = tmp.mkdir("hard");
        for (const std::string& name : kHardNames)
            tmp.write("hard/" + name + ".qft");
    }

    std::vector<std::pair<std::string, std::string>> env() const
    {
        return {{"XDG_CONFIG_HOME", tmp / ".config"},
                {"XDG_DATA_HOME", tmp / ".local/share"},
                {"XDG_CONFIG_DIRS", tmp / "none"},
                {"XDG_DATA_DIRS", tmp / "none"},
                {"XDG_CACHE_HOME", tmp / ".cache"},
                {"XDG_CURRENT_DESKTOP", ""}};
    }

    std::string quillfold(const std::string& options) const
    {
        return shell_quote_if_needed(QUILLFOLD_BIN) + " -f 50 -e " + log.command() + " " + options + " " +
               shell_quote(dir);
    }

    // Where the file `name` stands in the listing, after `top` top entries.
    int position(const std::string& name, int top = 1) const
    {
        std::vector<std::string> order = listing_order(dir);
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i] == name)
                return static_cast<int>(i) + top;
        }
        ADD_FAILURE() << name << " not in " << dir;
        return 0;
    }

    TempDir tmp;
    CallLog log{tmp};
    std::string dir;
};

} // namespace

TEST_P(PekwmApps, PickingAFileOpensItInItsDefaultApplication)
{
    PekwmSession pekwm(build, tmp, {{"Files", quillfold("--apps")}}, env());
    std::size_t calls = 0;
    for (const std::string& name : kHardNames) {
        pekwm.openMenu(0, {0});
        pekwm.pick(position(name + ".qft"));
        auto got = log.waitForCalls(++calls);
        ASSERT_EQ(got.size(), calls) << "picking " << name << " ran nothing";
        EXPECT_EQ(got.back(), (std::vector<std::string>{"--judge", dir + "/" + name + ".qft"}));
        pekwm.closeMenus();
    }
}

TEST_P(PekwmApps, TheOpenWithSubmenuOpensItInEachApplication)
{
    PekwmSession pekwm(build, tmp, {{"Files", quillfold("--open-with --terminal=" + log.command())}}, env());
    std::size_t calls = 0;
    for (const std::string& name : kHardNames) {
        const std::string path = dir + "/" + name + ".qft";
        pekwm.openMenu(0, {0, position(name + ".qft", 2)});  // Open in, Terminal here
        if (calls == 0)
            pekwm.screenshot("quillfold-open-with");
        pekwm.pick(0);
        auto got = log.waitForCalls(++calls);
        ASSERT_EQ(got.size(), calls) << "Open of " << name << " ran nothing";
        EXPECT_EQ(got.back(), (std::vector<std::string>{"--judge", path}));
        pekwm.closeMenus();
    }
    // The others, the terminal one and -e, for one hard name.
    const std::string name = "it's $x";
    tmp.write("hard/" + name + ".qft");
    const std::string path = dir + "/" + name + ".qft";
    const std::vector<std::vector<std::string>> expected = {
        {"--other", path}, {"-e", log.command(), "--term", path}, {path}};
    for (std::size_t item = 1; item <= expected.size(); ++item) {
        pekwm.openMenu(0, {0, position(name + ".qft", 2)});  // Open in, Terminal here
        pekwm.pick(static_cast<int>(item));
        auto got = log.waitForCalls(++calls);
        ASSERT_EQ(got.size(), calls) << "item " << item << " ran nothing";
        EXPECT_EQ(got.back(), expected[item - 1]) << "item " << item;
        pekwm.closeMenus();
    }
}

INSTANTIATE_FOR_EACH_PEKWM(PekwmApps);
