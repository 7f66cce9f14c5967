// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "gtk3_plan.hpp"

#include "fspath.hpp"
#include "gtk3_settings.hpp"
#include "themes.hpp"
#include "xdg_dirs.hpp"

namespace {

// libadwaita warns on every start when GTK 4's settings prefer dark, and
// follows only GSettings' color-scheme; GTK 4 takes dark from the theme
// name (a NAME-dark, GTK's own Adwaita-dark). So GTK 4's settings.ini
// never holds the key: a dark or light pick takes it out.
bool gtk4_leaves_out(const std::string& version, const std::string& key)
{
    return version == "gtk-4.0" && key == "gtk-application-prefer-dark-theme";
}

} // namespace

Outcome plan_gtk3(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan)
{
    Outcome outcome;
    for (const std::string version : {"gtk-3.0", "gtk-4.0"}) {
        auto ini = [&plan, &version](std::string text) {
            for (const auto& [key, value] : plan.ini)
                text = value.empty() || gtk4_leaves_out(version, key) ? without_gtk_setting(text, key)
                                                                      : with_gtk_setting(text, key, value);
            return text;
        };
        if (!carry(outcome, plan_file(path_join(path_join(xdg_config_home(HomePath), version), "settings.ini"), ini,
                                      plan)))
            return outcome;
    }
    if (plan.settings.empty())
        return outcome;  // nothing that the managers publish
    if (!plan.surveyed)
        plan.survey = find_settings_managers(display);
    if (!plan.survey.refusal.empty())
        return Outcome::failure(tintswap_line(plan.survey.refusal + "; nothing changed"));
    for (const SettingsManager& manager : plan.survey.managers) {
        if (request.debug)
            outcome.message += "Settings manager: " + describe(manager) + "\n";
        if (manager.kind != SettingsManager::Kind::xsettingsd)
            continue;
        // A new file would hide every other setting at its next start.
        const Result<std::optional<std::string>> text = read_file_whole(manager.config);
        if (text && !*text)
            return Outcome::failure(outcome.message + tintswap_line(describe(manager) + " reads " + manager.config +
                                                                    ", which is gone; nothing changed"));
        auto xsettings = [&plan](std::string text) {
            for (const XSettingPick& setting : plan.settings)
                text = with_xsetting(text, setting.name,
                                     setting.integer ? setting.value : xsettings_string(setting.value));
            return text;
        };
        if (!carry(outcome, plan_file(manager.config, xsettings, plan)))
            return outcome;
    }
    return outcome;
}
