// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// GLib itself as the judge: its answers for many inputs, by glib_probe.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

// glib_probe's answers for `inputs` ("guess", "uri" or "apps"), one an input, with
// the probe's environment `env`; an empty vector when it did not run.
std::vector<std::string> glib_answers(const std::string& mode, const std::vector<std::string>& inputs,
                                      const std::map<std::string, std::optional<std::string>>& env = {});

// The bytes that a hex text of glib_probe's stands for.
std::string from_hex(const std::string& hex);

// GLib's applications for one MIME type, by their desktop IDs.
struct GlibApps {
    std::string preferred;                 // g_app_info_get_default_for_type; "" for none
    std::vector<std::string> all;          // g_app_info_get_all_for_type, in order
    std::vector<std::string> recommended;  // g_app_info_get_recommended_for_type, in order
};

// GLib's applications for each of `types`, with the probe's environment
// `env`; an empty vector when the probe did not run.
std::vector<GlibApps> glib_apps(const std::vector<std::string>& types,
                                const std::map<std::string, std::optional<std::string>>& env);
