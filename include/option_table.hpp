// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A program's table of options, one row an option, as argp takes it: the
// argp option array made from the rows at compile time, and the row of a
// key. A row has name (the long name), key (the short letter, or a number
// above 0 that is none), arg (the argument's name; nullptr: none) and help.
#pragma once
#include <argp.h>
#include <array>
#include <cstddef>

// The argp options of `rows`, in their order, closed by argp's empty row.
template <typename Row, std::size_t N>
constexpr std::array<argp_option, N + 1> argp_options(const Row (&rows)[N])
{
    std::array<argp_option, N + 1> options{};
    for (std::size_t i = 0; i < N; ++i)
        options[i] = {rows[i].name, rows[i].key, rows[i].arg, 0, rows[i].help, 0};
    options[N] = {nullptr, 0, nullptr, 0, nullptr, 0};
    return options;
}

// The row of `key`; nullptr for none.
template <typename Row, std::size_t N>
constexpr const Row* option_row(const Row (&rows)[N], int key)
{
    for (const Row& row : rows)
        if (row.key == key)
            return &row;
    return nullptr;
}

// Whether no two rows share a key or a name.
template <typename Row, std::size_t N>
constexpr bool keys_and_names_unique(const Row (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j) {
            if (rows[i].key == rows[j].key)
                return false;
            const char* a = rows[i].name;
            const char* b = rows[j].name;
            while (*a != '\0' && *a == *b)
                ++a, ++b;
            if (*a == *b)
                return false;
        }
    return true;
}
