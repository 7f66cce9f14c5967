// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// One run of the applications lookup, as a quillfold run with --apps makes
// it: the index read (or made), the default of each file named, by its
// name's MIME type, every application of the first (as its "Open with"
// submenu lists them), then the index kept.
#include <cstdio>

#include "app_lookup.hpp"
#include "helpers.hpp"
#include "run_context.hpp"

int main(int argc, char** argv)
{
    RunContext run;
    run.home = home_directory();
    AppLookup lookup(run, false);
    std::size_t found = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string type = lookup.typeOf(argv[i]);
        if (type.empty())
            continue;
        found += lookup.defaultFor(type) != nullptr;
        if (i == 1)
            found += lookup.allFor(type).size();
    }
    lookup.finish();
    std::printf("%zu\n", found);
    return 0;
}
