// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "glib_judge.hpp"

#include <cstdio>

#include "process.hpp"

std::vector<std::string> glib_answers(const std::string& mode, const std::vector<std::string>& inputs,
                                      const std::map<std::string, std::optional<std::string>>& env)
{
    RunOptions options;
    options.env = env;
    for (const std::string& input : inputs)
        options.input += input + "\n";
    const RunResult result = run({GLIB_PROBE_BIN, mode}, options);
    std::vector<std::string> answers;
    if (result.status != 0) {
        std::fprintf(stderr, "glib_probe %s: exit status %d: %s\n", mode.c_str(), result.status, result.err.c_str());
        return answers;
    }
    std::size_t at = 0;
    for (std::size_t end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1)
        answers.push_back(result.out.substr(at, end - at));
    if (answers.size() != inputs.size())
        answers.clear();
    return answers;
}

std::string from_hex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}
