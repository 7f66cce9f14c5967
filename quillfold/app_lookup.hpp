// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The applications that open a file: the default one for its MIME type and
// the others registered for it, from the desktop entries installed and the
// users' and the system's mimeapps.list files, as freedesktop's MIME
// applications associations say. What the lookup needs from the desktop
// entries is kept in quillfold's cache, so that a warm run reads none.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct RunContext;

// A desktop entry that opens files, as far as the menus need it.
struct DesktopApp {
    std::string id;                 // its desktop file ID: "org.gnome.gedit.desktop"
    std::string name;               // Name, in the run's language
    std::string icon;               // Icon: a name or an absolute path; "" for none
    std::vector<std::string> exec;  // Exec unquoted into its words, the field codes left in them
    bool terminal = false;          // Terminal=true: it runs in a terminal
    std::string file;               // the desktop file, for %k
};

class AppLookup {
public:
    // For the home folder of `run`, the XDG folders as the environment gives
    // them. With `debug`, notes on the desktop entries skipped and on the
    // cache are kept for notes().
    AppLookup(const RunContext& run, bool debug);
    ~AppLookup();

    // The MIME type of the file `name`, by its name alone; "" for none.
    std::string typeOf(std::string_view name);

    // The default application for `type`, else its parents'; null when
    // none is found.
    const DesktopApp* defaultFor(const std::string& type);

    // Every application registered for `type` (its parents' after its
    // own), the default first, each once.
    std::vector<const DesktopApp*> allFor(const std::string& type);

    // The --debug notes so far, each a line.
    std::vector<std::string> notes() const;

    // Before the run ends: keeps the index in the cache when it changed.
    void finish();

private:
    struct State;
    std::unique_ptr<State> mState;
};

// The words that open `file` (a path) with `app`: its Exec words with each
// field code replaced as the desktop entry rules say (%f, %F, %u, %U the
// file; %i --icon and the icon; %c the name; %k the desktop file; %% a %;
// the deprecated ones dropped), the file always exactly one word.
std::vector<std::string> app_command(const DesktopApp& app, const std::string& file);
