// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --type-icons: each entry's icon by its type (files by their MIME type,
// folders, the user's own folders, odd entries, the top entries), from the
// user's icon theme. What a run finds is kept in an index under
// $XDG_CACHE_HOME/quillfold/, which later runs read at a small fixed cost.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "result.hpp"

class Menu;

enum class IconRole {
    open_folder,  // "Open in ...", "No items, open with ...", "Not all files shown, ..."
    terminal,     // "Terminal here"
    error,        // an entry that says what went wrong
    recent,       // the places menu's "Recent files"
};

class TypeIcons {
public:
    // For the home folder `home` (none: no icons), the theme `theme`
    // (empty: the user's GTK setting, else Adwaita, else hicolor) at `size`
    // pixels. `debug` reports on the cache.
    TypeIcons(const Result<std::string>& home, const std::string& theme, int size, bool debug);
    ~TypeIcons();

    // The icon of the file `name` in `folder` (its path); of a folder; of
    // an odd entry of file type `format` (S_IFIFO...; 0 for a link whose
    // target is missing); of a top entry. "" when none is found.
    std::string file(const std::string& folder, std::string_view name);
    std::string folder(const std::string& path);
    std::string odd(mode_t format);
    std::string role(IconRole role);
    // An application's icon: its Icon value, a name in the theme or a
    // path from the root; "" when none is found.
    std::string app(const std::string& icon);

    // Before the menu is printed: waits for the icons being made from SVG,
    // takes those that could not be made out of `menu`, and keeps the index.
    void finish(Menu& menu);

private:
    struct State;
    std::unique_ptr<State> mState;
};

// Whether PekWM loads the file at `path` as that very file in an Icon
// value, in every release: no "$" (which it expands, again and again), no
// control character; "\\", '"', blanks and "#" are safe.
bool pekwm_icon_path_ok(std::string_view path);
