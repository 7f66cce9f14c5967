// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "set_theme.hpp"

#include <ostream>
#include <streambuf>

#include "fspath.hpp"
#include "gtk3_settings.hpp"
#include "gtkrc.hpp"
#include "look_record.hpp"
#include "look_themes.hpp"
#include "switch_pick.hpp"
#include "themes.hpp"

namespace {

// --debug's trace, kept in the words of an Outcome (no iostreams' standard
// streams: their start-up would weigh on every listing).
class TraceBuffer : public std::streambuf {
public:
    explicit TraceBuffer(std::string& text) : mText(text) {}

protected:
    int overflow(int c) override
    {
        if (c != traits_type::eof())
            mText += static_cast<char>(c);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override
    {
        mText.append(text, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::string& mText;
};

// The folder of the theme, checked; the reason when there is none or GTK
// 3's settings cannot hold its name.
Result<std::string> theme_folder(const std::string& theme, const SwitchRequest& request)
{
    if (request.gtk3)
        find_gtk3_themes();
    else
        find_themes();
    auto it = ThemePaths.find(theme);
    if (it == ThemePaths.end() || it->second.empty()) {
        const std::string dirs =
            request.gtk3 ? joined(gtk3_theme_dirs()) : system_theme_dir() + " or " + path_join(HomePath, ".themes");
        const std::string builtin = !request.gtk3 && is_gtk3_builtin(theme)
                                        ? " ('" + theme + "' is built into GTK 3 and 4: pick it with --gtk3)"
                                        : "";
        return Result<std::string>::failure("no theme named '" + theme + "' in " + dirs + builtin +
                                            "; nothing changed");
    }
    if (request.gtk3) {
        const Result<std::string> held = holdable_name(theme);
        if (!held)
            return held;
    }
    return it->second;
}

// ~/.gtkrc-2.0.mine stays included after the theme: a theme it names
// wins over the pick.
std::string users_own_theme_note(const std::string& cleaned)
{
    const std::string mine = path_join(HomePath, ".gtkrc-2.0.mine");
    if (cleaned.find("/.gtkrc-2.0.mine") == std::string::npos)
        return "";
    const Result<std::optional<std::string>> own = read_file_whole(mine);
    if (!own || !*own || !names_a_theme(**own))
        return "";
    return tintswap_line(mine + " names a theme (gtk-theme-name), which GTK+ 2.0 programs load over the pick; take "
                                "that line out for the pick to show");
}

// ~/.gtkrc-2.0 as it will be: its old settings cleaned, below the include
// of the theme folder `dir`.
Outcome plan_gtkrc(const std::string& dir, const SwitchRequest& request, SwitchPlan& plan)
{
    Outcome outcome;
    TraceBuffer buffer(outcome.message);
    std::ostream out(&buffer);
    std::ostream* trace = request.debug ? &out : nullptr;
    const std::string path = gtkrc_path();
    Result<std::optional<std::string>> read = read_replaceable(path);
    if (!read)
        return Outcome::failure(tintswap_line(read.reason() + "; nothing changed"));
    std::optional<std::string> old = std::move(read).value();
    const bool existed = old.has_value();
    std::string cleaned;
    if (existed)
        cleaned = clean_rc(*old, trace, plan.theme);
    else if (trace)
        *trace << "Not found" << std::endl;
    const bool crlf = existed && uses_crlf(*old);
    outcome.message += users_own_theme_note(cleaned);
    old.reset();  // a large file is not held twice over
    if (trace)
        *trace << " -*- Format" << std::endl;
    plan.files.push_back({path, new_rc(dir, std::move(cleaned), crlf), FileTime::newer, existed});
    if (trace)
        *trace << "----- RC\n" << plan.files.back().content << "\n--------" << std::endl;
    plan.gtk2 = true;
    return outcome;
}

} // namespace

bool set_theme(std::string theme)
{
    return switch_pick(PickKind::theme, theme);
}

std::string theme_picked(const SwitchRequest& request)
{
    return "Set theme to: " + request.pick + (request.gtk3 ? " (GTK 3 and 4 too)" : "");
}

Outcome check_theme(const SwitchRequest& request)
{
    const Result<std::string> dir = theme_folder(request.pick, request);
    if (!dir)
        return Outcome::failure(tintswap_line(dir.reason()));
    return {};
}

Outcome plan_theme_pick(const SwitchRequest& request, XRefresh&, SwitchPlan& plan)
{
    // theme_folder (check_theme) has found the themes of the request.
    auto installed = [](const std::string& name) {
        const auto it = ThemePaths.find(name);
        return it != ThemePaths.end() && !it->second.empty();
    };
    CurrentLook look = look_of_files();
    const bool recorded = read_look_record(look);
    const Scheme scheme = look.scheme;
    const std::string& picked = request.pick;
    const std::string dark = dark_variant(picked, installed);
    const std::string shown = scheme == Scheme::dark && !dark.empty() ? dark
                              : scheme == Scheme::light              ? base_theme(picked, installed)
                                                                     : picked;
    Outcome outcome;
    if (!carry(outcome, plan_theme(shown, request, plan)))
        return outcome;
    plan.pickedTheme = picked;
    // The scheme's own setting too, as tintswap picked it, so that a pick
    // after a failed one leaves GTK 3 and 4 as the look says.
    if (request.gtk3 && recorded)
        plan.ini.emplace_back("gtk-application-prefer-dark-theme", scheme == Scheme::dark    ? "true"
                                                                   : scheme == Scheme::light ? "false"
                                                                                             : "");
    if (request.debug && shown != picked)
        outcome.message += "Shown for the scheme " + std::string(scheme_name(scheme)) + ": " + shown + "\n";
    return outcome;
}

Outcome plan_theme(const std::string& theme, const SwitchRequest& request, SwitchPlan& plan)
{
    const Result<std::string> dir = theme_folder(theme, request);
    if (!dir)
        return Outcome::failure(tintswap_line(dir.reason()));
    Outcome outcome;
    plan.theme = theme;
    plan.settings.push_back(theme_setting(theme));
    plan.ini.emplace_back("gtk-theme-name", key_file_value(theme));
    const std::string gtk2_dir = request.gtk3 ? gtk2_theme_dir(theme) : *dir;
    if (gtk2_dir.empty() && is_gtk3_builtin(theme)) {
        // The Debian packages that hold the GTK+ 2.0 part of each.
        const std::string package = theme == kGtkDefaultTheme ? " (gnome-themes-extra installs one)"
                                    : theme == "HighContrast" ? " (gnome-accessibility-themes installs one)"
                                                              : "";
        outcome.message += tintswap_line("'" + theme + "' is built into GTK 3 and 4, and no theme folder holds a "
                                         "GTK+ 2.0 part of it" + package + ", so " + gtkrc_path() +
                                         " is left as it was and GTK+ 2.0 programs keep their theme");
    }
    if (!gtk2_dir.empty())
        carry(outcome, plan_gtkrc(gtk2_dir, request, plan));
    return outcome;
}
