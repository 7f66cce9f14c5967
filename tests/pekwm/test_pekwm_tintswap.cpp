// tintswap's theme menu in each real PekWM release: picking a theme
// switches to exactly it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pekwm_session.hpp"
#include "quote.hpp"
#include "real_pekwm.hpp"

namespace {

class PekwmTintswap : public RealPekwm {};

} // namespace

TEST_P(PekwmTintswap, PickingAThemeSwitchesToExactlyIt)
{
    TempDir tmp;
    tmp.mkdir(".themes");
    // In the menu's byte order.
    std::vector<std::string> names = {"$_HOME $5", "it's blue", "my_theme", "two words", "\xc3; \xf0$x \xe9\\"};
    for (const std::string& name : names) {
        std::filesystem::create_directories(tmp / ".themes/" + name + "/gtk-2.0");
        tmp.write(".themes/" + name + "/gtk-2.0/gtkrc", "# " + name + "\n");
    }
    tmp.mkdir("prefix");
    PekwmSession pekwm(build, tmp, {{"Themes", shell_quote_if_needed(TINTSWAP_BIN)}},
                       {{"GTK_DATA_PREFIX", tmp / "prefix"}});

    const std::string rc = tmp / ".gtkrc-2.0";
    for (std::size_t i = 0; i < names.size(); ++i) {
        pekwm.openMenu(0, {});
        if (i == 0)
            pekwm.screenshot("tintswap-themes");
        pekwm.pick(static_cast<int>(i));
        std::string path = tmp / ".themes/" + names[i];
        std::string want = "include \"";
        for (char c : path) {
            if (c == '"' || c == '\\')
                want += '\\';
            want += c;
        }
        want += "/gtk-2.0/gtkrc\"";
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

INSTANTIATE_FOR_EACH_PEKWM(PekwmTintswap);
