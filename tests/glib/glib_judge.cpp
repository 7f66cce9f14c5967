// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "glib_judge.hpp"

#include <cstdio>

#include "process.hpp"

// Runs glib_probe once for a whole batch and turns its text back into values. Inputs go in one a
// line and answers are matched by position, so an input must not hold a newline; glib_apps builds
// on this, decoding each answer through ids_of and from_hex.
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
    // Only text closed by a newline counts: "a\nb" gives just "a".
    for (std::size_t end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1)
        answers.push_back(result.out.substr(at, end - at));
    // A missing or extra answer would shift the pairing with the inputs, so none is kept.
    if (answers.size() != inputs.size())
        answers.clear();
    return answers;
}

std::string from_hex(const std::string& hex)
{
    std::string bytes;
    // "6162" gives "ab"; an odd last digit is ignored, and std::stoi throws on a pair such as
    // "zz".
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

namespace {

// A field of the probe's "apps" answer: IDs in hex split by commas, "-" for none.
std::vector<std::string> ids_of(const std::string& field)
{
    std::vector<std::string> ids;
    if (field == "-")
        return ids;
    std::size_t at = 0;
    for (std::size_t end;; at = end + 1) {
        end = field.find(',', at);
        // Splitting comes before decoding, so a comma inside an ID, being hex here, cannot split
        // it.
        ids.push_back(from_hex(field.substr(at, end == std::string::npos ? std::string::npos : end - at)));
        if (end == std::string::npos)
            return ids;
    }
}

} // namespace

std::vector<GlibApps> glib_apps(const std::vector<std::string>& types,
                                const std::map<std::string, std::optional<std::string>>& env)
{
    std::vector<GlibApps> apps;
    for (const std::string& answer : glib_answers("apps", types, env)) {
        // Without any space, `first` + 1 wraps to 0 and `second` is npos too, so one check covers
        // both.
        const std::size_t first = answer.find(' '), second = answer.find(' ', first + 1);
        if (second == std::string::npos)
            return {};
        const std::vector<std::string> preferred = ids_of(answer.substr(0, first));
        apps.push_back({preferred.empty() ? "" : preferred.front(), ids_of(answer.substr(first + 1, second - first - 1)),
                        ids_of(answer.substr(second + 1))});
    }
    return apps;
}
