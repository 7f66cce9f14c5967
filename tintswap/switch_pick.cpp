// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "switch_pick.hpp"

#include <cstddef>
#include <unistd.h>

#include "gtk3_plan.hpp"
#include "gtk_options.hpp"
#include "look_record.hpp"
#include "say.hpp"
#include "set_fonts.hpp"
#include "set_look.hpp"
#include "set_scheme.hpp"
#include "set_theme.hpp"
#include "switch_lock.hpp"
#include "x11_refresh.hpp"

namespace {

constexpr KindStep kNoTelling[] = {nullptr};
constexpr KindStep kCursorTelling[] = {tell_cursors, nullptr};
// libadwaita's words are said before PekWM is told.
constexpr KindStep kSchemeTelling[] = {tell_libadwaita, tell_pekwm_variant, nullptr};
constexpr KindStep kFontTelling[] = {tell_font_resources, nullptr};

// The kinds of pick, and what each gives the switch: a row for each, in
// the order of PickKind.
constexpr SwitchKind kSwitchKinds[] = {
    {PickKind::theme, "", false, "A later pick is waiting: it switches instead", theme_picked, check_theme, plan_theme_pick,
     kNoTelling},
    {PickKind::icons, "icons", true, nullptr, nullptr, check_look_theme, plan_look, kNoTelling},
    {PickKind::cursors, "cursors", true, nullptr, nullptr, check_look_theme, plan_look, kCursorTelling},
    {PickKind::scheme, "scheme", true, nullptr, nullptr, nullptr, plan_scheme, kSchemeTelling},
    {PickKind::font_family, "font-family", true, nullptr, nullptr, check_font_pick, plan_font_pick, kFontTelling},
    {PickKind::font_size, "font-size", true, nullptr, nullptr, check_font_pick, plan_font_pick, kFontTelling},
    {PickKind::antialias, "antialias", true, nullptr, nullptr, check_font_pick, plan_font_pick, kFontTelling},
    {PickKind::hinting, "hinting", true, nullptr, nullptr, check_font_pick, plan_font_pick, kFontTelling},
    {PickKind::dpi, "dpi", true, nullptr, nullptr, check_font_pick, plan_font_pick, kFontTelling},
};

constexpr bool every_kind_in_order()
{
    std::size_t i = 0;
    for (const SwitchKind& row : kSwitchKinds) {
        if (static_cast<std::size_t>(row.kind) != i++)
            return false;
    }
    return i == static_cast<std::size_t>(PickKind::dpi) + 1;
}
static_assert(every_kind_in_order(), "a row for each kind of pick, in the order of PickKind");

// Says the words of a step as it ends; whether it worked.
bool said(const Outcome& outcome)
{
    if (!outcome.message.empty())
        write_all(STDERR_FILENO, outcome.message);
    return outcome.ok;
}

// The look that the pick makes, as the record keeps it.
CurrentLook intended_look(const SwitchRequest& request, const SwitchPlan& plan)
{
    CurrentLook look = current_look();
    if (request.kind == PickKind::icons)
        look.iconTheme = request.pick;
    else if (request.kind == PickKind::cursors)
        look.cursorTheme = request.pick;
    if (request.kind == PickKind::scheme)
        look.scheme = request.scheme;
    if (!plan.pickedTheme.empty())
        look.pickedTheme = plan.pickedTheme;
    if (request.kind == PickKind::theme || (request.kind == PickKind::scheme && !plan.settings.empty()))
        look.gtkTheme = plan.theme;
    if (plan.fonts)
        look.fonts = *plan.fonts;
    return look;
}

// Writes the plan's files, tells the managers, then the running GTK+ 2.0
// programs (when the plan rewrites ~/.gtkrc-2.0).
bool run_plan(const SwitchRequest& request, XRefresh& display, const SwitchPlan& plan)
{
    Progress progress = start_progress(plan);
    for (const Planned& file : plan.files) {
        if (!said(write_planned(display, plan, file, progress)))
            return false;
    }
    // The managers first: xsettingsd reloads on SIGHUP while it waits, not
    // while it is busy with the messages that GTK+ 2.0 programs get.
    if (!said(tell_managers(request, display, plan, progress)))
        return false;
    if (plan.gtk2) {
        said(gtk2_notes(request, display, plan));
        tell_gtk2_programs(display, progress);
    }
    return said(gtk3_notes(request, plan));
}

} // namespace

bool switch_pick(PickKind which, const std::string& pick, Scheme scheme)
{
    const SwitchKind& kind = kSwitchKinds[static_cast<std::size_t>(which)];
    const SwitchRequest request{which, pick, scheme, kind.gtk3 || options.gtk3, options.debug};
    if (request.debug && kind.picked != nullptr)
        say(kind.picked(request));
    if (kind.check != nullptr && !said(kind.check(request)))
        return false;

    // The display first: one that does not answer holds no other pick.
    XRefresh display;
    if (const Result<void> opened = display.open(); !opened)
        return said(Outcome::failure(tintswap_line(opened.reason() + "; nothing changed")));
    SwitchLock lock;
    if (const Result<void> taken = lock.take(30, kind.lock); !taken)
        return said(Outcome::failure(tintswap_line(taken.reason() + "; nothing changed")));
    XRefresh::watch(XRefresh::kAnswer);
    if (lock.superseded()) {
        if (request.debug && kind.standDown != nullptr)
            say(kind.standDown);
        return true;
    }

    // Everything that can fail is checked before any file is replaced.
    SwitchPlan plan;
    if (!said(kind.plan(request, display, plan)) || (request.gtk3 && !said(plan_gtk3(request, display, plan))))
        return false;
    // The intent first: what a later pick and the menus take as current,
    // whatever step fails.
    if (const Result<void> recorded = write_look_record(intended_look(request, plan)); !recorded)
        return said(Outcome::failure(tintswap_line(recorded.reason() + "; nothing changed")));
    lock.switching();
    if (!run_plan(request, display, plan))
        return false;
    bool ok = true;
    for (const KindStep* step = kind.tell; *step != nullptr; ++step)
        ok = said((*step)(request, display, plan)) && ok;
    return ok;
}
