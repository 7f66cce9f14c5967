// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "switch_plan.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <thread>

#include "fspath.hpp"
#include "themes.hpp"
#include "x11_refresh.hpp"
#include "xdg_dirs.hpp"
#include "xsettings_view.hpp"

namespace {

// The file is written: GTK+ 2.0 programs follow it, whatever comes next.
Outcome fail_after_writing(const std::string& text, XRefresh& display, const SwitchPlan& plan, Progress& progress,
                           bool gtk3Told = false)
{
    // GTK+ 2.0 programs are told here only when ~/.gtkrc-2.0 is among the written files: with
    // plan.gtk2 it is the first in the plan, so one written file is enough to know. A failure that
    // comes before any write tells nobody, and gtk2Told keeps a second broadcast away.
    if (plan.gtk2 && !progress.written.empty() && !progress.gtk2Told)
        tell_gtk2_programs(display, progress);
    // progress.text() is read after the telling above, so that it can report it. The words about
    // GTK 3 and 4 appear only when the survey holds a manager to tell.
    return Outcome::failure(tintswap_line(text + "; " + progress.text() +
                                          (plan.survey.managers.empty() ? ""
                                           : gtk3Told ? "; running GTK 3 and 4 programs were told"
                                                      : "; running GTK 3 and 4 programs were not told")));
}

// xsettingsd reads again the file it found when it started.
std::string unpublished_hint(const SettingsManager& manager)
{
    if (manager.kind != SettingsManager::Kind::xsettingsd)
        return "";
    return " to read " + manager.config + " (if that file came after xsettingsd started, it reads another of its "
           "files: restart it)";
}

// Whether every screen of the manager publishes every setting.
bool all_published(XRefresh& display, const SettingsManager& manager, const SwitchPlan& plan, int& failed,
                   const XSettingPick*& missing)
{
    // Stops at the first setting not published, so `failed` and `missing` name that pair for the
    // caller's message; when all are published both keep what the caller put there. `missing`
    // points into plan.settings, which must stay unchanged while it is used.
    for (int screen : manager.screens) {
        for (const XSettingPick& setting : plan.settings) {
            if (!published(display, screen, setting.name, setting.value, 0.5, process_alive, manager.pid,
                           setting.integer)) {
                failed = screen;
                missing = &setting;
                return false;
            }
        }
    }
    return true;
}

// Says when GTK2_RC_FILES hides `gtkrcp`.
std::string rc_files_note(const std::string& gtkrcp)
{
    const char* files = std::getenv("GTK2_RC_FILES");
    if (files == nullptr)
        return "";
    // The file may stand anywhere in the list: with GTK2_RC_FILES naming /etc/a and then `gtkrcp`,
    // nothing is said.
    for (const std::string& file : split_list(files)) {
        if (file == gtkrcp)
            return "";
    }
    return tintswap_line("GTK2_RC_FILES is set, so GTK+ 2.0 programs read " + std::string(files) + " and not " +
                         gtkrcp + "; the theme shows once GTK2_RC_FILES is unset or names " + gtkrcp + " too");
}

// Without --gtk3 a running manager keeps its own theme name, which GTK+
// 2.0 programs take over the one in ~/.gtkrc-2.0 and load over it.
std::string published_theme_note(XRefresh& display, const std::string& theme)
{
    const unsigned long owner = settings_owner(display, 0);
    std::string published;
    // Quiet when screen 0 has no settings owner, when its theme cannot be read, or when it already
    // publishes this theme: in the last case the manager hides nothing.
    if (owner == 0 || !published_theme(display, owner, published) || published == theme)
        return "";
    // A fresh survey, not the plan's: this note is for runs without --gtk3. A manager that
    // tintswap cannot tell gets its own words, since picking again with --gtk3 would not move it.
    const ManagerSurvey survey = find_settings_managers(display);
    if (!survey.others.empty() && survey.others.front().screen == 0)
        return tintswap_line("not switched: " + untold_text(survey.others.front(), {theme_setting(theme)}));
    return tintswap_line("the XSETTINGS manager of this display publishes the theme '" + published +
                         "', which GTK+ 2.0 programs load over ~/.gtkrc-2.0; pick the theme with --gtk3 to switch "
                         "it too");
}

} // namespace

