// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The fonts that real programs get: the GTK+ 2.0, GTK 3, GTK 4 and
// libadwaita probes (--fonts), the Xft probe and the Qt 5 one, as records
// of their fields ("family", "size", "antialias", ...). The including
// target defines GTK_PROBE_BIN, GTK3_PROBE_BIN, GTK4_PROBE_BIN,
// ADW_PROBE_BIN, XFT_PROBE_BIN and QT5_FONT_PROBE_BIN ("" when not built).
#pragma once
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "background.hpp"
#include "process.hpp"
#include "quote.hpp"

// Field name to value, as a probe says them.
using FontReport = std::map<std::string, std::string>;
using Environment = std::map<std::string, std::optional<std::string>>;

// The name=value fields of a probe's (first) line after its first word.
inline FontReport parse_font_report(const std::string& text)
{
    const std::string line = text.substr(0, text.find('\n'));
    FontReport report;
    std::size_t at = line.find('\t');
    while (at != std::string::npos) {
        const std::size_t end = line.find('\t', at + 1);
        const std::string field = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        const std::size_t equals = field.find('=');
        if (equals != std::string::npos)
            report[field.substr(0, equals)] = field.substr(equals + 1);
        at = end;
    }
    return report;
}

// True when `report` holds every field of `want` with its value.
inline bool reports(const FontReport& report, const FontReport& want)
{
    for (const auto& [name, value] : want) {
        auto found = report.find(name);
        if (found == report.end() || found->second != value)
            return false;
    }
    return true;
}

inline std::string describe(const FontReport& report)
{
    std::string text;
    for (const auto& [name, value] : report)
        text += (text.empty() ? "" : " ") + name + "=" + shell_quote_if_needed(value);
    return text.empty() ? "(nothing)" : text;
}

// `args` as a shell would take them, for messages.
inline std::string command_line(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& arg : args)
        line += (line.empty() ? "" : " ") + shell_quote_if_needed(arg);
    return line;
}

// A toolkit whose probe says its fonts.
struct FontToolkit {
    std::string name;     // "GTK+ 2.0", ...
    std::string program;  // "" when it was not built
};

inline std::vector<FontToolkit> font_toolkits()
{
    return {{"GTK+ 2.0", GTK_PROBE_BIN}, {"GTK 3", GTK3_PROBE_BIN}, {"GTK 4", GTK4_PROBE_BIN}, {"libadwaita", ADW_PROBE_BIN}};
}

// What a toolkit's probe needs beside the test's environment: no session
// bus started for it (unless the test has one), no accessibility bus, and
// GTK 4 drawing without a GPU.
inline RunOptions probe_options(const Environment& env, const std::string& display)
{
    RunOptions options;
    options.env = env;
    options.env["DISPLAY"] = display;
    auto bus = env.find("DBUS_SESSION_BUS_ADDRESS");
    if (bus == env.end() || !bus->second)
        options.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
    options.env["NO_AT_BRIDGE"] = "1";
    options.env["GSK_RENDERER"] = "cairo";
    return options;
}

// A running probe of one toolkit, saying its font settings at start and
// after each change.
class FontProbe {
public:
    FontProbe(const FontToolkit& toolkit, const Environment& env, const std::string& display)
        : name(toolkit.name)
    {
        mProbe = std::make_unique<Background>(std::vector<std::string>{toolkit.program, "--fonts"},
                                              probe_options(env, display));
        said(std::chrono::seconds(20));
    }

    // Waits (bounded) until it says fonts with every field of `want`.
    bool says(const FontReport& want, std::chrono::milliseconds wait = std::chrono::seconds(15))
    {
        if (reports(mLast, want))
            return true;
        const std::string line = mProbe->waitForLine(
            [&](const std::string& l) { return l.rfind("fonts\t", 0) == 0 && reports(parse_font_report(l), want); },
            wait);
        if (!line.empty())
            mLast = parse_font_report(line);
        else if (!mProbe->lines().empty())
            mLast = last_said();
        return !line.empty();
    }

    // The last fonts it said.
    const FontReport& last() const { return mLast; }
    std::string name;

private:
    void said(std::chrono::milliseconds wait)
    {
        const std::string line =
            mProbe->waitForLine([](const std::string& l) { return l.rfind("fonts\t", 0) == 0; }, wait);
        mLast = parse_font_report(line);
    }
    FontReport last_said() const
    {
        for (auto line = mProbe->lines().rbegin(); line != mProbe->lines().rend(); ++line) {
            if (line->rfind("fonts\t", 0) == 0)
                return parse_font_report(*line);
        }
        return mLast;
    }

    std::unique_ptr<Background> mProbe;
    FontReport mLast;
};

// The fonts that a toolkit's newly started probe says.
inline FontReport started_fonts(const FontToolkit& toolkit, const Environment& env, const std::string& display)
{
    return FontProbe(toolkit, env, display).last();
}

// What Xft gives a font on `display`: "dpi", "antialias", "hinting",
// "hintstyle", "rgba"; with `fontconfig`, fontconfig's settings first (as
// in xterm).
inline FontReport xft_fonts(const Environment& env, const std::string& display, bool fontconfig = false)
{
    std::vector<std::string> argv = {XFT_PROBE_BIN};
    if (fontconfig)
        argv.push_back("--fontconfig");
    return parse_font_report(run(argv, probe_options(env, display)).out);
}

// A Qt 5 program under qt5ct, which says its application font ("qt\tfamily=
// Sans\tsize=10") at start and at each change.
inline std::unique_ptr<Background> qt5_program(const Environment& env, const std::string& display)
{
    RunOptions options = probe_options(env, display);
    options.env["QT_QPA_PLATFORMTHEME"] = "qt5ct";
    options.env["QT_QPA_PLATFORM"] = "xcb";
    return std::make_unique<Background>(std::vector<std::string>{QT5_FONT_PROBE_BIN}, options);
}

// The application font ("family", "size") of a newly started Qt 5 program.
inline FontReport qt5_fonts(const Environment& env, const std::string& display)
{
    auto qt = qt5_program(env, display);
    return parse_font_report(qt->waitForLine([](const std::string& l) { return l.rfind("qt\t", 0) == 0; },
                                             std::chrono::seconds(20)));
}

// Puts in `folder` a copy of DejaVu Sans whose family is `family`, so
// fontconfig lists it by that name; "" when done, else why not.
inline std::string install_font_named(const std::string& folder, const std::string& family,
                                      const Environment& env)
{
    RunOptions options;
    options.env = env;
    const std::string source = run({"fc-match", "-f", "%{file}", "DejaVu Sans:style=Book"}, options).out;
    if (source.empty())
        return "fc-match (fontconfig) finds no DejaVu Sans (fonts-dejavu-core)";
    options.input = "import sys\n"
                    "from fontTools.ttLib import TTFont\n"
                    "font = TTFont(sys.argv[1])\n"
                    "family = sys.argv[3]\n"
                    "for record in font['name'].names:\n"
                    "    if record.nameID in (1, 4, 16):\n"
                    "        record.string = family\n"
                    "    elif record.nameID in (3, 6):\n"
                    "        record.string = family.replace(' ', '-')\n"
                    "font.save(sys.argv[2])\n";
    std::string target = folder + "/";
    for (char c : family)
        target += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    const RunResult renamed = run({"/usr/bin/python3", "-", source, target + ".ttf", family}, options);
    if (renamed.status != 0)
        return "Debian's python3 with fontTools (python3-fonttools) could not rename " + source + ": " + renamed.err;
    return "";
}
