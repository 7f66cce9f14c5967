// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "set_fonts.hpp"

#include <X11/Xlib.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "font_families.hpp"
#include "font_names.hpp"
#include "font_words.hpp"
#include "fontconfig_file.hpp"
#include "gtk3_settings.hpp"
#include "gtkrc.hpp"
#include "qt_configs.hpp"
#include "qt_fonts.hpp"
#include "set_look.hpp"
#include "desktop_settings.hpp"
#include "themes.hpp"
#include "x11_refresh.hpp"
#include "x_resources.hpp"

namespace {

// What GTK shows where no setting names a font: Sans at 10 points.
const char kDefaultFamily[] = "Sans";
const char kDefaultSize[] = "10";

// A string as GVariant's text reads one, for gsettings.
std::string gvariant_string(const std::string& text)
{
    // The text is put in single quotes, with a backslash before each quote or backslash in it:
    // O'Neil becomes 'O\'Neil'. Other characters pass unchanged.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// A setting whose value is a whole number, written in decimal; a bool passed as `value` becomes 1
// or 0. An empty gsettingsKey is passed for a setting that has no key of its own there, and
// gsettingsValue is for a key that words the value differently.
XSettingPick integer_setting(const char* name, long value, const char* gsettingsKey, const char* what,
                             const std::string& gsettingsValue = "")
{
    return {name, std::to_string(value), gsettingsKey, what, true, gsettingsValue};
}

// GNOME's text-scaling-factor for `dpi`, rounded up at its 12th decimal so
// that gsd-xsettings, which truncates 96 times it in 1024ths, publishes
// exactly dpi times 1024. In whole numbers: no libm for a switch.
std::string scaling_factor(long dpi)
{
    const long long scale = 1000000000000LL;
    // Adding 95 before dividing by 96 rounds up. For 100 dpi this gives 1.041666666667, and 96
    // times 1024 times that truncates to 102400, as wanted; rounded down to ...666, it would
    // truncate to 102399.
    const long long factor = (static_cast<long long>(dpi) * scale + 95) / 96;
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%012lld", factor / scale, factor % scale);
    std::string out = text;
    // Trailing zeros go, then a point left bare: 120 dpi gives 1.25, and 96 gives "1." and then
    // "1". The point stops the trimming, so zeros of the whole part are never lost.
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.')
        out.pop_back();
    return out;
}

// The DPI of the first screen, from its size in pixels and millimetres
// (both ways, averaged).
Result<std::string> screen_dpi(XRefresh& connection)
{
    // These macros read the open connection's own Display structure, so the display must be
    // connected by now.
    auto* display = static_cast<Display*>(connection.handle());
    const int width = DisplayWidth(display, 0), height = DisplayHeight(display, 0);
    const int widthMm = DisplayWidthMM(display, 0), heightMm = DisplayHeightMM(display, 0);
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels, " +
                             std::to_string(widthMm) + " x " + std::to_string(heightMm) + " mm";
    // Refused before the division below, which needs both sizes above zero.
    if (widthMm <= 0 || heightMm <= 0)
        return Result<std::string>::failure("the X display gives no size in millimetres for its first screen (" +
                                            size + "), so --dpi=screen has nothing to go by; give a number");
    // For 1920 x 1080 pixels on 508 x 286 mm, the two directions give about 96.0 and 95.9 dots an
    // inch; their average, with 0.5 added and the fraction cut off, is 96.
    const double exact = 25.4 * (static_cast<double>(width) / widthMm + static_cast<double>(height) / heightMm) / 2;
    const long dpi = static_cast<long>(exact + 0.5);
    if (!dpi_word(std::to_string(dpi)))
        return Result<std::string>::failure("the first screen's size (" + size + ") gives " + std::to_string(dpi) +
                                            " dots an inch, outside 24 to 1200; give a number");
    return std::to_string(dpi);
}

// The look's fonts with the pick; for --dpi=screen the screen's DPI.
Result<FontLook> picked_fonts(const SwitchRequest& request, XRefresh& display)
{
    // Starting from the current look keeps every field but the picked one, which matters because
    // the fontconfig file is later written from all of them.
    FontLook fonts = current_look().fonts;
    switch (request.kind) {
    case PickKind::font_family: fonts.family = request.pick; break;
    case PickKind::font_size: fonts.size = request.pick; break;
    case PickKind::antialias: fonts.antialias = request.pick; break;
    case PickKind::hinting: fonts.hinting = request.pick; break;
    case PickKind::dpi: {
        // The word "screen" is replaced by a number here, so the code that plans the DPI can read
        // fonts.dpi as one. Only this case uses the display, and only it can fail.
        if (request.pick != "screen") {
            fonts.dpi = request.pick;
            break;
        }
        const Result<std::string> dpi = screen_dpi(display);
        if (!dpi)
            return Result<FontLook>::failure(dpi.reason());
        fonts.dpi = *dpi;
        break;
    }
    default: break;
    }
    // GTK's font name holds family and size together, so a pick of one needs a value for the
    // other: size 12 with no family held is planned as Sans at 12. The rendering picks leave empty
    // fields empty.
    if (request.kind == PickKind::font_family || request.kind == PickKind::font_size) {
        if (fonts.family.empty())
            fonts.family = kDefaultFamily;
        if (fonts.size.empty())
            fonts.size = kDefaultSize;
    }
    return fonts;
}

// Qt programs, through qt5ct and qt6ct where a session uses them: the
// family or the size of their general font, as picked; the rest of the
// font, and every other key (the fixed font too) kept.
Outcome plan_qt_font(PickKind kind, const FontLook& fonts, SwitchPlan& plan)
{
    // The part not picked is passed as "", so a Qt file keeps its own: picking a size does not put
    // GTK's family into qt5ct's font. `fonts` goes along whole for a file that holds no font yet.
    const std::string family = kind == PickKind::font_family ? fonts.family : "";
    const std::string size = kind == PickKind::font_size ? fonts.size : "";
    Outcome outcome;
    for (const QtConfig& file : qt_configs()) {
        const bool qt6 = std::string(file.tool) == "qt6ct";
        // The function given to plan_file makes the new text from the old one, changing a single
        // key. When carry returns false, the remaining Qt files are not planned.
        if (!carry(outcome, plan_file(file.path, [&](const std::string& old) {
                const std::string held = key_file_setting(old, "Fonts", "general");
                return with_key_file_setting(old, "Fonts", "general",
                                             qt_font_value(held, family, size, fonts, qt6));
            }, plan)))
            break;
    }
    return outcome;
}

// The family and size: GTK's font name, in every place that holds one,
// with the style words of the name held now (a bold font stays bold).
Outcome plan_font_name(PickKind kind, const FontLook& fonts, SwitchPlan& plan)
{
    // The style is taken from the name held now and joined to the new family and size, since
    // FontLook's family and size alone would lose it.
    const std::string style = font_name_style(gtk_setting(HomePath, "gtk-font-name"));
    const std::string name = pango_font_name(fonts.family, fonts.size, style);
    // One name, worded for each reader: plain for XSETTINGS, quoted as GVariant text for
    // gsettings, and through key_file_value for settings.ini.
    plan.settings = {{"Gtk/FontName", name, "font-name", "the font", false, gvariant_string(name)}};
    plan.ini = {{"gtk-font-name", key_file_value(name)}};
    Outcome outcome;
    // GTK+ 2.0 reads the file again only when its seconds grew.
    if (!carry(outcome, plan_file(gtkrc_path(), [&](const std::string& old) {
            return with_rc_setting(old, "gtk-font-name", name);
        }, plan, FileTime::newer)))
        return outcome;
    // Set only once the rc file has been planned without failure.
    plan.gtk2 = true;
    // This reads the last file planned, so it must stay before plan_qt_font, which may add files
    // of its own behind it.
    outcome.message += users_own_setting_note(plan.files.back().content, "gtk-font-name", "the font");
    carry(outcome, plan_qt_font(kind, fonts, plan));
    return outcome;
}

// The rendering: what each reader calls the pick.
void plan_rendering(PickKind kind, const FontLook& fonts, SwitchPlan& plan)
{
    if (kind == PickKind::antialias) {
        // One word stands for two settings. "none" gives antialias 0 and rgba none; "gray" gives 1
        // and none; any other word is taken as the subpixel order, so "rgb" gives 1 and rgb.
        // GNOME's font-antialiasing gets "none", "grayscale" or "rgba" for these, and
        // font-rgba-order is named only when there is an order to tell.
        const std::string& word = fonts.antialias;
        const bool smoothed = word != "none";
        const bool subpixel = smoothed && word != "gray";
        const std::string rgba = subpixel ? word : "none";
        plan.settings = {integer_setting("Xft/Antialias", smoothed, "font-antialiasing", "the smoothing of fonts",
                                         subpixel ? "rgba" : smoothed ? "grayscale" : "none"),
                         {"Xft/RGBA", rgba, subpixel ? "font-rgba-order" : "", "the smoothing of fonts"}};
        plan.ini = {{"gtk-xft-antialias", smoothed ? "1" : "0"}, {"gtk-xft-rgba", rgba}};
        plan.resources = {{"Xft.antialias", smoothed ? "1" : "0"}, {"Xft.rgba", rgba}};
    } else if (kind == PickKind::hinting) {
        // "slight" becomes hinting 1 with the style hintslight, and "none" becomes 0 with
        // hintnone. The gsettings key font-hinting takes the bare word, which covers on and off
        // too, so Xft/Hinting names no key.
        const std::string& word = fonts.hinting;
        const bool hinted = word != "none";
        plan.settings = {integer_setting("Xft/Hinting", hinted, "", "the hinting of fonts"),
                         {"Xft/HintStyle", "hint" + word, "font-hinting", "the hinting of fonts", false, word}};
        plan.ini = {{"gtk-xft-hinting", hinted ? "1" : "0"}, {"gtk-xft-hintstyle", "hint" + word}};
        plan.resources = {{"Xft.hinting", hinted ? "1" : "0"}, {"Xft.hintstyle", "hint" + word}};
    } else {
        // The units differ by reader: 96 dpi is 98304 for XSETTINGS and gtk-xft-dpi, 96 for
        // Xft.dpi and xfconf, and the factor 1 for GNOME. Mixing them up would scale text by 1024.
        const long dpi = std::atol(fonts.dpi.c_str());
        XSettingPick setting = integer_setting("Xft/DPI", dpi * 1024, "text-scaling-factor", "the DPI of fonts",
                                               scaling_factor(dpi));
        setting.xfconfValue = fonts.dpi;  // xfsettingsd publishes it in 1024ths
        plan.settings = {setting};
        plan.ini = {{"gtk-xft-dpi", std::to_string(dpi * 1024)}};
        plan.resources = {{"Xft.dpi", fonts.dpi}};
    }
}

// GNOME's text-scaling-factor holds 0.5 to 3 times 96 dots an inch: why a
// DPI outside cannot be told to gsd-xsettings, or "" (the managers found
// for the plan).
std::string gnome_dpi_refusal(XRefresh& display, const std::string& dpi, SwitchPlan& plan)
{
    // The survey is stored in the plan and marked as done, so that it is there for later steps.
    plan.survey = find_settings_managers(display);
    plan.surveyed = true;
    const long dots = std::atol(dpi.c_str());
    for (const SettingsManager& manager : plan.survey.managers) {
        // Both limits are allowed: 48 is a factor of 0.5 and 288 one of 3, while 300 would need
        // 3.125. Without a GNOME manager among those found, no DPI is refused here.
        if (manager.kind == SettingsManager::Kind::gnome && (dots < 48 || dots > 288))
            return describe(manager) + " takes the DPI from GNOME's text-scaling-factor, which holds 48 to 288 "
                                       "dots an inch (0.5 to 3 times 96), not " + dpi;
    }
    return "";
}

} // namespace

Outcome check_font_pick(const SwitchRequest& request)
{
    // The other kinds have nothing to be checked here; a DPI that cannot be used is refused while
    // planning.
    if (request.kind != PickKind::font_family)
        return Outcome::success();
    const std::string& family = request.pick;
    // What the settings cannot hold is refused first, before fontconfig's list is asked for.
    if (const std::string refusal = family_refusal(family); !refusal.empty())
        return Outcome::failure(tintswap_line("the font family '" + family + "' " + refusal + "; nothing changed"));
    const Result<std::vector<std::string>> families = font_families();
    if (!families)
        return Outcome::failure(tintswap_line("cannot check the font family '" + family + "': " + families.reason() +
                                              "; nothing changed"));
    // The comparison is exact, capitals included: "dejavu sans" does not match a listed "DejaVu
    // Sans".
    if (std::find(families->begin(), families->end(), family) == families->end())
        return Outcome::failure(tintswap_line("no font family named '" + family +
                                              "' among those that fontconfig lists (fc-list : family); nothing "
                                              "changed"));
    return Outcome::success();
}

// Works out the full set of fonts first, then takes one of two ways: family and size go to the
// font name and the Qt files, while the rendering picks go to settings, X resources and the
// fontconfig file.
Outcome plan_font_pick(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan)
{
    const Result<FontLook> fonts = picked_fonts(request, display);
    if (!fonts)
        return Outcome::failure(tintswap_line(fonts.reason() + "; nothing changed"));
    plan.fonts = *fonts;
    // This keeps the pick as it was given: for "screen" it stays that word, while plan.fonts holds
    // the number.
    plan.theme = request.pick;
    if (request.kind == PickKind::font_family || request.kind == PickKind::font_size)
        return plan_font_name(request.kind, *fonts, plan);
    plan_rendering(request.kind, *fonts, plan);
    if (request.kind == PickKind::dpi) {
        if (const std::string refusal = gnome_dpi_refusal(display, fonts->dpi, plan); !refusal.empty())
            return Outcome::failure(tintswap_line(refusal + "; nothing changed"));
    }
    // The old text is ignored: this file is written whole from all the fonts' fields, not edited
    // key by key like the others.
    return plan_file(fontconfig_path(), [&](const std::string&) { return fontconfig_text(*fonts); }, plan);
}

Outcome tell_font_resources(const SwitchRequest&, XRefresh& display, SwitchPlan& plan)
{
    // Only plan_rendering fills the resources, so a family or size pick ends here without a
    // message.
    if (plan.resources.empty())
        return Outcome::success();
    // The first failure ends the loop; resources set before it are not put back, and the message
    // says what has been switched already.
    for (const auto& [name, value] : plan.resources) {
        if (const Result<void> set = set_resource(display, name, value); !set)
            return Outcome::failure(tintswap_line(set.reason() + "; the files and running programs were switched"));
    }
    return Outcome::success(tintswap_line("programs that take the rendering of fonts from fontconfig alone (not "
                                          "from XSETTINGS or the Xft resources) read it from " + fontconfig_path() +
                                          " when they start"));
}
