// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Entries per second of the menu printer.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>

#include "menu.hpp"

namespace {

// Swallows everything: the cost measured is the printer's own.
class NullBuffer : public std::streambuf {
protected:
    // The result must differ from end-of-file, which a stream takes as a failed write. not_eof
    // gives c back unless c is itself end-of-file, and then some other value.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    // Claims all n characters as written. A smaller count would set the stream's badbit, and the
    // later prints would be skipped and timed as nothing.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

MenuEntry typicalEntry()
{
    return MenuEntry("holiday photo 2026.jpg", "Exec", "thunar", "'/home/you/Pictures/holiday photo 2026.jpg'", true,
                     "");
}

void BM_GetString(benchmark::State& state)
{
    const MenuEntry entry = typicalEntry();
    for (auto _ : state)
        benchmark::DoNotOptimize(entry.getString(PekwmVersion::v0_1));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetString);

void BM_GetStringWithEscapes(benchmark::State& state)
{
    const MenuEntry entry("say \"hi\" $x; \\", "Exec", "rox", "'/home/you/say \"hi\" $x; \\'", true, "");
    for (auto _ : state)
        benchmark::DoNotOptimize(entry.getString(PekwmVersion::v0_1));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetStringWithEscapes);

// A tree like quillfold's with -l 2: submenus of files, dynamic entries.
Menu largeTree(int submenus, int filesEach)
{
    Menu root("home", "");
    Menu* top = root.makeSubMenu("home", "");
    top->addExecEntry("Open in rox", "rox", "'/home/you'", "", true);
    for (int s = 0; s < submenus; ++s) {
        Menu* sub = top->makeSubMenu("folder " + std::to_string(s), "folder.png");
        sub->addExecEntry("Open in rox", "rox", "'/home/you/folder'", "", true);
        for (int f = 0; f < filesEach; ++f)
            sub->addExecEntry("file " + std::to_string(f) + ".txt", "thunar", "'/home/you/folder/file.txt'", "", false);
        // The 22nd entry of the submenu, after one "Open in rox" and filesEach = 20 files.
        // BM_PrintMenu counts on this number.
        sub->addDynamicEntry("deeper", "/usr/bin/quillfold  -l2 -f15 -mrox -ethunar -n32", "'/home/you/folder/deeper'",
                             "", false);
    }
    return root;
}

void BM_PrintMenu(benchmark::State& state)
{
    const int submenus = static_cast<int>(state.range(0));
    Menu tree = largeTree(submenus, 20);
    NullBuffer sink;
    std::ostream out(&sink);
    for (auto _ : state)
        tree.printMenu(true, PekwmVersion::v0_1, out);  // the dynamic form changes nothing in the tree
    state.SetItemsProcessed(state.iterations() * submenus * 22);
}
BENCHMARK(BM_PrintMenu)->Arg(10)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
