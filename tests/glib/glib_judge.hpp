// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// GLib itself as the judge: its answers for many inputs, by glib_probe.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

// glib_probe's answers for `inputs` ("guess" or "uri"), one an input, with
// the probe's environment `env`; an empty vector when it did not run.
std::vector<std::string> glib_answers(const std::string& mode, const std::vector<std::string>& inputs,
                                      const std::map<std::string, std::optional<std::string>>& env = {});

// The bytes that a hex text of glib_probe's stands for.
std::string from_hex(const std::string& hex);
