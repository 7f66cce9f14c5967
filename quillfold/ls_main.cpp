// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// quillfold: prints a directory as a PekWM menu.
#include <cstdlib>
#include <malloc.h>
#include <optional>
#include <unistd.h>

#include "app_entries.hpp"
#include "app_lookup.hpp"
#include "command_line.hpp"
#include "dirscan.hpp"
#include "fspath.hpp"
#include "helpers.hpp"
#include "ls_menu.hpp"
#include "ls_options.hpp"
#include "menu.hpp"
#include "pekwm_version.hpp"
#include "places.hpp"
#include "recent.hpp"
#include "run_context.hpp"
#include "say.hpp"
#include "sort_order.hpp"
#include "start_path.hpp"
#include "type_icons.hpp"

Menu* MainMenu = nullptr;

namespace {

// At the end of the run, also argp's after its help, usage or version:
// what went to standard output through stdio and was not all written ends
// the run with status 1.
void end_if_output_failed()
{
    if (const std::optional<std::string> failure = standard_output_failure()) {
        say(*failure);
        ::_exit(1);
    }
}

void addInvalidPath(const std::string& startPath, const PathStatus& status, const RunContext& run)
{
    if (options.debug) {
        say("# Not a valid path; " + startPath);
        if (status.type == PathType::error)
            say("# " + describe_error("cannot examine", startPath, status.error));
    }
    MainMenu->addNothingEntry("Not a valid path: " + startPath,
                              run.type_icons != nullptr ? run.type_icons->role(IconRole::error) : "", false);
}

// The applications of the run, made when first needed.
AppLookup& app_lookup(RunContext& run, std::optional<AppLookup>& apps)
{
    if (run.apps == nullptr) {
        if (run.home.ok() && run.home.value().empty())
            run.home = home_directory();
        run.apps = &apps.emplace(run, options.debug);
    }
    return *run.apps;
}

// The menu of the DIRECTORY given; with --open-with, a FILE's submenu.
void listStartFolder(RunContext& run, std::optional<AppLookup>& apps)
{
    // PekWM passes absolute paths: the working directory only when needed.
    const std::string& argument = options.path;
    const bool relative = argument.empty() || argument.front() != '/';
    const Result<std::string> cwd = relative ? current_dir() : std::string();
    if (!cwd)
        say("quillfold: " + cwd.reason());
    const std::string startPath = resolveStartPath(argument, cwd ? cwd.value() : "");
    // Shortened as every name: a nested run's title is what PekWM shows
    // for the folder that the user opened.
    const std::string title = shown_name(options.title.empty() ? path_last_element(startPath) : options.title);
    MainMenu = new Menu(title, "");

    const PathStatus status = path_status(startPath);
    if (options.open_with && status.type == PathType::regular) {
        app_lookup(run, apps);
        addOpenWithEntries(MainMenu, startPath, run);
    } else if (status.type == PathType::directory)
        iterateTree(MainMenu->makeSubMenu(title, run.type_icons != nullptr ? run.type_icons->folder(startPath) : ""),
                    startPath, run);
    else
        addInvalidPath(startPath, status, run);
}

} // namespace

int main(int argc, char** argv)
{
    // A large listing grows the heap a lot: in 1 MiB steps, not 128 KiB ones.
    mallopt(M_TOP_PAD, 1 << 20);
    std::atexit(end_if_output_failed);
    parse_opt(argc, argv);
    ExecPath = get_selfpath(true);
    if (ExecPath.empty())
        return 1;
    RunContext run;
    run.pekwm = chosen_pekwm_version(options.pekwm);

    if (options.sort != SortKey::none)
        run.collation = use_locale_for_sorting();
    if (options.places || options.recent || options.type_icons)
        run.home = home_directory();
    std::optional<TypeIcons> typeIcons;
    if (options.type_icons)
        run.type_icons = &typeIcons.emplace(run.home, options.icon_theme, options.icon_size, options.debug);
    // --open-with lists a folder with no lookup; a FILE's menu makes it.
    std::optional<AppLookup> apps;
    if (options.apps && !options.open_with)
        app_lookup(run, apps);
    if (options.places || options.recent) {
        const std::string title =
            !options.title.empty() ? shown_name(options.title) : options.places ? "Places" : kRecentFilesLabel;
        MainMenu = new Menu(title, "");
        if (!run.home) {
            say("quillfold: " + run.home.reason());
            return 1;
        }
        (options.places ? addPlaces : addRecentFiles)(MainMenu->makeSubMenu(title, ""), run);
    } else {
        listStartFolder(run, apps);
    }
    if (run.apps != nullptr) {
        run.apps->finish();
        if (options.debug)
            for (const std::string& note : run.apps->notes())
                say(note);
    }

    if (run.type_icons != nullptr)
        run.type_icons->finish(*MainMenu);
    // A full disk, a closed or broken pipe: PekWM gets no menu.
    if (const Result<void> printed = MainMenu->printMenu(!options.as_command, run.pekwm); !printed) {
        say("quillfold: cannot write the menu: " + printed.reason());
        return 1;
    }
    return 0;
}
