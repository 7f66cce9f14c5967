// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The recent files menu in each real PekWM release: picking an entry opens
// exactly that file, newest first, straight from the root menu and from the
// places menu.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "pekwm_session.hpp"
#include "process.hpp"
#include "quote.hpp"
#include "real_pekwm.hpp"

namespace {

const std::vector<std::string> kHardNames = {
    "a blank", "it's", "q\"q", "back\\slash", "dollar$", "x$_HOME", "`id`", "a;b", "amp&er", "-rf", "my_file",
    "caf\xc3\xa9 \xc3\xbcn\xc3\xaf", std::string(200, 'n'), "new\nline", "100% #1",
    // Bytes that start a UTF-8 character, with none after them.
    "\xc3\\x", "\xe9\"q", "\xf0$_HOME",
};

// A file: URI as GLib makes it, as XML attribute text.
std::string href(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path) {
        if (c == '&')
            out += "&amp;";
        else if (c == '\'')
            out += "&apos;";
        else if (std::isalnum(c) || std::string("/-._~!$()*+,;=:@").find(static_cast<char>(c)) != std::string::npos)
            out += static_cast<char>(c);
        else
            out += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return out;
}

std::string bookmark(const std::string& uri, int second)
{
    const std::string time = "2024-05-01T10:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + "Z";
    return "  <bookmark href=\"" + uri + "\" added=\"" + time + "\" modified=\"" + time + "\" visited=\"" + time +
           "\">\n    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>"
           "</metadata></info>\n  </bookmark>\n";
}

class PekwmRecent : public RealPekwm {};

} // namespace

TEST_P(PekwmRecent, PickingARecentFileOpensItsExactPath)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("recent files $x");
    std::string data = tmp.mkdir("data");
    std::string xbel = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                       "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    int second = 0;
    for (const std::string& name : kHardNames) {
        xbel += bookmark(href(tmp.write("recent files $x/" + name, "x")), second++);
        if (second == 5)  // left out, and no place taken
            xbel += bookmark(href(dir + "/gone"), 50) + bookmark("sftp://host/it's", 51);
    }
    std::ofstream(data + "/recently-used.xbel") << xbel << "</xbel>\n";

    CallLog log(tmp);
    const std::string quillfold = shell_quote_if_needed(QUILLFOLD_BIN);
    PekwmSession pekwm(build, tmp,
                       {{"Recent", quillfold + " --recent -f 20 -e " + log.command()},
                        {"Places", quillfold + " --places -f 20 -e " + log.command()}},
                       {{"XDG_DATA_HOME", data}, {"XDG_CONFIG_HOME", tmp / "no-config"}});

    std::size_t calls = 0;
    for (std::size_t i = 0; i < kHardNames.size(); ++i) {
        const std::string& name = kHardNames[kHardNames.size() - 1 - i];  // newest first
        pekwm.openMenu(0, {0});
        if (calls == 0)
            pekwm.screenshot("quillfold-recent");
        pekwm.pick(static_cast<int>(i));
        auto got = log.waitForCalls(++calls);
        ASSERT_EQ(got.size(), calls) << "picking " << name << " ran nothing";
        EXPECT_EQ(got.back(), (std::vector<std::string>{dir + "/" + name}));
        pekwm.closeMenus();
    }

    // Places: the home folder, then the recent files.
    pekwm.openMenu(1, {0, 1});
    pekwm.screenshot("quillfold-places-recent");
    pekwm.pick(1);
    auto got = log.waitForCalls(++calls);
    ASSERT_EQ(got.size(), calls);
    EXPECT_EQ(got.back(), (std::vector<std::string>{dir + "/" + kHardNames[kHardNames.size() - 2]}));
}

INSTANTIATE_FOR_EACH_PEKWM(PekwmRecent);
