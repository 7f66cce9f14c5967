// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// quillfold started from a Dynamic line with a cleaned environment, as a
// user may write it (env -i, sudo -u nobody): no PEKWM_CONFIG_PATH. In each
// real PekWM the menu is written for the release that the running PekWM's
// binary names (for any from 0.2 on where the other user may not read
// it), and every pick opens its exact path. The root window's
// _PEKWM_VERSION, which the 0.4 branch and master set, names the same
// release that quillfold reads from the binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "menu_form.hpp"
#include "pekwm_menu.hpp"
#include "pekwm_session.hpp"
#include "pekwm_text.hpp"
#include "process.hpp"
#include "quote.hpp"
#include "real_pekwm.hpp"

namespace {

const char kAsNobody[] = "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";

// The labels of a one-folder listing's items, in order.
std::vector<std::string> listed_labels(const std::string& menu_text)
{
    std::vector<std::string> labels;
    std::vector<PekNode> items = parse_pekwm(menu_text);
    if (items.size() != 1 || items[0].children.size() != 1) {
        ADD_FAILURE() << "not a one-folder listing:\n" << menu_text;
        return labels;
    }
    for (const PekNode& node : items[0].children[0].children) {
        if (node.key == "Entry" || node.key == "Submenu")
            labels.push_back(node.value);
    }
    return labels;
}

int position_of(const std::vector<std::string>& labels, const std::string& label)
{
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == label)
            return static_cast<int>(i);
    }
    ADD_FAILURE() << label << " is not in the menu";
    return 0;
}

// The file that runs menu commands in `build`: pekwm_wm beside its
// launcher (0.2 on), Debian's pekwm for 0.1.18.
std::string window_manager_file(const PekwmBuild& build)
{
    if (build.pekwm.find('/') != std::string::npos)
        return std::filesystem::path(build.pekwm).parent_path() / "pekwm_wm";
    std::string found = run_shell("command -v " + shell_quote(build.pekwm)).out;
    if (!found.empty() && found.back() == '\n')
        found.pop_back();
    return found;
}

bool readable_by_nobody(const std::string& file)
{
    return run_shell(kAsNobody + std::string("test -r ") + shell_quote(file)).status == 0;
}

struct Start {
    std::string what;     // how quillfold is started
    std::string command;  // its words before quillfold's options
    bool other_user;      // runs as nobody
};

class PekwmCleanStart : public RealPekwm {};

} // namespace

TEST_P(PekwmCleanStart, PicksAreExact)
{
    TempDir tmp;
    const std::string dir = tmp.mkdir("top");
    const std::vector<std::string> names = {"two  spaces", "a_$x", "it's &"};
    for (const std::string& name : names)
        tmp.write("top/" + name);
    tmp.mkdir("top/sub");  // its nested run gets the release found
    const std::string copy = tmp / "quillfold-copy";  // where nobody may run it
    std::filesystem::copy_file(QUILLFOLD_BIN, copy);
    ::chmod(copy.c_str(), 0755);
    std::vector<Start> starts = {{"env -i", "env -i " + shell_quote(QUILLFOLD_BIN), false}};
    if (running_as_root()) {
        if (run_shell("command -v sudo").status == 0)
            starts.push_back({"sudo -u nobody", "sudo -n -u nobody " + shell_quote(copy), true});
        starts.push_back({"setpriv as nobody, env -i", kAsNobody + std::string("env -i ") + shell_quote(copy), true});
    }
    CallLog log(tmp);
    std::vector<RootItem> root;
    for (std::size_t i = 0; i < starts.size(); ++i)
        root.push_back({std::to_string(i), starts[i].command + " -m " + log.command() + " -e " + log.command() + " " +
                                               shell_quote(dir) + " | tee " +
                                               shell_quote(tmp / ("printed-" + std::to_string(i)))});
    const bool nobody_reads = readable_by_nobody(window_manager_file(build));
    PekwmSession pekwm(build, tmp, root);
    std::size_t calls = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const Start& start = starts[i];
        const PekwmVersion want = !start.other_user || nobody_reads || reading() == PekwmVersion::v0_1
                                      ? reading()
                                      : PekwmVersion::any_from_0_2;
        for (const std::string& name : names) {
            pekwm.openMenu(static_cast<int>(i), {0});
            const std::string printed = read_file(tmp / ("printed-" + std::to_string(i)));
            if (&name == &names.front()) {
                EXPECT_EQ(written_for(printed), as_written_for(want)) << start.what;
            }
            pekwm.pick(position_of(listed_labels(printed), shown_label(name, want)));
            auto got = log.waitForCalls(++calls);
            ASSERT_EQ(got.size(), calls) << "picking " << name << " ran nothing, " << start.what;
            EXPECT_EQ(got.back(), (std::vector<std::string>{dir + "/" + name})) << start.what;
            pekwm.closeMenus();
        }
    }
}

// The release that PekWM itself puts on the root window, where it does.
TEST_P(PekwmCleanStart, TheRootWindowNamesTheSameRelease)
{
    TempDir tmp;
    PekwmSession pekwm(build, tmp, {{"x", "true"}});
    const std::string named = pekwm.rootText("_PEKWM_VERSION");
    const std::string& version = build.version;
    const bool sets_it = version != "0.1.18" && version != "0.2.1" && version != "0.3.2" && version != "0.4.1";
    if (!sets_it) {
        EXPECT_EQ(named, "") << "PekWM " << version << " sets no _PEKWM_VERSION";
        return;
    }
    ASSERT_NE(named, "") << "PekWM " << version << " sets _PEKWM_VERSION";
    EXPECT_EQ(reading_of_build(named), reading()) << named;
    EXPECT_EQ(release_named_in(window_manager_file(build)), reading()) << "quillfold reads another release";
    if (version.size() > 4 && version.compare(version.size() - 4, 4, "-git") == 0) {
        EXPECT_EQ(named.size(), 6 + 40u) << "built from git, it names its commit: " << named;
    }
}

INSTANTIATE_FOR_EACH_PEKWM(PekwmCleanStart);