std::string gtkrc_path()
{
    // HomePath is read at each call, so it must be filled before the first one.
    return path_join(HomePath, ".gtkrc-2.0");
}

std::string tintswap_line(const std::string& text)
{
    return "tintswap: " + text + "\n";
}

bool carry(Outcome& outcome, const Outcome& step)
{
    outcome.message += step.message;
    // The step's result replaces the earlier one and is not combined with it: a chain of steps has
    // to end at the first false for the failure to last.
    outcome.ok = step.ok;
    return step.ok;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

Result<std::string> holdable_name(const std::string& name)
{
    if (settings_can_hold(name))
        return name;
    return Result<std::string>::failure("'" + name + "' is not a name that GTK 3's settings can hold (UTF-8 without "
                                        "control characters); nothing changed");
}

Result<std::optional<std::string>> read_replaceable(const std::string& path)
{
    Result<std::optional<std::string>> old = read_file_whole(path);
    if (!old)
        return old;
    // Asked for a missing file too: a successful read that holds no text still has to pass
    // may_replace.
    if (const Result<void> replaceable = may_replace(path); !replaceable)
        return Result<std::optional<std::string>>::failure(replaceable.reason());
    return old;
}

Outcome plan_file(const std::string& path, const std::function<std::string(const std::string&)>& rewrite,
                  SwitchPlan& plan, FileTime time)
{
    const Result<std::optional<std::string>> old = read_replaceable(path);
    if (!old)
        return Outcome::failure(tintswap_line(old.reason() + "; nothing changed"));
    // `rewrite` runs only once the file has passed both checks, and nothing reaches the disk yet.
    // The order of these calls is the order of writing. `existed` keeps a missing file apart from
    // an empty one, which both give `rewrite` "".
    plan.files.push_back({path, rewrite(old->value_or("")), time, old->has_value()});
    return Outcome::success();
}

std::string Progress::text() const
{
    // With two files planned and the first written, the text is "written: A; not written: B"; once
    // both are, the second part goes.
    if (written.empty())
        return "nothing changed";
    std::string out = "written: " + joined(written);
    if (!unwritten.empty())
        out += "; not written: " + joined(unwritten);
    return out + (gtk2Told ? "; running GTK+ 2.0 programs were told" : "");
}

void tell_gtk2_programs(XRefresh& display, Progress& progress)
{
    // Set before the broadcast, so that a display lost in the middle of it is reported with the
    // files written so far.
    XRefresh::onLostDisplay(" while running GTK+ 2.0 programs were told", progress.text());
    display.broadcast();
    progress.gtk2Told = true;
}

Progress start_progress(const SwitchPlan& plan)
{
    Progress progress;
    for (const Planned& file : plan.files)
        progress.unwritten.push_back(file.path);
    return progress;
}

Outcome write_planned(XRefresh& display, const SwitchPlan& plan, const Planned& file, Progress& progress)
{
    // The search starts at 1 to skip the root's slash: /home/u/.config/gtk-3.0/settings.ini tries
    // /home, /home/u, /home/u/.config and /home/u/.config/gtk-3.0. Results are ignored, as most
    // folders exist already; one that could not be made shows when the file is written.
    for (std::size_t slash = file.path.find('/', 1); slash != std::string::npos; slash = file.path.find('/', slash + 1))
        ::mkdir(file.path.substr(0, slash).c_str(), 0755);  // settings.ini's folders, where missing
    // Counted before the replacement: afterwards the path leads to the new file, and the old one's
    // other names could not be counted from it.
    const unsigned long others = other_links(file.path);
    if (const Result<void> replaced = replace_file(file.path, file.content, file.time); !replaced)
        return fail_after_writing(replaced.reason() + (file.existed ? "; the old file is unchanged" : ""), display,
                                  plan, progress);
    // Takes the front entry whatever `file` is, so files must be written in plan order, as
    // start_progress listed them.
    progress.unwritten.erase(progress.unwritten.begin());
    progress.written.push_back(file.path);
    // Renewed after every file, so that a display lost later is reported with the current list.
    XRefresh::onLostDisplay("", progress.text() + ", but running programs were not told");
    if (others == 0)
        return Outcome::success();
    return Outcome::success(tintswap_line(file.path + " had " + std::to_string(others) + " more name" +
                                          (others > 1 ? "s" : "") + " (hard links), which keep the old text"));
}

// Each manager told, and its screens waited for until they publish the
// theme; told again each half second while they do not, as a busy
// xsettingsd can let a SIGHUP wait (each telling is the same, so once more
// does no harm). A loaded machine can take seconds: 10 s in all.
Outcome tell_managers(const SwitchRequest& request, XRefresh& display, const SwitchPlan& plan, Progress& progress)
{
    using Clock = std::chrono::steady_clock;
    for (const SettingsManager& manager : plan.survey.managers) {
        // Wall-clock time from before the first telling, with the nanoseconds as a fraction (100 s
        // and 250000000 ns give 100.25), for the check of the saved file below.
        timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        const double told = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
        bool published = false;
        // First values for the message, in case no round sets them. front() needs a manager with
        // at least one screen and a plan with at least one setting.
        int failed = manager.screens.front();
        const XSettingPick* missing = &plan.settings.front();
        // Each manager gets its own 10 seconds, on a clock that setting the system time does not
        // move.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (!published && Clock::now() < deadline) {
            // Fixed before the telling, so the time spent waiting for the screens counts towards
            // the half second; when that has passed already, the sleep returns at once.
            const Clock::time_point next = Clock::now() + std::chrono::milliseconds(500);
            if (const Result<void> sent = tell_settings(manager, plan.settings, request.debug); !sent)
                return fail_after_writing(sent.reason(), display, plan, progress);
            published = all_published(display, manager, plan, failed, missing);
            // Asked even when everything was published: a manager that has ended since is a
            // failure too.
            if (!process_alive(manager.pid))
                return fail_after_writing(describe(manager) + " ended when it was told", display, plan, progress);
            if (!published)
                std::this_thread::sleep_until(next);
        }
        if (!published)
            return fail_after_writing(describe(manager) + " does not publish " + missing->what + " (" + missing->name +
                                          ") on screen " + std::to_string(failed) + " after it was told" +
                                          unpublished_hint(manager),
                                      display, plan, progress);
        // Publishing and saving are separate for this kind. The running programs have the new
        // settings by now, hence the final `true`, which makes the message say they were told.
        if (manager.kind == SettingsManager::Kind::pekwm_sys && !pekwm_sys_saved(manager, plan.settings, told))
            return fail_after_writing(describe(manager) + " could not save " + plan.settings.front().what + " in " +
                                          manager.saved +
                                          " (is the disk full?), so PekWM starts with the old one next time: pick "
                                          "the theme again once there is room",
                                      display, plan, progress, true);
    }
    return Outcome::success();
}

Outcome gtk2_notes(const SwitchRequest& request, XRefresh& display, const SwitchPlan& plan)
{
    std::string notes = rc_files_note(gtkrc_path());
    // With GTK 3 included the managers have been told by now, so their theme needs no note.
    if (!request.gtk3)
        notes += published_theme_note(display, plan.theme);
    return Outcome::success(notes);
}

Outcome gtk3_notes(const SwitchRequest& request, const SwitchPlan& plan)
{
    if (!request.gtk3 || plan.settings.empty())
        return Outcome::success();
    std::string notes;
    for (const OtherManager& other : plan.survey.others)
        notes += tintswap_line("not switched: " + untold_text(other, plan.settings));
    // The advice to start a manager is only for a display with none at all: one that was told, or
    // one named above as out of reach, ends here.
    if (!notes.empty() || !plan.survey.managers.empty())
        return Outcome::success(notes);
    const std::string what = settings_words(plan.settings);
    return Outcome::success(tintswap_line(
        "no XSETTINGS manager runs for this display, so running GTK 3 and 4 programs take " + what +
        " when they start again. To switch them at once, run xsettingsd (Debian package xsettingsd), for example "
        "from ~/.pekwm/start, and pick " + what + " again."));
}
