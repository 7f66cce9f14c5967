// quillfold's menus in the real PekWM: what it shows, and what picking runs.
#include <gtest/gtest.h>

#include "pekwm_session.hpp"
#include "quote.hpp"

namespace {

const std::vector<std::string> kHardNames = {
    "a blank", "it's", "q\"q", "back\\slash", "dollar$", "x$_HOME", "`id`", "a;b", "amp&er", "-rf",
    "caf\xc3\xa9 \xc3\xbcn\xc3\xaf", std::string(200, 'n'), "new\nline",
};

std::string quillfold(const std::string& options, const std::string& dir)
{
    return shell_quote_if_needed(QUILLFOLD_BIN) + " " + options + " " + shell_quote(dir);
}

// Where each name stands in the listing: after the one top entry, in the
// directory's own order.
int position(const std::string& dir, const std::string& name)
{
    std::vector<std::string> order = listing_order(dir);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == name)
            return static_cast<int>(i) + 1;
    }
    ADD_FAILURE() << name << " not in " << dir;
    return 0;
}

} // namespace

TEST(PekwmQuillfold, PickingAFileOpensItsExactPath)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("hard");
    for (const std::string& name : kHardNames)
        tmp.write("hard/" + name);
    CallLog log(tmp);
    PekwmSession pekwm(tmp, {{"Files", quillfold("-m " + log.command() + " -e " + log.command(), dir)}});

    std::size_t calls = 0;
    for (const std::string& name : kHardNames) {
        pekwm.openMenu(0, {0});
        if (calls == 0)
            pekwm.screenshot("quillfold-files");
        pekwm.pick(position(dir, name));
        auto got = log.waitForCalls(++calls);
        ASSERT_EQ(got.size(), calls) << "picking " << name << " ran nothing";
        EXPECT_EQ(got.back(), (std::vector<std::string>{dir + "/" + name}));
        pekwm.closeMenus();
    }
    pekwm.openMenu(0, {0});
    pekwm.pick(0);
    auto got = log.waitForCalls(++calls);
    ASSERT_EQ(got.size(), calls);
    EXPECT_EQ(got.back(), (std::vector<std::string>{dir}));
}

// A sub-directory beyond the bound shows as the submenu its nested run
// prints; the nested run keeps a folder command that holds a blank.
TEST(PekwmQuillfold, NestedLevelsRunWithTheSameSettings)
{
    TempDir tmp;
    std::string top = tmp.mkdir("top");
    std::string sub = tmp.mkdir("top/sub dir's $x");
    tmp.write("top/sub dir's $x/inner;1");
    CallLog log(tmp);
    const std::string dirman = log.command() + " --flag";
    PekwmSession pekwm(tmp, {{"Nested", quillfold("-m " + shell_quote(dirman) + " -e " + log.command(), top)}});

    pekwm.openMenu(0, {0, 1});
    pekwm.screenshot("quillfold-nested");
    pekwm.pick(1);
    auto got = log.waitForCalls(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::string>{sub + "/inner;1"}));
    pekwm.closeMenus();

    pekwm.openMenu(0, {0, 1});
    pekwm.pick(0);
    got = log.waitForCalls(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (std::vector<std::string>{"--flag", sub}));
}

TEST(PekwmQuillfold, StaticSubmenusWithTwoLevels)
{
    TempDir tmp;
    std::string top = tmp.mkdir("top");
    tmp.mkdir("top/a");
    tmp.mkdir("top/a/b");
    tmp.write("top/a/f.txt");
    tmp.write("top/a/b/g.txt");
    CallLog log(tmp);
    PekwmSession pekwm(tmp, {{"Static", quillfold("-l 2 -m " + log.command() + " -e " + log.command(), top)}});

    pekwm.openMenu(0, {0, 1});  // top, then its static submenu a
    pekwm.screenshot("quillfold-static");
    pekwm.pick(2);              // a: Open in, b, f.txt
    auto got = log.waitForCalls(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::string>{top + "/a/f.txt"}));
    pekwm.closeMenus();

    pekwm.openMenu(0, {0, 1, 1});  // into b, the nested level under a
    pekwm.pick(1);
    got = log.waitForCalls(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (std::vector<std::string>{top + "/a/b/g.txt"}));
}

TEST(PekwmQuillfold, NotAValidPathRunsNothing)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("real");
    CallLog log(tmp);
    PekwmSession pekwm(tmp, {{"Missing", quillfold("-m " + log.command(), tmp / "missing")},
                             {"Real", quillfold("-m " + log.command(), dir)}});
    pekwm.openMenu(0, {});
    pekwm.screenshot("quillfold-invalid");
    pekwm.pick(0);
    pekwm.closeMenus();
    // A later pick that does record shows that the first one ran nothing.
    pekwm.openMenu(1, {0});
    pekwm.pick(0);
    auto got = log.waitForCalls(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::string>{dir}));
}
