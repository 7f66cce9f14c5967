// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "set_theme.hpp"

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>

#include "fspath.hpp"
#include "gtk_options.hpp"
#include "gtk3_settings.hpp"
#include "gtkrc.hpp"
#include "say.hpp"
#include "switch_lock.hpp"
#include "themes.hpp"
#include "x11_refresh.hpp"
#include "xdg_dirs.hpp"

namespace {

// --debug's trace on standard error, through the one message writer (no
// iostreams: their start-up would weigh on every listing).
class ErrorBuffer : public std::streambuf {
protected:
    int overflow(int c) override
    {
        if (c != traits_type::eof()) {
            const char byte = static_cast<char>(c);
            write_all(STDERR_FILENO, std::string_view(&byte, 1));
        }
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override
    {
        write_all(STDERR_FILENO, std::string_view(text, static_cast<std::size_t>(n)));
        return n;
    }
};

std::ostream* trace()
{
    static ErrorBuffer buffer;
    static std::ostream out(&buffer);
    return options.debug ? &out : nullptr;
}

// The folder of the theme, checked: "" with a message when there is none.
std::string theme_folder(const std::string& theme)
{
    if (options.gtk3)
        find_gtk3_themes();
    else
        find_themes();
    auto it = ThemePaths.find(theme);
    if (it == ThemePaths.end() || it->second.empty()) {
        std::string dirs;
        if (options.gtk3) {
            for (const std::string& dir : gtk3_theme_dirs())
                dirs += (dirs.empty() ? "" : ", ") + dir;
        } else {
            dirs = system_theme_dir() + " or " + path_join(HomePath, ".themes");
        }
        const std::string builtin = !options.gtk3 && is_gtk3_builtin(theme)
                                        ? " ('" + theme + "' is built into GTK 3 and 4: pick it with --gtk3)"
                                        : "";
        tintswap_fails("no theme named '" + theme + "' in " + dirs + builtin + "; nothing changed");
        return "";
    }
    if (options.gtk3 && !settings_can_hold(theme)) {
        tintswap_fails("'" + theme + "' is not a name that GTK 3's settings can hold (UTF-8 without control "
                       "characters); nothing changed");
        return "";
    }
    return it->second;
}


// The old text of a file that the switch replaces (nothing when there is
// none); false, with a message, when it cannot be read or must not be
// replaced.
bool read_replaceable(const std::string& path, std::optional<std::string>& old)
{
    std::string error;
    if (!read_file_whole(path, old, error) || !may_replace(path, error))
        return tintswap_fails(error + "; nothing changed");
    return true;
}

// ~/.gtkrc-2.0.mine stays included after the theme: a theme it names
// wins over the pick.
void note_users_own_theme(const std::string& cleaned)
{
    const std::string mine = path_join(HomePath, ".gtkrc-2.0.mine");
    if (cleaned.find("/.gtkrc-2.0.mine") == std::string::npos)
        return;
    std::optional<std::string> own;
    std::string error;
    if (read_file_whole(mine, own, error) && own && names_a_theme(*own))
        say("tintswap: " + mine + " names a theme (gtk-theme-name), which GTK+ 2.0 programs load over the pick; take "
            "that line out for the pick to show");
}

// ~/.gtkrc-2.0 as it will be: its old settings cleaned, below the include
// of the theme folder `dir`.
bool plan_gtkrc(const std::string& dir, SwitchPlan& plan)
{

    const std::string path = gtkrc_path();
    std::optional<std::string> old;
    if (!read_replaceable(path, old))
        return false;
    const bool existed = old.has_value();
    std::string cleaned;
    if (existed)
        cleaned = clean_rc(*old, trace(), plan.theme);
    else if (trace())
        *trace() << "Not found" << std::endl;
    const bool crlf = existed && uses_crlf(*old);
    note_users_own_theme(cleaned);
    old.reset();  // a large file is not held twice over
    if (trace())
        *trace() << " -*- Format" << std::endl;
    plan.files.push_back({path, new_rc(dir, std::move(cleaned), crlf), FileTime::newer, existed});
    if (trace())
        *trace() << "----- RC\n" << plan.files.back().content << "\n--------" << std::endl;
    plan.gtk2 = true;
    return true;
}

std::string joined(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "" : ", ") + path;
    return text.empty() ? "nothing" : text;
}

// What the switch has done so far, for its messages: the files written,
// and whether running GTK+ 2.0 programs were told.
struct Progress {
    std::vector<std::string> written;
    std::vector<std::string> unwritten;
    bool gtk2Told = false;

