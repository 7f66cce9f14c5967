// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Dark or light, for each kind of program that can follow it:
// - libadwaita (most GTK 4 programs): GSettings org.gnome.desktop.interface
//   color-scheme, which it reads (also through the settings portal) and
//   follows while it runs; stored by dconf, over the session bus;
// - GTK 3: gtk-application-prefer-dark-theme in settings.ini, read at start
//   (not GTK 4's, on which libadwaita warns: see plan_gtk3);
//   running programs only through a change of theme name, so the theme's
//   dark variant (NAME-dark) where one is installed, which GTK+ 2.0 gets too;
// - PekWM 0.4: its theme variant, the root's _PEKWM_THEME_VARIANT, which it
//   follows with ThemeVariant = "auto" (set directly: pekwm_sys's time of
//   day would also rewrite Net/ThemeName when its NetTheme is set);
// - Qt: qt5ct's and qt6ct's colour scheme, where a session uses them.
#include "set_scheme.hpp"

#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "fspath.hpp"
#include "gtk3_settings.hpp"
#include "look_record.hpp"
#include "look_themes.hpp"
#include "pekwm_version.hpp"
#include "qt_configs.hpp"
#include "run_command.hpp"
#include "set_theme.hpp"
#include "settings_manager.hpp"
#include "themes.hpp"
#include "x_resources.hpp"
#include "xsettings_view.hpp"
#include "xdg_dirs.hpp"

