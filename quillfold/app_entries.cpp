// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "app_entries.hpp"

#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "app_lookup.hpp"
#include "fspath.hpp"
#include "ls_options.hpp"
#include "quote.hpp"
#include "say.hpp"
#include "type_icons.hpp"
#include "xdg_dirs.hpp"

namespace {

// x-terminal-emulator's path on PATH, "" when there is none; looked for
// once, by the first application that needs a terminal.
const std::string& terminal_emulator()
{
    // A function-local static runs the lambda at the first call and keeps the result, "" included,
    // so that a PATH without the program is not searched again.
    static const std::string found = [] {
        const char* path = std::getenv("PATH");
        for (const std::string& folder : split_list(path != nullptr ? path : "/usr/bin:/bin")) {
            const std::string program = path_join(folder, "x-terminal-emulator");
            // front() needs a non-empty piece, which split_list guarantees by leaving empty ones
            // out. Relative folders are passed over, so the answer does not depend on the current
            // folder.
            if (folder.front() == '/' && ::access(program.c_str(), X_OK) == 0)
                return program;
        }
        return std::string();
    }();
    return found;
}

// The terminal an application with Terminal=true runs in, as shell text.
std::string terminal_command()
{
    // The option is shell text already and goes in as it stands, so it can carry arguments of its
    // own. The emulator found on PATH is a plain path and has to be quoted.
    if (!options.terminal.empty())
        return options.terminal;
    const std::string& emulator = terminal_emulator();
    return emulator.empty() ? "" : shell_quote_if_needed(emulator);
}

std::string_view last_name(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name:
    // "/a/b.txt" gives "b.txt", "b.txt" stays. The view is into `path` and must not outlive it.
    return std::string_view(path).substr(path.rfind('/') + 1);
}

// The icon of an application with --type-icons, "" without.
std::string app_icon(const DesktopApp& app, const RunContext& run)
{
    return run.type_icons != nullptr && !app.icon.empty() ? run.type_icons->app(app.icon) : "";
}

// The application's entry, when it can run; false when it cannot.
bool addAppEntry(Menu* menu, const std::string& label, const DesktopApp& app, const std::string& path,
                 const std::string& icon)
{
    // The command is made before the menu is touched, so a false return leaves no entry behind and
    // the caller can add another in its place.
    const std::string command = app_shell_command(app, path);
    if (command.empty())
        return false;
    menu->addExecEntry(label, command, "", icon, false);
    return true;
}

} // namespace

std::string app_shell_command(const DesktopApp& app, const std::string& path)
{
    std::string command;
    if (app.terminal) {
        command = terminal_command();
        if (command.empty()) {
            if (options.debug)
                say("# " + app.id + ": Terminal=true, and neither --terminal nor x-terminal-emulator on PATH to "
                    "run it in: left out");
            return "";
        }
        command += " -e";
    }
    // The separating space depends on what is there already: without a terminal the first word
    // starts the text, with one it follows " -e", as in "xterm -e vi notes.txt".
    for (const std::string& word : app_command(app, path)) {
        if (!command.empty())
            command += ' ';
        command += shell_quote_if_needed(word);
    }
    return command;
}

void addAppFileEntry(Menu* menu, const std::string& label, const std::string& path, const std::string& icon,
                     const RunContext& run)
{
    AppLookup& apps = *run.apps;
    const DesktopApp* app = apps.defaultFor(apps.typeOf(last_name(path)));
    // The second test does the work: it adds the entry, and only when that fails, or there is no
    // default, does the -e command take the label.
    if (app == nullptr || !addAppEntry(menu, label, *app, path, icon))
        menu->addExecEntry(label, options.execapp, shell_quote(path), icon, false);
}

void addOpenWithEntries(Menu* menu, const std::string& path, const RunContext& run)
{
    AppLookup& apps = *run.apps;
    const std::string type = apps.typeOf(last_name(path));
    const DesktopApp* chosen = apps.defaultFor(type);
    if (chosen != nullptr)
        addAppEntry(menu, "Open (" + chosen->name + ")", *chosen, path, app_icon(*chosen, run));
    for (const DesktopApp* app : apps.allFor(type)) {
        // Comparing pointers is enough, as AppLookup keeps one object for each desktop ID and
        // hands out its address.
        if (app != chosen)
            addAppEntry(menu, app->name, *app, path, app_icon(*app, run));
    }
    menu->addExecEntry(options.execapp, options.execapp, shell_quote(path), "", false);
}