    std::string text() const
    {
        if (written.empty())
            return "nothing changed";
        std::string out = "written: " + joined(written);
        if (!unwritten.empty())
            out += "; not written: " + joined(unwritten);
        return out + (gtk2Told ? "; running GTK+ 2.0 programs were told" : "");
    }
};

void tell_gtk2_programs(XRefresh& display, Progress& progress)
{
    XRefresh::onLostDisplay(" while running GTK+ 2.0 programs were told", progress.text());
    display.broadcast();
    progress.gtk2Told = true;
}

// Without --gtk3 a running manager keeps its own theme name, which GTK+
// 2.0 programs take over the one in ~/.gtkrc-2.0 and load over it.
void note_published_theme(XRefresh& display, const std::string& theme)
{
    const unsigned long owner = display.settingsOwner(0);
    std::string published;
    if (owner == 0 || !display.publishedTheme(owner, published) || published == theme)
        return;
    say("tintswap: the XSETTINGS manager of this display publishes the theme '" + published +
        "', which GTK+ 2.0 programs load over ~/.gtkrc-2.0; pick the theme with --gtk3 to switch it too");
}

// The file is written: GTK+ 2.0 programs follow it, whatever comes next.
bool fail_after_writing(const std::string& text, XRefresh& display, const SwitchPlan& plan, Progress& progress,
                        bool gtk3Told = false)
{
    if (plan.gtk2 && !progress.written.empty() && !progress.gtk2Told)
        tell_gtk2_programs(display, progress);
    return tintswap_fails(text + "; " + progress.text() +
                          (plan.survey.managers.empty() ? ""
                           : gtk3Told                   ? "; running GTK 3 and 4 programs were told"
                                                        : "; running GTK 3 and 4 programs were not told"));
}

bool write_files(XRefresh& display, const SwitchPlan& plan, Progress& progress)
{
    for (const Planned& file : plan.files)
        progress.unwritten.push_back(file.path);
    for (const Planned& file : plan.files) {
        for (std::size_t slash = file.path.find('/', 1); slash != std::string::npos;
             slash = file.path.find('/', slash + 1))
            ::mkdir(file.path.substr(0, slash).c_str(), 0755);  // settings.ini's folders, where missing
        const unsigned long others = other_links(file.path);
        std::string error;
        if (!replace_file(file.path, file.content, error, file.time))
            return fail_after_writing(error + (file.existed ? "; the old file is unchanged" : ""), display, plan,
                                      progress);
        progress.unwritten.erase(progress.unwritten.begin());
        progress.written.push_back(file.path);
        XRefresh::onLostDisplay("", progress.text() + ", but running programs were not told");
        if (others != 0)
            say("tintswap: " + file.path + " had " + std::to_string(others) + " more name" + (others > 1 ? "s" : "") +
                " (hard links), which keep the old text");
    }
    return true;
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
    for (int screen : manager.screens) {
        for (const XSettingPick& setting : plan.settings) {
            if (!display.published(screen, setting.name, setting.value, 0.5, process_alive, manager.pid)) {
                failed = screen;
                missing = &setting;
                return false;
            }
        }
    }
    return true;
}

// Each manager told, and its screens waited for until they publish the
// theme; told again each half second while they do not, as a busy
// xsettingsd can let a SIGHUP wait (each telling is the same, so once more
// does no harm). A loaded machine can take seconds: 10 s in all.
bool tell_managers(XRefresh& display, const SwitchPlan& plan, Progress& progress)
{
    using Clock = std::chrono::steady_clock;
    for (const SettingsManager& manager : plan.survey.managers) {
        timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        const double told = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
        bool published = false;
        int failed = manager.screens.front();
        const XSettingPick* missing = &plan.settings.front();
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (!published && Clock::now() < deadline) {
            const Clock::time_point next = Clock::now() + std::chrono::milliseconds(500);
            std::string error;
            if (!tell_settings(manager, plan.settings, options.debug, error))
                return fail_after_writing(error, display, plan, progress);
            published = all_published(display, manager, plan, failed, missing);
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
        if (manager.kind == SettingsManager::Kind::pekwm_sys && !pekwm_sys_saved(manager, plan.settings, told))
            return fail_after_writing(describe(manager) + " could not save " + plan.settings.front().what + " in " +
                                          manager.saved +
                                          " (is the disk full?), so PekWM starts with the old one next time: pick "
                                          "the theme again once there is room",
                                      display, plan, progress, true);
    }
    return true;
}

} // namespace

std::string gtkrc_path()
{
    return path_join(HomePath, ".gtkrc-2.0");
}

bool run_switch(XRefresh& display, SwitchPlan& plan)
{
    Progress progress;
    if (!write_files(display, plan, progress))
        return false;
    // The managers first: xsettingsd reloads on SIGHUP while it waits, not
    // while it is busy with the messages that GTK+ 2.0 programs get.
    if (!tell_managers(display, plan, progress))
        return false;
    if (plan.gtk2) {
        note_rc_files_setting(gtkrc_path());
        if (!options.gtk3)
            note_published_theme(display, plan.theme);
        tell_gtk2_programs(display, progress);
    }
    if (options.gtk3 && plan.survey.managers.empty() && !plan.settings.empty())
        say("tintswap: no XSETTINGS manager runs for this display, so running GTK 3 and 4 programs take the theme "
            "when they start again. To switch them at once, run xsettingsd (Debian package xsettingsd), for example "
            "from ~/.pekwm/start, and pick the theme again.");
    return true;
}

bool tintswap_fails(const std::string& text)
{
    say("tintswap: " + text);
    return false;
}

bool plan_file(const std::string& path, const std::function<std::string(const std::string&)>& rewrite,
               SwitchPlan& plan)
{
    std::optional<std::string> old;
    if (!read_replaceable(path, old))
        return false;
    plan.files.push_back({path, rewrite(old.value_or("")), FileTime::now, old.has_value()});
    return true;
}

void note_rc_files_setting(const std::string& gtkrcp)
{
    const char* files = std::getenv("GTK2_RC_FILES");
    if (files == nullptr)
        return;
    for (const std::string& file : split_list(files)) {
        if (file == gtkrcp)
            return;
    }
    say("tintswap: GTK2_RC_FILES is set, so GTK+ 2.0 programs read " + std::string(files) + " and not " + gtkrcp +
        "; the theme shows once GTK2_RC_FILES is unset or names " + gtkrcp + " too");
}

bool set_theme(std::string theme)
{
    if (trace())
        *trace() << "Set theme to: " << theme << (options.gtk3 ? " (GTK 3 and 4 too)" : "") << std::endl;
    const std::string dir = theme_folder(theme);
    if (dir.empty())
        return false;

    // The display first: one that does not answer holds no other pick.
    XRefresh display;
    std::string error;
    if (!display.open(error))
        return tintswap_fails(error + "; nothing changed");
    SwitchLock lock;
    if (!lock.take(30, error))
        return tintswap_fails(error + "; nothing changed");
    XRefresh::watch(XRefresh::kAnswer);
    if (lock.superseded()) {
        if (trace())
            *trace() << "A later pick is waiting: it switches instead" << std::endl;
        return true;
    }

    // Everything that can fail is checked before any file is replaced.
    SwitchPlan plan;
    if (!plan_theme(theme, plan))
        return false;
    if (options.gtk3 && !plan_gtk3(display, plan))
        return false;
    return run_switch(display, plan);
}

bool plan_theme(const std::string& theme, SwitchPlan& plan)
{
    const std::string dir = theme_folder(theme);
    if (dir.empty())
        return false;
    plan.theme = theme;
    plan.settings.push_back(theme_setting(theme));
    plan.ini.emplace_back("gtk-theme-name", key_file_value(theme));
    const std::string gtk2_dir = options.gtk3 ? gtk2_theme_dir(theme) : dir;
    if (gtk2_dir.empty() && is_gtk3_builtin(theme)) {
        // The Debian packages that hold the GTK+ 2.0 part of each.
        const std::string package = theme == kGtkDefaultTheme ? " (gnome-themes-extra installs one)"
                                    : theme == "HighContrast" ? " (gnome-accessibility-themes installs one)"
                                                              : "";
        say("tintswap: '" + theme + "' is built into GTK 3 and 4, and no theme folder holds a GTK+ 2.0 part of it" +
            package + ", so " + gtkrc_path() + " is left as it was and GTK+ 2.0 programs keep their theme");
    }
    return gtk2_dir.empty() || plan_gtkrc(gtk2_dir, plan);
}