namespace {

bool installed(const std::string& name)
{
    const auto it = ThemePaths.find(name);
    return it != ThemePaths.end() && !it->second.empty();
}

std::string program_on_path(const char* name)
{
    const char* path = std::getenv("PATH");
    for (const std::string& folder : split_list(path != nullptr ? path : "/usr/bin:/bin")) {
        const std::string program = path_join(folder, name);
        if (!folder.empty() && folder.front() == '/' && ::access(program.c_str(), X_OK) == 0)
            return program;
    }
    return "";
}

// The session bus as GIO finds it: DBUS_SESSION_BUS_ADDRESS, else the
// user's bus socket in $XDG_RUNTIME_DIR.
bool session_bus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    return runtime != nullptr && ::stat(path_join(runtime, "bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// What the plan found that stops the switch of running GTK 3 programs.
struct SchemeReport {
    bool refused = false;    // the managers cannot be told a theme
    bool noManager = false;  // none runs to switch GTK 3 programs to GTK's dark colours
};

// A command's exit status for the messages: -1 when it could not be started.
int exit_status(const Result<int>& run)
{
    return run ? *run : -1;
}

const char* color_scheme_value(Scheme scheme)
{
    return scheme == Scheme::dark ? "prefer-dark" : scheme == Scheme::light ? "prefer-light" : "default";
}

// libadwaita's colour scheme, stored and read back: gsettings exits 0 also
// when its backend keeps nothing (the memory backend, dconf without a bus).
// A failure when gsettings could not set it.
Outcome switch_libadwaita(const SwitchRequest& request, SwitchPlan& plan)
{
    const std::string gsettings = program_on_path("gsettings");
    std::string out;
    if (gsettings.empty() ||
        exit_status(run_command({gsettings, "writable", "org.gnome.desktop.interface", "color-scheme"}, "", false,
                                &out)) != 0) {
        plan.unreached.push_back("libadwaita programs: GSettings has no color-scheme here (install "
                                 "gsettings-desktop-schemas, dconf-gsettings-backend and dconf-service; or "
                                 "XDG_DATA_DIRS leaves out /usr/share, where its schemas are)");
        return Outcome::success();
    }
    if (!session_bus()) {
        plan.unreached.push_back("libadwaita programs: no session bus, over which dconf stores the setting (an X "
                                 "session started through /etc/X11/Xsession has one with dbus-x11 installed; or "
                                 "start PekWM with dbus-run-session)");
        return Outcome::success();
    }
    const std::string value = color_scheme_value(request.scheme);
    const int status =
        exit_status(run_command({gsettings, "set", "org.gnome.desktop.interface", "color-scheme", value}, "",
                                request.debug));
    out.clear();
    run_command({gsettings, "get", "org.gnome.desktop.interface", "color-scheme"}, "", false, &out);
    if (status != 0)
        return Outcome::failure(tintswap_line("gsettings could not set color-scheme (status " +
                                              std::to_string(status) + "), so libadwaita programs keep their colours"));
    if (out != "'" + value + "'\n")
        plan.unreached.push_back("libadwaita programs: GSettings keeps no color-scheme (GSETTINGS_BACKEND or a "
                                 "missing dconf-gsettings-backend: install it, with dconf-service)");
    return Outcome::success();
}

// PekWM 0.4 shows theme-dark or theme-light of its theme, with
// ThemeVariant = "auto", as the root property says. In a session of a
// PekWM from 0.2 on (PEKWM_CONFIG_PATH), the property is set whatever the
// release: the older ones read no such property.
void switch_pekwm(XRefresh& display, Scheme scheme, SwitchPlan& plan)
{
    const PekwmSigns signs = read_pekwm_signs();
    const PekwmVersion running = version_from_signs(signs);
    if (running == PekwmVersion::v0_4 || signs.config_path)
        set_root_string(display, "_PEKWM_THEME_VARIANT", scheme == Scheme::dark ? "dark" : "light");
    else if (signs.nearest != PekwmProgram::none)
        plan.unreached.push_back("PekWM: releases before 0.4 have no dark or light theme variants");
}

// What a pick writes in a qt5ct or qt6ct file whose colours are `current`,
// and what it keeps of them in `kept`: dark keeps the colours it replaces
// (once: dark again keeps the first), the others bring them back while the
// file holds what dark wrote, else leave the user's later choice.
QtColours qt_pick(Scheme scheme, const std::string& tool, const QtColours& current, std::map<std::string, QtKept>& kept)
{
    const std::string darker = "/usr/share/" + tool + "/colors/darker.conf";
    const auto entry = kept.find(tool);
    if (scheme == Scheme::dark) {
        const bool dark = ::access(darker.c_str(), R_OK) == 0;
        const QtColours written{dark ? std::optional<std::string>(darker) : current.scheme, dark ? "true" : "false"};
        if (entry != kept.end() && current == entry->second.written)
            return written;  // dark again: what the first replaced stays kept
        if (current == written)
            kept.erase(tool);  // the user's own already: nothing to bring back
        else
            kept[tool] = {current, written};
        return written;
    }
    if (entry == kept.end())  // an older tintswap's dark is undone; anything else is the user's
        return current == QtColours{darker, "true"} ? QtColours{current.scheme, "false"} : current;
    const QtKept was = entry->second;
    kept.erase(entry);
    return current == was.written ? was.kept : current;
}

// qt5ct's and qt6ct's palette: their own dark scheme, or what it replaced.
// The record of what dark replaced is written before the files for dark,
// after them for the others: a kill in between loses nothing.
Outcome plan_qt(Scheme scheme, SwitchPlan& plan)
{
    const std::vector<QtConfig> files = qt_configs();
    if (files.empty())
        return Outcome::success();
    const std::string recordPath = qt_kept_path();
    const Result<std::optional<std::string>> record = read_replaceable(recordPath);
    if (!record)
        return Outcome::failure(tintswap_line(record.reason() + "; nothing changed"));
    std::map<std::string, QtKept> kept = read_qt_kept(record->value_or(""));
    std::vector<std::pair<std::string, std::string>> texts;  // path, new text
    for (const QtConfig& file : files) {
        const Result<std::optional<std::string>> old = read_replaceable(file.path);
        if (!old)
            return Outcome::failure(tintswap_line(old.reason() + "; nothing changed"));
        const std::string text = old->value_or("");
        std::string changed = with_qt_colours(text, qt_pick(scheme, file.tool, qt_colours(text), kept));
        if (changed != text)
            texts.emplace_back(file.path, std::move(changed));
    }
    const std::string recordText = qt_kept_text(kept);
    const bool recordChanged = recordText != record->value_or("");
    Outcome outcome;
    auto plan_record = [&] {
        return !recordChanged || carry(outcome, plan_file(recordPath, [&](const std::string&) { return recordText; },
                                                          plan));
    };
    if (scheme == Scheme::dark && !plan_record())
        return outcome;
    for (const auto& [path, text] : texts) {
        if (!carry(outcome, plan_file(path, [&text = text](const std::string&) { return text; }, plan)))
            return outcome;
    }
    if (scheme != Scheme::dark)
        plan_record();
    return outcome;
}

// Without a record of the look, the GTK theme that running GTK 3 programs
// show: the one the screen's XSETTINGS manager publishes, else `named`,
// the one the settings name.
std::string shown_theme(XRefresh& display, const std::string& named)
{
    const unsigned long owner = settings_owner(display, 0);
    std::string published;
    if (owner != 0 && published_theme(display, owner, published) && !published.empty())
        return published;
    return named;
}

const char kAdwaitaDark[] = "Adwaita-dark";

// GTK 3 has Adwaita's dark colours built in, but reaches them by a theme
// name only through a folder Adwaita-dark whose gtk.css imports them (as
// gnome-themes-extra's does). Made in $XDG_DATA_HOME/themes when no such
// theme is installed; GTK 4 takes the name for its own Default-dark.
Outcome plan_adwaita_dark(const SwitchRequest& request, SwitchPlan& plan)
{
    const std::string folder = path_join(path_join(xdg_data_home(HomePath), "themes"), kAdwaitaDark);
    ThemePaths[kAdwaitaDark] = folder;
    Outcome outcome;
    if (!carry(outcome, plan_theme(kAdwaitaDark, request, plan)))
        return outcome;
    carry(outcome, plan_file(path_join(folder, "gtk-3.0/gtk.css"), [](const std::string&) {
        return std::string("@import url(\"resource:///org/gtk/libgtk/theme/Adwaita/gtk-contained-dark.css\");\n");
    }, plan));
    return outcome;
}

// The theme that shows `scheme` for the look: the dark variant of the
// theme picked for dark, where one is installed; the theme a variant
// belongs to for light; the theme as picked for the theme's own.
std::string scheme_theme(const std::string& picked, Scheme scheme)
{
    const std::string base = base_theme(picked, installed);
    if (scheme == Scheme::light)
        return base;
    const std::string dark = dark_variant(base, installed);
    return scheme == Scheme::dark && !dark.empty() ? dark : picked;
}

// The switch of theme to the one that shows `scheme`, when the managers
// can be told one: each time the picked theme has a dark variant, so that
// a pick after a failed or killed one brings every file and manager to it;
// else what stops them in the report and plan.unreached.
Outcome plan_variant(const SwitchRequest& request, XRefresh& display, const CurrentLook& look, SwitchPlan& plan,
                     SchemeReport& report)
{
    const Scheme scheme = request.scheme;
    find_gtk3_themes();
    // A dark variant that a dark scheme shows stands for the theme picked.
    std::string picked = look.pickedTheme.empty() ? look.gtkTheme : look.pickedTheme;
    if (look.scheme == Scheme::dark && picked == look.gtkTheme)
        picked = base_theme(picked, installed);
    const std::string base = base_theme(picked, installed);
    const std::string dark = dark_variant(base, installed);
    const std::string madeDark = path_join(path_join(xdg_data_home(HomePath), "themes"), kAdwaitaDark);
    const bool builtinDark = scheme == Scheme::dark && base == kGtkDefaultTheme &&
                             (dark.empty() || (dark == kAdwaitaDark && ThemePaths[dark] == madeDark));
    const std::string shown = scheme_theme(picked, scheme);
    plan.pickedTheme = picked;
    if (!builtinDark && dark.empty() && shown == look.gtkTheme)
        return Outcome::success();
    plan.survey = find_settings_managers(display);
    plan.surveyed = true;
    if (builtinDark && plan.survey.refusal.empty() && plan.survey.managers.empty() && plan.survey.others.empty()) {
        report.noManager = true;  // settings.ini's prefer-dark is enough for the next start
        return Outcome::success();
    }
    if (!plan.survey.refusal.empty()) {
        plan.unreached.push_back("running GTK 3 programs: " + plan.survey.refusal);
        report.refused = true;
        return Outcome::success();
    }
    return builtinDark ? plan_adwaita_dark(request, plan) : plan_theme(shown, request, plan);
}

// What is said once the switch is done, when running GTK 3 programs show
// the colours only when they start again.
std::string closing_words(Scheme scheme, const std::string& theme, const SwitchPlan& plan,
                          const SchemeReport& report)
{
    if (report.noManager)
        return tintswap_line("no XSETTINGS manager runs for this display, so running GTK 3 programs show GTK's dark "
                             "colours when they start again. To switch them at once, run xsettingsd (Debian package "
                             "xsettingsd), for example from ~/.pekwm/start, and pick dark again.");
    if (plan.settings.empty() && scheme == Scheme::dark && !report.refused)
        return tintswap_line("running GTK 3 programs show dark colours when they start again: the theme '" + theme +
                             "' has no dark variant (a theme " + theme + "-dark) to switch them to at once");
    return "";
}

} // namespace

Outcome plan_scheme(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan)
{
    const Scheme scheme = request.scheme;
    CurrentLook look = look_of_files();
    if (!read_look_record(look))
        look.gtkTheme = look.pickedTheme = shown_theme(display, look.gtkTheme);
    SchemeReport report;
    Outcome outcome;
    if (!carry(outcome, plan_variant(request, display, look, plan, report)))
        return outcome;
    const std::string theme = plan.pickedTheme;
    if (scheme == Scheme::default_)
        plan.ini.emplace_back("gtk-application-prefer-dark-theme", "");
    else
        plan.ini.emplace_back("gtk-application-prefer-dark-theme", scheme == Scheme::dark ? "true" : "false");
    if (!carry(outcome, plan_qt(scheme, plan)))
        return outcome;
    // The GTK 3 and 4 part, which comes next, tells no other settings.
    plan.closing = closing_words(scheme, theme, plan, report);
    return outcome;
}

Outcome tell_libadwaita(const SwitchRequest& request, XRefresh&, SwitchPlan& plan)
{
    return switch_libadwaita(request, plan);
}

Outcome tell_pekwm_variant(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan)
{
    switch_pekwm(display, request.scheme, plan);
    std::string words = plan.closing;
    for (const std::string& part : plan.unreached)
        words += tintswap_line("not switched: " + part);
    return Outcome::success(words);
}
