// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The GTK 3 and 4 part of a switch: their settings.ini files, and the
// running XSETTINGS managers, which switch the running GTK 3 and 4
// programs at once.
#include <cstdlib>

#include "fspath.hpp"
#include "gtk3_settings.hpp"
#include "gtk_options.hpp"
#include "say.hpp"
#include "set_theme.hpp"
#include "themes.hpp"
#include "x11_refresh.hpp"
#include "xdg_dirs.hpp"


bool plan_gtk3(XRefresh& display, SwitchPlan& plan)
{
    auto ini = [&plan](std::string text) {
        for (const auto& [key, value] : plan.ini)
            text = value.empty() ? without_gtk_setting(text, key) : with_gtk_setting(text, key, value);
        return text;
    };
    for (const char* version : {"gtk-3.0", "gtk-4.0"}) {
        if (!plan_file(path_join(path_join(xdg_config_home(HomePath), version), "settings.ini"), ini, plan))
            return false;
    }
    if (plan.settings.empty())
        return true;  // nothing that the managers publish
    if (!plan.surveyed)
        plan.survey = find_settings_managers(display);
    if (!plan.survey.refusal.empty())
        return tintswap_fails(plan.survey.refusal + "; nothing changed");
    for (const SettingsManager& manager : plan.survey.managers) {
        if (options.debug)
            say("Settings manager: " + describe(manager));
        if (manager.kind != SettingsManager::Kind::xsettingsd)
            continue;
        // A new file would hide every other setting at its next start.
        std::optional<std::string> text;
        std::string error;
        if (read_file_whole(manager.config, text, error) && !text)
            return tintswap_fails(describe(manager) + " reads " + manager.config + ", which is gone; nothing changed");
        auto xsettings = [&plan](std::string text) {
            for (const XSettingPick& setting : plan.settings)
                text = with_xsetting(text, setting.name, xsettings_string(setting.value));
            return text;
        };
        if (!plan_file(manager.config, xsettings, plan))
            return false;
    }
    return true;
}
