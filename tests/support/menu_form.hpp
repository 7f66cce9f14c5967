// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Which PekWM a printed listing was written for, as its text shows it: for
// the tests of quillfold's detection, with stand-ins and the real releases.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "pekwm_text.hpp"
#include "pekwm_version.hpp"
#include "process.hpp"

// The keyword of the menu's first action ("Exec /bin/sh" for the form that
// every release runs the same), the option that its nested runs get ("-"
// for none), and the label of the entry whose label starts with "a" (the
// tests list a file "a_$x").
inline std::string written_for(const std::string& menu)
{
    std::size_t at = menu.find("Actions = \"");
    if (at == std::string::npos)
        return "no actions in:\n" + menu;
    at += 11;
    std::string keyword = menu.substr(at, menu.find(' ', at) - at);
    if (menu.compare(at, 16, "Exec /bin/sh -c ") == 0)
        keyword = "Exec /bin/sh";
    std::string option = "-";
    if ((at = menu.find(" --pekwm=")) != std::string::npos)
        option = menu.substr(at + 1, menu.find(' ', at + 1) - at - 1);
    std::string label = "no a_$x entry";
    if ((at = menu.find("Entry = \"a")) != std::string::npos)
        label = menu.substr(at + 9, menu.find('"', at + 9) - at - 9);
    return keyword + " " + option + " " + label;
}

// What written_for reads from a listing of "a_$x" written for `target`.
inline std::string as_written_for(PekwmVersion target)
{
    const std::string label = shown_label("a_$x", target);
    switch (target) {
    case PekwmVersion::v0_1: return "Exec - " + label;
    case PekwmVersion::v0_2: return "ShellExec --pekwm=0.2 " + label;
    case PekwmVersion::v0_3: return "ShellExec --pekwm=0.3 " + label;
    case PekwmVersion::v0_4: return "ShellExec --pekwm=0.4 " + label;
    case PekwmVersion::any_from_0_2: return "ShellExec - " + label;
    case PekwmVersion::any: return "Exec /bin/sh - " + label;
    }
    return "";
}

// Whether a PekWM runs this test: then quillfold, run by the test, finds it.
inline bool runs_under_a_pekwm()
{
    for (pid_t pid = ::getppid(); pid > 1;) {
        std::error_code error;
        std::string exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
        std::string name = std::filesystem::path(exe).filename().string();
        if (name == "pekwm" || name == "pekwm_wm")
            return true;
        std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
        std::size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 >= stat.size())
            break;
        pid = static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
    }
    return false;
}
