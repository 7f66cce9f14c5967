// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// What the desktop says of the user's folders and icons: the XDG user
// folders (user-dirs.dirs) and the icon theme that GTK is set to.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user folders of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config), by
// their name: "DESKTOP", "DOWNLOAD", "DOCUMENTS", "MUSIC", "PICTURES",
// "VIDEOS", "TEMPLATES", "PUBLICSHARE". Values are "$HOME/..." or paths
// from the root, as xdg-user-dirs writes them; others, and a folder that
// is the home folder itself (xdg-user-dirs' way to say "none"), are left
// out.
std::map<std::string, std::string> xdg_user_dirs(const std::string& home);

// The icon theme of gtk-icon-theme-name in $XDG_CONFIG_HOME/gtk-3.0/
// settings.ini, else in ~/.gtkrc-2.0, else in the settings.ini files that
// GTK 3 reads for every user (gtk_system_settings_files); "" when none sets
// one.
std::string gtk_icon_theme_setting(const std::string& home);

// Those files, the one whose settings win first, as GTK 3 reads them:
// gtk-3.0/settings.ini in each folder of $XDG_CONFIG_DIRS (/etc/xdg) from
// the last, then /etc/gtk-3.0/settings.ini, then /usr/share/gtk-3.0/.
std::vector<std::string> gtk_system_settings_files();

// Each key and value in the group `group` of a key file's text (a
// settings.ini, an index.theme), in order: blanks around them and a line's
// CR taken off.
void each_key_file_setting(std::string_view text, std::string_view group,
                           const std::function<void(std::string_view key, std::string_view value)>& visit);

// The value of `key` there, the last one, as GLib reads it; "" when none.
std::string key_file_setting(std::string_view text, std::string_view group, std::string_view key);

// The same for any string setting of both (gtk-cursor-theme-name...).
std::string gtk_setting(const std::string& home, const std::string& key);
// The value of `key` in settings.ini alone, as it stands there.
std::string gtk_ini_setting(const std::string& home, const std::string& key);

// settings.ini and ~/.gtkrc-2.0 of `home`, each read once (~/.gtkrc-2.0
// only when a setting is not in settings.ini), for many settings.
class GtkSettingFiles {
public:
    explicit GtkSettingFiles(const std::string& home);
    std::string setting(const std::string& key) const;     // as gtk_setting
    std::string iniSetting(const std::string& key) const;  // as gtk_ini_setting

private:
    std::string mHome;
    std::string mIni;
    mutable std::optional<std::string> mGtkrc;
};
