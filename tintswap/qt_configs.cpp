// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "qt_configs.hpp"

#include <cstdlib>
#include <unistd.h>

#include "desktop_settings.hpp"
#include "fspath.hpp"
#include "gtk3_settings.hpp"
#include "themes.hpp"
#include "xdg_dirs.hpp"

namespace {

// Finds the qt5ct and qt6ct settings files, reads and sets their two colour keys, and turns the
// record of replaced colours into text and back. Apart from the check for which files exist, it
// works on text that the caller reads and writes. An absent key is kept apart from an empty one
// throughout, so that putting old colours back can also take a key out again.
const char kScheme[] = "color_scheme_path";
const char kPalette[] = "custom_palette";

std::optional<std::string> raw_value(const std::string& text, const std::string& group, const std::string& key)
{
    // Stays unset when the key is missing, while "key=" gives an empty string. Of repeated keys
    // the last wins.
    std::optional<std::string> found;
    each_key_file_setting(text, group, [&](std::string_view k, std::string_view value) {
        if (k == key)
            found = std::string(value);
    });
    return found;
}

std::string with_or_without(const std::string& text, const char* key, const std::optional<std::string>& value)
{
    return value ? with_key_file_setting(text, "Appearance", key, *value)
                 : without_key_file_setting(text, "Appearance", key);
}

// The record's lines of `colours`, their keys starting with `side`.
std::string colour_lines(const char* side, const QtColours& colours)
{
    std::string text;
    // An absent key gets no line, so that reading the record finds it absent again.
    if (colours.scheme)
        text += std::string(side) + kScheme + "=" + *colours.scheme + "\n";
    if (colours.palette)
        text += std::string(side) + kPalette + "=" + *colours.palette + "\n";
    return text;
}

QtColours recorded(const std::string& record, const std::string& tool, const std::string& side)
{
    return {raw_value(record, tool, side + kScheme), raw_value(record, tool, side + kPalette)};
}

} // namespace

std::vector<QtConfig> qt_configs()
{
    std::vector<QtConfig> files;
    const char* platform = std::getenv("QT_QPA_PLATFORMTHEME");
    for (const char* tool : {"qt5ct", "qt6ct"}) {
        const std::string file = path_join(path_join(xdg_config_home(HomePath), tool), std::string(tool) + ".conf");
        // The tool named by the environment is listed even before its file exists, so the path may
        // lead to nothing yet. The null test must come first, as std::string cannot be made from a
        // null pointer.
        if ((platform != nullptr && std::string(platform) == tool) || ::access(file.c_str(), F_OK) == 0)
            files.push_back({tool, file});
    }
    return files;
}

std::string qt_kept_path()
{
    return path_join(xdg_dir("XDG_STATE_HOME", path_join(HomePath, ".local/state")), "tintswap/qt-colours");
}

QtColours qt_colours(const std::string& conf)
{
    return {raw_value(conf, "Appearance", kScheme), raw_value(conf, "Appearance", kPalette)};
}

std::string with_qt_colours(const std::string& conf, const QtColours& colours)
{
    // The inner call's text is the outer call's input, so both changes end up in one result.
    return with_or_without(with_or_without(conf, kPalette, colours.palette), kScheme, colours.scheme);
}

std::map<std::string, QtKept> read_qt_kept(const std::string& record)
{
    std::map<std::string, QtKept> kept;
    for (const char* tool : {"qt5ct", "qt6ct"}) {
        QtKept entry{recorded(record, tool, "kept_"), recorded(record, tool, "written_")};
        // A group with no written colours is dropped, even if it holds kept ones; a tool in the
        // map thus has at least one written key.
        if (entry.written.scheme || entry.written.palette)
            kept[tool] = entry;
    }
    return kept;
}

std::string qt_kept_text(const std::map<std::string, QtKept>& kept)
{
    std::string text;
    // The map is sorted, so qt5ct comes before qt6ct, with a blank line between the groups. An
    // empty map gives an empty text.
    for (const auto& [tool, entry] : kept)
        text += (text.empty() ? "[" : "\n[") + tool + "]\n" + colour_lines("kept_", entry.kept) +
                colour_lines("written_", entry.written);
    return text;
}
