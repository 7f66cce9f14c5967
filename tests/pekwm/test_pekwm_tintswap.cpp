// tintswap's theme menu in the real PekWM: picking a theme switches to it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pekwm_session.hpp"
#include "quote.hpp"

TEST(PekwmTintswap, PickingAThemeSwitchesToExactlyIt)
{
    TempDir tmp;
    tmp.mkdir(".themes");
    std::vector<std::string> names = {"it's blue", "two words"};
    for (const std::string& name : names) {
        std::filesystem::create_directories(tmp / ".themes/" + name + "/gtk-2.0");
        tmp.write(".themes/" + name + "/gtk-2.0/gtkrc", "# " + name + "\n");
    }
    tmp.mkdir("prefix");
    PekwmSession pekwm(tmp, {{"Themes", shell_quote_if_needed(TINTSWAP_BIN)}},
                       {{"GTK_DATA_PREFIX", tmp / "prefix"}});

    const std::string rc = tmp / ".gtkrc-2.0";
    for (std::size_t i = 0; i < names.size(); ++i) {
        pekwm.openMenu(0, {});
        if (i == 0)
            pekwm.screenshot("tintswap-themes");
        pekwm.pick(static_cast<int>(i));
        const std::string want = "include \"" + tmp / ".themes/" + names[i] + "/gtk-2.0/gtkrc\"";
        std::string first;
        for (int tries = 0; tries < 500 && first != want; ++tries) {
            std::ifstream in(rc);
            std::getline(in, first);
            if (first != want)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(first, want) << "after picking " << names[i];
        pekwm.closeMenus();
    }
}
