#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
"""Whole-process benchmarks: quillfold and tintswap, run as PekWM runs them,
side by side with the floor programs, ls and find. Makes its fixture trees in
a temporary directory, runs each command several times (interleaved), and
prints medians, ratios to the floor and peak resident memory. It reports the
targets as met or missed and always exits 0 when every command ran."""

import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DEVNULL = os.open(os.devnull, os.O_WRONLY)


PEAK_RSS = None  # the peak_rss launcher, set in main
PEAK_FILE = None


def spawn(argv, env):
    """Runs argv to completion; returns (wall seconds, CPU seconds)."""
    path = argv[0] if "/" in argv[0] else shutil.which(argv[0])
    actions = [(os.POSIX_SPAWN_DUP2, DEVNULL, 1), (os.POSIX_SPAWN_DUP2, DEVNULL, 2)]
    start = time.perf_counter()
    pid = os.posix_spawn(path, argv, env, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("failed: " + " ".join(argv))
    return elapsed, usage.ru_utime + usage.ru_stime


def peak_kib(argv, env):
    """Peak resident memory of one run, through the small static launcher
    (a child forked from this Python process would count Python's pages)."""
    spawn([PEAK_RSS, PEAK_FILE] + argv, env)
    with open(PEAK_FILE) as f:
        return int(f.read())


def measure(commands, runs, env):
    """commands: {label: [argv, ...]} (a sequence runs as one measurement).
    Interleaves the runs; returns {label: (median wall seconds, median CPU
    seconds, max peak KiB)}."""
    wall = {label: [] for label in commands}
    cpu = {label: [] for label in commands}
    for _ in range(runs):
        for label, sequence in commands.items():
            times = [spawn(argv, env) for argv in sequence]
            wall[label].append(sum(t[0] for t in times))
            cpu[label].append(sum(t[1] for t in times))
    peaks = {label: max(peak_kib(argv, env) for argv in sequence) for label, sequence in commands.items()}
    return {label: (statistics.median(wall[label]), statistics.median(cpu[label]), peaks[label])
            for label in commands}


def report(title, results, floor, targets):
    """Prints one table; `targets`: [(label, ratio)] checked against `floor`."""
    print(f"\n## {title}")
    base = results[floor][0]
    print(f"{'command':<44} {'median ms':>10} {'× floor':>8} {'CPU ms':>8} {'peak MiB':>9}")
    for label, (seconds, cpu, peak) in results.items():
        print(f"{label:<44} {seconds * 1e3:>10.2f} {seconds / base:>8.2f} {cpu * 1e3:>8.2f} {peak / 1024:>9.2f}")
    for label, ratio in targets:
        got = results[label][0] / base
        verdict = "met" if got <= ratio else "MISSED"
        print(f"target: {label} at most {ratio} × {floor}: {got:.2f} ({verdict})")


def touch(path):
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644))


def flat_dir(path, entries, subdirs, stem="file"):
    """`entries` names: `subdirs` sub-directories, a few links, files."""
    os.makedirs(path)
    links = max(1, entries // 2000)
    files = entries - subdirs - links
    for i in range(files):
        touch(f"{path}/{stem}{i:07d}.txt")
    for i in range(subdirs):
        os.mkdir(f"{path}/dir{i:05d}")
    for i in range(links):
        os.symlink(f"{stem}{i:07d}.txt", f"{path}/link{i:05d}")


def tree(path, depth, subdirs, files):
    os.makedirs(path, exist_ok=True)
    for i in range(files):
        touch(f"{path}/file{i:02d}.txt")
    if depth > 0:
        for i in range(subdirs):
            tree(f"{path}/dir{i:02d}", depth - 1, subdirs, files)


def theme_home(path, count):
    for i in range(count):
        os.makedirs(f"{path}/.themes/Theme{i:04d}/gtk-2.0")
        touch(f"{path}/.themes/Theme{i:04d}/gtk-2.0/gtkrc")


def pekwm_unescape(text):
    """The quoted-string layer and the action layer of PekWM: a backslash
    escapes the next character, in each layer."""
    for _ in range(2):
        out, i = [], 0
        while i < len(text):
            if text[i] == "\\" and i + 1 < len(text):
                i += 1
            out.append(text[i])
            i += 1
        text = "".join(out)
    return text


def nested_commands(menu_text):
    """Every Dynamic command of a printed menu, as PekWM would run it."""
    commands = []
    for line in menu_text.splitlines():
        start = line.find('Actions = "Dynamic ')
        if start >= 0:
            action = line[start + len('Actions = "'):line.rindex('"')]
            commands.append(shlex.split(pekwm_unescape(action)[len("Dynamic "):]))
    return commands


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default="build", help="the CMake build directory")
    parser.add_argument("--runs", type=int, default=11, help="runs of each command")
    parser.add_argument("--small", action="store_true", help="small fixtures only (a smoke run)")
    parser.add_argument("--workdir", default=None, help="where to make the fixtures")
    parser.add_argument("--only", default="short,fifty,flat,memory,deep,sort,themes,icons,look,fonts,recent,"
                                          "app-menus",
                        help="comma-separated groups: short, fifty, flat, memory, deep, sort, themes, icons, look, "
                             "fonts, recent, app-menus, paired (with --against), picks (real switches under an Xvfb and an "
                             "xsettingsd of its own, a second or so each: only when asked for)")
    parser.add_argument("--against", default=None,
                        help="another quillfold binary (an older build): the group 'paired' runs the two in turn "
                             "and gives the median of the pairs' ratios")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    quillfold = f"{build}/quillfold/quillfold"
    tintswap = f"{build}/tintswap/tintswap"
    floor = f"{build}/bench/floor_scan"
    theme_floor = f"{build}/bench/theme_list_floor"
    env = dict(os.environ)
    work = tempfile.mkdtemp(prefix="procbench-", dir=args.workdir)
    global PEAK_RSS, PEAK_FILE
    PEAK_RSS = f"{build}/bench/peak_rss"
    PEAK_FILE = f"{work}/peak"
    try:
        run_all(args, work, env, quillfold, tintswap, floor, theme_floor)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run_all(args, work, env, quillfold, tintswap, floor, theme_floor):
    runs = args.runs
    flat_sizes = [1000, 10000] if args.small else [10000, 100000, 1000000]
    deep = (2, 5, 10) if args.small else (4, 10, 20)

    only = set(args.only.split(","))

    # One short run, as PekWM starts one for each nested menu it opens.
    if "short" in only:
        short_run(work, env, runs, quillfold, floor)
    if "fifty" in only:
        fifty_nested(work, env, runs, quillfold, floor)
    if "flat" in only or "memory" in only:
        flat_and_memory(work, env, runs, quillfold, floor, flat_sizes, only)
    if "deep" in only:
        deep_tree(work, env, runs, quillfold, floor, deep)
    if "sort" in only:
        sorted_menus(work, env, runs, quillfold, floor, flat_sizes)
    if "themes" in only:
        themes(work, env, runs, tintswap, theme_floor, [10] if args.small else [10, 1000])
    if "look" in only:
        look_menus(work, env, runs, tintswap, f"{os.path.dirname(theme_floor)}/look_list_floor",
                   [10] if args.small else [10, 1000])
    if "fonts" in only:
        font_menus(work, env, runs, tintswap)
    if "picks" in only:
        font_picks(work, env, runs, tintswap)
    if "icons" in only:
        type_icons(work, env, runs, quillfold, floor, flat_sizes[0] if args.small else 100000)
        cold_lookups(work, env, runs, quillfold)
    if "paired" in only and args.against:
        paired(work, env, runs, quillfold, os.path.abspath(args.against), floor, 10000 if args.small else 100000)
    if "app-menus" in only:
        app_menus(work, env, runs, quillfold, floor)
    if "recent" in only:
        recent_files(work, env, runs, quillfold, f"{os.path.dirname(floor)}/recent_floor",
                     (10 if args.small else 100) << 20)


ICON_TYPES = ["pdf", "png", "txt", "tar.gz", "mp3", "jpg", "odt", "html", "c", "sh"]


def type_icons(work, env, runs, quillfold, floor, flat_size):
    """--type-icons: a short run of 20 files of 10 types and 2 folders with
    a warm cache, a flat folder, and the first run after a change of theme
    (the index made, the listing's icons made into PNG from Papirus's SVG)."""
    home = f"{work}/icon-home"
    os.makedirs(home)
    icon_env = dict(env, HOME=home)
    for name in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
        icon_env.pop(name, None)
    short = f"{work}/icons-short"
    os.makedirs(f"{short}/dir00")
    os.makedirs(f"{short}/dir01")
    for i in range(20):
        touch(f"{short}/file{i:02d}.{ICON_TYPES[i % len(ICON_TYPES)]}")
    adwaita = [quillfold, "--type-icons", "--icon-theme=Adwaita", short]
    papirus = [quillfold, "--type-icons", "--icon-theme=Papirus", short]
    for argv in (adwaita, papirus):
        spawn(argv, icon_env)  # the cache made
    results = measure({"floor_scan 1 (static)": [[floor, "1", short]],
                       "quillfold": [[quillfold, short]],
                       "quillfold --type-icons (Adwaita, warm)": [adwaita],
                       "quillfold --type-icons (Papirus, warm)": [papirus]}, runs * 5, icon_env)
    report("type icons: 20 files of 10 types, 2 sub-directories", results, "floor_scan 1 (static)",
           [("quillfold --type-icons (Adwaita, warm)", 1.5), ("quillfold --type-icons (Papirus, warm)", 1.5)])
    grew = (max(results["quillfold --type-icons (Adwaita, warm)"][2],
                results["quillfold --type-icons (Papirus, warm)"][2]) - results["quillfold"][2]) / 1024
    print(f"target: peak memory with icons at most 2 MiB above without: {grew:+.2f} MiB "
          f"({'met' if grew <= 2 else 'MISSED'})")

    flat = f"{work}/icons-flat"
    flat_dir(flat, flat_size, flat_size // 100)
    flat_icons = [quillfold, "--type-icons", "--icon-theme=Papirus", flat]
    spawn(flat_icons, icon_env)
    results = measure({"floor_scan 1": [[floor, "1", flat]],
                       "quillfold": [[quillfold, flat]],
                       "quillfold --type-icons (Papirus, warm)": [flat_icons]}, runs, icon_env)
    report(f"type icons: flat directory of {flat_size} entries", results, "floor_scan 1",
           [("quillfold --type-icons (Papirus, warm)", 1.5)])
    shutil.rmtree(flat)

    # Each run finds no index and no PNG, as after a change of theme.
    first = []
    for _ in range(runs):
        shutil.rmtree(f"{home}/.cache", ignore_errors=True)
        first.append(spawn(papirus, icon_env)[0])
    cache = f"{home}/.cache/quillfold"
    made = sum(len(os.listdir(f"{cache}/{d}")) for d in os.listdir(cache) if d.startswith("png-"))
    median = statistics.median(first) * 1e3
    print(f"\n## type icons: the first run after a change of theme (Papirus, {made} PNGs made)")
    print(f"median {median:.1f} ms, slowest {max(first) * 1e3:.1f} ms")
    print(f"target: at most 150 ms: {median:.1f} ms ({'met' if median <= 150 else 'MISSED'})")


def app_menus(work, env, runs, quillfold, floor):
    """--apps and --open-with on a short folder (20 files of 10 types, 2
    sub-directories), with the installed applications and a warm cache: the
    run with --apps against the floor scanner, the one with --open-with
    (each file a submenu, nothing looked up) against the plain run, and one
    file's submenu."""
    home = f"{work}/apps-home"
    os.makedirs(home)
    apps_env = dict(env, HOME=home)
    for name in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP"):
        apps_env.pop(name, None)
    short = f"{work}/apps-short"
    os.makedirs(f"{short}/dir00")
    os.makedirs(f"{short}/dir01")
    for i in range(20):
        touch(f"{short}/file{i:02d}.{ICON_TYPES[i % len(ICON_TYPES)]}")
    apps = [quillfold, "--apps", short]
    file_menu = [quillfold, "--open-with", f"{short}/file02.txt"]
    for argv in (apps, file_menu):
        spawn(argv, apps_env)  # the cache made
    results = measure({"floor_scan 1 (static)": [[floor, "1", short]],
                       "quillfold": [[quillfold, short]],
                       "quillfold --apps (warm)": [apps],
                       "quillfold --open-with": [[quillfold, "--open-with", short]],
                       "quillfold --open-with FILE (warm)": [file_menu]}, runs * 5, apps_env)
    report("applications: 20 files of 10 types, 2 sub-directories", results, "floor_scan 1 (static)",
           [("quillfold --apps (warm)", 1.35)])
    plain, with_open = results["quillfold"][0], results["quillfold --open-with"][0]
    print(f"target: --open-with at most the plain run: {with_open / plain:.2f} × quillfold "
          f"({'met' if with_open <= plain * 1.05 else 'MISSED'}; within 5 %, the noise of a run)")


def glob_extensions():
    """(type, extension) of each plain "*.EXT" glob of the MIME database."""
    found = []
    try:
        with open("/usr/share/mime/globs2") as f:
            for line in f:
                parts = line.rstrip("\n").split(":")
                if len(parts) >= 3 and parts[2].startswith("*.") and parts[2][2:].replace(".", "").isalnum():
                    found.append((parts[1], parts[2][2:]))
    except OSError:
        pass
    return found


def varied_folders(work):
    """A folder of one file for each of 50 types, and one of 3 250 varied
    names (each extension of the MIME database three ways, then names of
    no known type)."""
    fifty, many = f"{work}/icons-fifty", f"{work}/icons-many"
    os.makedirs(fifty)
    os.makedirs(many)
    seen = set()
    for kind, ext in glob_extensions():
        if kind not in seen and len(seen) < 50:
            seen.add(kind)
            touch(f"{fifty}/f{len(seen)}.{ext}")
    names = set()
    for _, ext in glob_extensions():
        names.update((f"a.{ext}", f"B.{ext.upper()}", f"c.x.{ext}"))
    names = sorted(names)[:3250]
    for i in range(len(names), 3250):
        names.append(f"n{i}.x{i:05d}")
    for name in names:
        touch(f"{many}/{name}")
    return fifty, many


def status_calls(argv, env):
    """File-status calls (access, stat...) of one run, by strace; None
    without strace."""
    if shutil.which("strace") is None:
        return None
    out = subprocess.run(["strace", "-f", "-c", "-o", "/dev/stdout", "-e", "trace=%file,%stat"] + argv,
                         env=env, capture_output=True, text=True).stdout
    names = {"access", "faccessat", "faccessat2", "stat", "lstat", "newfstatat", "statx", "fstat"}
    total = 0
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 5 and parts[-1] in names and parts[3].isdigit():
            total += int(parts[3])
    return total


def cold_lookups(work, env, runs, quillfold):
    """The lookups themselves: each cold run finds no index (as the first
    run after an install or a change of theme), each warm one finds it;
    50 types and 3 250 varied names, with hicolor (where most types have
    no icon), Adwaita, and the untouched home (no setting: Adwaita)."""
    fifty, many = varied_folders(work)
    home = f"{work}/cold-home"
    os.makedirs(home)
    cold_env = dict(env, HOME=home)
    for name in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS"):
        cold_env.pop(name, None)
    for folder, title, count in ((fifty, "50 types", runs * 3), (many, "3 250 varied names", runs)):
        floor = [quillfold, "-f", "100000", folder]
        print(f"\n## type icons, cold and warm: {title}")
        print(f"{'theme':<28} {'cold ms':>9} {'warm ms':>9} {'cold/warm':>10} {'warm/floor':>11}"
              f" {'status calls cold':>18} {'warm':>6}")
        floor_ms = statistics.median(spawn(floor, cold_env)[0] for _ in range(count)) * 1e3
        for theme in ("hicolor", "Adwaita", None):
            argv = [quillfold, "-f", "100000", "--type-icons"] + ([f"--icon-theme={theme}"] if theme else []) + [folder]
            cold, warm = [], []
            for _ in range(count):
                shutil.rmtree(f"{home}/.cache", ignore_errors=True)
                cold.append(spawn(argv, cold_env)[0] * 1e3)
                warm.append(spawn(argv, cold_env)[0] * 1e3)
            shutil.rmtree(f"{home}/.cache", ignore_errors=True)
            calls_cold = status_calls(argv, cold_env)
            calls_warm = status_calls(argv, cold_env)
            c, w = statistics.median(cold), statistics.median(warm)
            label = theme or "untouched home (Adwaita)"
            print(f"{label:<28} {c:>9.2f} {w:>9.2f} {c / w:>10.1f} {w / floor_ms:>11.2f}"
                  f" {calls_cold if calls_cold is not None else '-':>18} {calls_warm if calls_warm is not None else '-':>6}")
        print(f"floor (no --type-icons): {floor_ms:.2f} ms")
    shutil.rmtree(many)
    shutil.rmtree(fifty)


def paired_medians(commands, rounds, env):
    """commands: {label: argv}, the first the one compared. Runs them in
    turn, the order reversed every other round; returns {label: (median
    wall seconds, median of the first's time over this one's, pair by
    pair)}."""
    labels = list(commands)
    wall = {label: [] for label in labels}
    for i in range(rounds):
        for label in (labels if i % 2 == 0 else labels[::-1]):
            wall[label].append(spawn(commands[label], env)[0])
    first = wall[labels[0]]
    return {label: (statistics.median(wall[label]),
                    statistics.median(a / b for a, b in zip(first, wall[label]))) for label in labels}


def paired(work, env, runs, quillfold, against, floor, flat_size):
    """This build and another one (--against, an older build) run in turn:
    the short run as PekWM starts it, the same with --sort=name, --sort=name
    listing all of a flat folder, and the short run with type icons from a
    warm cache; each also against the floor scanner."""
    senv = dict(env, LC_ALL=sort_locale())
    short = f"{work}/paired-short"
    tree(short, 0, 0, 20)
    os.mkdir(f"{short}/dir00")
    os.mkdir(f"{short}/dir01")
    flat = f"{work}/paired-flat"
    flat_dir(flat, flat_size, flat_size // 100)
    home = f"{work}/paired-home"
    os.makedirs(home)
    icon_env = dict(env, HOME=home)
    for name in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
        icon_env.pop(name, None)
    icons = f"{work}/paired-icons"
    os.makedirs(f"{icons}/dir00")
    os.makedirs(f"{icons}/dir01")
    for i in range(20):
        touch(f"{icons}/file{i:02d}.{ICON_TYPES[i % len(ICON_TYPES)]}")
    cases = [
        ("short run, -l1", ["-l1", short], short, env, runs * 20, (1.0, 1.2)),
        (f"short run, --sort=name ({senv['LC_ALL']})", ["-l1", "--sort=name", short], short, senv, runs * 20,
         (1.0, None)),
        (f"--sort=name -f {2 * flat_size}, {flat_size} entries ({senv['LC_ALL']})",
         ["--sort=name", "-f", str(2 * flat_size), flat], flat, senv, runs, (1.05, None)),
        ("short run, --type-icons (Adwaita, warm)", ["--type-icons", "--icon-theme=Adwaita", icons], icons, icon_env,
         runs * 20, (None, 1.35)),
    ]
    print(f"\n## paired against {against}")
    print(f"{'case':<58} {'this ms':>8} {'other ms':>9} {'× other':>8} {'× floor':>8}")
    for title, args, folder, case_env, rounds, (bound_other, bound_floor) in cases:
        commands = {"this": [quillfold] + args, "other": [against] + args, "floor": [floor, "1", folder]}
        spawn(commands["this"], case_env)  # a cache made, the files read once
        try:
            spawn(commands["other"], case_env)
        except RuntimeError:  # an option that the other build does not know
            del commands["other"]
        got = paired_medians(commands, rounds, case_env)
        other = (f"{got['other'][0] * 1e3:>9.3f} {got['other'][1]:>8.3f}" if "other" in got else f"{'-':>9} {'-':>8}")
        print(f"{title:<58} {got['this'][0] * 1e3:>8.3f} {other} {got['floor'][1]:>8.3f}")
        for name, bound in (("other", bound_other), ("floor", bound_floor)):
            if bound is not None and name in got:
                verdict = "met" if got[name][1] <= bound else "MISSED"
                print(f"target: {title} at most {bound} × {name}: {got[name][1]:.3f} ({verdict})")
    shutil.rmtree(flat)


def short_run(work, env, runs, quillfold, floor):
    """One short run, as PekWM starts one for each nested menu it opens."""
    short = f"{work}/short"
    tree(short, 1, 2, 20)
    shutil.rmtree(f"{short}/dir00")
    shutil.rmtree(f"{short}/dir01")
    os.mkdir(f"{short}/dir00")
    os.mkdir(f"{short}/dir01")
    # Under PekWM 0.2 and later the first run looks for the running PekWM
    # (here it finds none, the longest search); nested runs are told.
    pekwm_env = dict(env, PEKWM_CONFIG_PATH=f"{work}/pekwm-config")
    results = measure({"floor_scan 1 (static)": [[floor, "1", short]],
                       "quillfold": [[quillfold, short]],
                       "quillfold --pekwm=0.4": [[quillfold, "--pekwm=0.4", short]],
                       "ls -f": [["ls", "-f", short]]}, runs * 5, env)
    results.update(measure({"quillfold, looking for PekWM": [[quillfold, short]]}, runs * 5, pekwm_env))
    report("one short run: 20 files, 2 sub-directories", results, "floor_scan 1 (static)",
           [("quillfold", 1.5), ("quillfold --pekwm=0.4", 1.5), ("quillfold, looking for PekWM", 1.5)])


def fifty_nested(work, env, runs, quillfold, floor):
    """A menu with 50 nested menus: the run and every nested run it printed."""
    fifty = f"{work}/fifty"
    os.makedirs(fifty)
    for i in range(50):
        tree(f"{fifty}/dir{i:02d}", 0, 0, 20)
    printed = subprocess.run([quillfold, fifty], capture_output=True, text=True, check=True).stdout
    nested = nested_commands(printed)
    assert len(nested) == 50, len(nested)
    printed = subprocess.run([quillfold, "--pekwm=0.4", fifty], capture_output=True, text=True, check=True).stdout
    nested_04 = nested_commands(printed)
    assert len(nested_04) == 50 and "--pekwm=0.4" in nested_04[0], nested_04[:1]
    results = measure({"floor_scan 1 × 51": [[floor, "1", fifty]] + [[floor, "1", c[-1]] for c in nested],
                       "quillfold and its 50 nested runs": [[quillfold, fifty]] + nested,
                       "the same for PekWM 0.4": [[quillfold, "--pekwm=0.4", fifty]] + nested_04}, runs, env)
    report("opening a menu of 50 nested menus", results, "floor_scan 1 × 51",
           [("quillfold and its 50 nested runs", 1.5), ("the same for PekWM 0.4", 1.5)])


def flat_and_memory(work, env, runs, quillfold, floor, flat_sizes, only):
    """Flat directories with 1% sub-directories; memory with 100 of them."""
    for size in flat_sizes:
        flat = f"{work}/flat{size}"
        flat_dir(flat, size, size // 100)
        if "flat" not in only:
            continue
        results = measure({"floor_scan 1": [[floor, "1", flat]],
                           "quillfold": [[quillfold, flat]],
                           "ls -f": [["ls", "-f", flat]],
                           "find -maxdepth 1": [["find", flat, "-maxdepth", "1"]]}, runs, env)
        report(f"flat directory of {size} entries", results, "floor_scan 1",
               [("quillfold", 1.3)] if size >= 100000 else [])
        if size != flat_sizes[0]:
            shutil.rmtree(flat)
    if "memory" not in only:
        return
    few = f"{work}/flat{flat_sizes[0]}"
    many_size = flat_sizes[-1]
    many = f"{work}/many"
    flat_dir(many, many_size + 100, 100)
    results = measure({"quillfold, 100 dirs + few files": [[quillfold, few]],
                       "quillfold, 100 dirs + many files": [[quillfold, many]]}, 3, env)
    grew = (results["quillfold, 100 dirs + many files"][2] - results["quillfold, 100 dirs + few files"][2]) / 1024
    report(f"peak memory, {flat_sizes[0]} against {many_size} files", results, "quillfold, 100 dirs + few files", [])
    print(f"target: peak grows by at most 2 MiB: {grew:.2f} MiB ({'met' if grew <= 2 else 'MISSED'})")
    shutil.rmtree(many)


def deep_tree(work, env, runs, quillfold, floor, deep):
    """A deep tree, listed several levels down."""
    levels, subdirs, files = deep
    deep_dir = f"{work}/deep"
    tree(deep_dir, levels, subdirs, files)
    for level in sorted({max(1, levels - 1), levels}):
        results = measure({f"floor_scan -p {level}": [[floor, "-p", str(level), deep_dir]],
                           f"quillfold -l {level}": [[quillfold, "-l", str(level), deep_dir]],
                           f"find -maxdepth {level}": [["find", deep_dir, "-maxdepth", str(level)]]}, runs, env)
        report(f"tree {levels} levels deep, {subdirs} sub-directories and {files} files each, {level} levels",
               results, f"floor_scan -p {level}", [(f"quillfold -l {level}", 1.5)] if level == levels else [])


def sort_locale():
    """A locale with a collation of its own, as users have, else C.UTF-8."""
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().split()
    return "en_US.UTF-8" if "en_us.utf8" in listed else "C.UTF-8"


def sorted_menus(work, env, runs, quillfold, floor, flat_sizes):
    """--sort on the short run and on the flat folder of 100 000 entries (in
    a locale that collates), and the peak memory of each key."""
    senv = dict(env, LC_ALL=sort_locale())
    keys = ["name", "natural", "time"]
    short = f"{work}/short-sort"
    tree(short, 0, 0, 20)
    os.mkdir(f"{short}/dir00")
    os.mkdir(f"{short}/dir01")
    commands = {"floor_scan 1 (static)": [[floor, "1", short]], "quillfold": [[quillfold, short]]}
    commands.update({f"quillfold --sort={k}": [[quillfold, f"--sort={k}", short]] for k in keys})
    report(f"one short run, sorted ({senv['LC_ALL']})", measure(commands, runs * 5, senv), "floor_scan 1 (static)",
           [("quillfold --sort=name", 1.5), ("quillfold --sort=natural", 1.5)])

    size = flat_sizes[1]
    flat = f"{work}/flat-sort"
    flat_dir(flat, size, size // 100)
    commands = {"floor_scan 1": [[floor, "1", flat]], "quillfold": [[quillfold, flat]]}
    commands.update({f"quillfold --sort={k}": [[quillfold, f"--sort={k}", flat]] for k in keys})
    report(f"flat directory of {size} entries, sorted", measure(commands, runs, senv), "floor_scan 1",
           [("quillfold --sort=name", 1.5), ("quillfold --sort=natural", 1.5), ("quillfold --sort=time", 3)])
    shutil.rmtree(flat)

    # Names as long as cameras and downloads give: their keys do not fit
    # in the few bytes of a short string.
    few, many = f"{work}/sort-few", f"{work}/sort-many"
    stem = "IMG_20261222_downloaded-from-the-camera-"
    flat_dir(few, flat_sizes[0] + 100, 100, stem)
    flat_dir(many, flat_sizes[-1] + 100, 100, stem)
    commands = {}
    for k in keys:
        commands[f"--sort={k}, {flat_sizes[0]} files"] = [[quillfold, f"--sort={k}", few]]
        commands[f"--sort={k}, {flat_sizes[-1]} files"] = [[quillfold, f"--sort={k}", many]]
    results = measure(commands, 1, senv)
    report(f"peak memory sorted, {flat_sizes[0]} against {flat_sizes[-1]} files", results,
           f"--sort=name, {flat_sizes[0]} files", [])
    for k in keys:
        grew = (results[f"--sort={k}, {flat_sizes[-1]} files"][2] - results[f"--sort={k}, {flat_sizes[0]} files"][2]) / 1024
        print(f"target: --sort={k} peak grows by at most 2 MiB: {grew:.2f} MiB ({'met' if grew <= 2 else 'MISSED'})")
    shutil.rmtree(few)
    shutil.rmtree(many)


def themes(work, env, runs, tintswap, theme_floor, counts):
    """tintswap --list against a static program that reads the theme folders
    and prints the least menu. No X display: listing needs none."""
    for count in counts:
        home = f"{work}/home{count}"
        theme_home(home, count)
        os.makedirs(f"{work}/prefix", exist_ok=True)
        tenv = dict(env, HOME=home, GTK_DATA_PREFIX=f"{work}/prefix")
        tenv.pop("DISPLAY", None)
        results = measure({"theme_list_floor": [[theme_floor]], "tintswap --list": [[tintswap, "--list"]],
                           "tintswap --list --gtk3": [[tintswap, "--list", "--gtk3"]]}, runs * 5, tenv)
        bound = 2.0 if count <= 10 else 1.3
        report(f"tintswap with {count} themes", results, "theme_list_floor",
               [("tintswap --list", bound), ("tintswap --list --gtk3", bound)])


def look_home(path, count):
    """`count` GTK 3 themes, icon themes (an index.theme with Directories)
    and cursor themes (a cursors/ folder), and a settings.ini."""
    for i in range(count):
        os.makedirs(f"{path}/.themes/Theme{i:04d}/gtk-3.0")
        touch(f"{path}/.themes/Theme{i:04d}/gtk-3.0/gtk.css")
        os.makedirs(f"{path}/.icons/Icons{i:04d}")
        with open(f"{path}/.icons/Icons{i:04d}/index.theme", "w") as f:
            f.write(f"[Icon Theme]\nName=Icons{i:04d}\nInherits=hicolor\nDirectories=16x16/apps\n\n"
                    "[16x16/apps]\nSize=16\nType=Fixed\n")
        os.makedirs(f"{path}/.icons/Cursors{i:04d}/cursors")
    os.makedirs(f"{path}/.config/gtk-3.0")
    with open(f"{path}/.config/gtk-3.0/settings.ini", "w") as f:
        f.write("[Settings]\ngtk-theme-name=Theme0001\ngtk-icon-theme-name=Icons0002\n")


def look_menus(work, env, runs, tintswap, floor, counts):
    """tintswap --look against a static program that does the same reading
    and prints the least menu. No X display, and no system themes: the
    data folders are an empty prefix for both."""
    for count in counts:
        home = f"{work}/look{count}"
        look_home(home, count)
        os.makedirs(f"{work}/empty-share", exist_ok=True)
        lenv = dict(env, HOME=home, XDG_DATA_DIRS=f"{work}/empty-share", GTK_DATA_PREFIX=f"{work}/empty-share")
        for name in ("DISPLAY", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
            lenv.pop(name, None)
        results = measure({"look_list_floor": [[floor]], "tintswap --look": [[tintswap, "--look"]]}, runs * 5, lenv)
        report(f"tintswap --look with {count} themes of each kind", results, "look_list_floor",
               [("tintswap --look", 2.0 if count <= 10 else 1.3)])
        shutil.rmtree(home)


def font_menus(work, env, runs, tintswap):
    """tintswap --fonts against fontconfig's own fc-list : family, both over
    the fonts and fontconfig of this machine (its caches made first, by
    fc-list). No X display: listing needs none."""
    if shutil.which("fc-list") is None:
        print("\n## tintswap --fonts: skipped, fc-list (fontconfig) is not installed")
        return
    fenv = dict(env, HOME=f"{work}/fonts-home")
    os.makedirs(fenv["HOME"], exist_ok=True)
    fenv.pop("DISPLAY", None)
    subprocess.run(["fc-list", ":", "family"], env=fenv, stdout=subprocess.DEVNULL, check=True)
    families = subprocess.run([tintswap, "--fonts", "--no-menu"], env=fenv, stdout=subprocess.PIPE,
                              check=True).stdout.count(b"\n")
    results = measure({"fc-list : family": [["fc-list", ":", "family"]], "tintswap --fonts": [[tintswap, "--fonts"]],
                       "tintswap --fonts --no-menu": [[tintswap, "--fonts", "--no-menu"]]}, runs * 5, fenv)
    report(f"tintswap --fonts, {families} families", results, "fc-list : family",
           [("tintswap --fonts", 1.0), ("tintswap --fonts --no-menu", 1.0)])


def font_picks(work, env, runs, tintswap):
    """Each font pick against a theme pick, under the same settings manager
    (xsettingsd, on an Xvfb of its own): a measurement is two picks, there
    and back, so that each one changes what it sets."""
    if shutil.which("Xvfb") is None or shutil.which("xsettingsd") is None:
        print("\n## font picks: skipped, Xvfb and xsettingsd are needed")
        return
    home = f"{work}/picks-home"
    for name in ("Alpha", "Beta"):
        os.makedirs(f"{home}/.themes/{name}/gtk-2.0")
        os.makedirs(f"{home}/.themes/{name}/gtk-3.0")
        touch(f"{home}/.themes/{name}/gtk-2.0/gtkrc")
        touch(f"{home}/.themes/{name}/gtk-3.0/gtk.css")
    with open(f"{home}/.xsettingsd", "w") as f:
        f.write("Net/ThemeName \"Alpha\"\n")
    os.makedirs(f"{work}/picks-runtime", mode=0o700)
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp"], pass_fds=[write_end],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    display = ":" + os.read(read_end, 64).decode().strip()
    os.close(read_end)
    penv = dict(env, HOME=home, DISPLAY=display, XDG_CONFIG_HOME=f"{home}/.config",
                XDG_RUNTIME_DIR=f"{work}/picks-runtime", XDG_STATE_HOME=f"{home}/.local/state",
                DBUS_SESSION_BUS_ADDRESS="disabled:", GTK_DATA_PREFIX=f"{work}/empty-share")
    for name in ("XDG_DATA_HOME", "GTK2_RC_FILES", "QT_QPA_PLATFORMTHEME", "GSETTINGS_BACKEND"):
        penv.pop(name, None)
    os.makedirs(penv["GTK_DATA_PREFIX"], exist_ok=True)
    manager = subprocess.Popen(["xsettingsd"], env=penv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(500):
            if b"Net/ThemeName" in subprocess.run(["dump_xsettings"], env=penv, stdout=subprocess.PIPE,
                                                  stderr=subprocess.DEVNULL).stdout:
                break
            time.sleep(0.02)
        families = subprocess.run([tintswap, "--fonts", "--no-menu"], env=penv, stdout=subprocess.PIPE,
                                  check=True).stdout.decode().splitlines()[:2]
        commands = {"theme picks (--gtk3 -s)": [[tintswap, "--gtk3", "-s", "Beta"], [tintswap, "--gtk3", "-s", "Alpha"]],
                    "family picks (--fonts -s)": [[tintswap, "--fonts", "-s", f] for f in reversed(families)],
                    "size picks (--font-size)": [[tintswap, "--font-size=12"], [tintswap, "--font-size=10"]],
                    "smoothing picks (--antialias)": [[tintswap, "--antialias=rgb"], [tintswap, "--antialias=gray"]],
                    "hinting picks (--hinting)": [[tintswap, "--hinting=full"], [tintswap, "--hinting=slight"]],
                    "DPI picks (--dpi)": [[tintswap, "--dpi=120"], [tintswap, "--dpi=96"]]}
        for label, sequence in list(commands.items()):  # each pick works here, once before the timing
            for argv in sequence:
                done = subprocess.run(argv, env=penv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                if done.returncode != 0 and label in commands:
                    print(f"{label}: left out, {' '.join(argv[1:])} failed: {done.stderr.decode().strip()}")
                    del commands[label]
        results = measure(commands, runs * 2, penv)
        report("font picks against theme picks, under xsettingsd", results, "theme picks (--gtk3 -s)",
               [(label, 1.1) for label in commands if label != "theme picks (--gtk3 -s)"])
    finally:
        manager.terminate()
        manager.wait()
        xvfb.terminate()
        xvfb.wait()


def xbel_bookmark(uri, stamp):
    """One bookmark as GtkRecentManager writes it."""
    return (f'  <bookmark href="{uri}" added="{stamp}" modified="{stamp}" visited="{stamp}">\n'
            '    <info>\n      <metadata owner="http://freedesktop.org">\n'
            '        <mime:mime-type type="text/plain"/>\n        <bookmark:applications>\n'
            f'          <bookmark:application name="gedit" exec="&apos;gedit %u&apos;" modified="{stamp}" count="1"/>\n'
            '        </bookmark:applications>\n      </metadata>\n    </info>\n  </bookmark>\n')


XBEL_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n<xbel version="1.0"\n'
             '      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"\n'
             '      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"\n>\n')


def xbel_stamp(seconds):
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(1700000000 + seconds)) + ".000000Z"


def recent_files(work, env, runs, quillfold, recent_floor, big_size):
    """--recent: a recently-used.xbel of 1000 real files against a static
    program that finds the hrefs with strstr and prints the least menu;
    and the peak memory on a file of `big_size` bytes, bookmarks of files
    long gone with a few real ones at the end."""
    home = f"{work}/recent-home"
    files = f"{work}/recent-files"
    os.makedirs(f"{home}/.local/share")
    os.makedirs(files)
    with open(f"{home}/.local/share/recently-used.xbel", "w") as f:
        f.write(XBEL_HEAD)
        for i in range(1000):
            touch(f"{files}/file{i:04d}.txt")
            f.write(xbel_bookmark(f"file://{files}/file{i:04d}.txt", xbel_stamp((i * 7919) % 1000)))
        f.write("</xbel>\n")
    renv = dict(env, HOME=home)
    renv.pop("XDG_DATA_HOME", None)
    shown = [subprocess.run(argv, capture_output=True, text=True, env=renv, check=True).stdout.count("Entry = ")
             for argv in ([recent_floor], [quillfold, "--recent"])]
    assert shown == [17, 17], shown
    results = measure({"recent_floor (static)": [[recent_floor]],
                       "quillfold --recent": [[quillfold, "--recent"]]}, runs * 5, renv)
    report("recent files: 1000 bookmarks of real files", results, "recent_floor (static)",
           [("quillfold --recent", 1.5)])
    # A run after the file changed reads it through expat again (the cache
    # of the newest files is made anew).
    cold, floor = [], []
    for _ in range(runs * 2):
        shutil.rmtree(f"{home}/.cache", ignore_errors=True)
        cold.append(spawn([quillfold, "--recent"], renv)[0])
        floor.append(spawn([recent_floor], renv)[0])
    ratio = statistics.median(cold) / statistics.median(floor)
    print(f"quillfold --recent, the file read again (no cache): median {statistics.median(cold) * 1e3:.2f} ms, "
          f"{ratio:.2f} × recent_floor")

    big = f"{work}/recent-big"
    os.makedirs(f"{big}/.local/share")
    with open(f"{big}/.local/share/recently-used.xbel", "w") as f:
        f.write(XBEL_HEAD)
        written, i = 0, 0
        while written < big_size:
            text = xbel_bookmark(f"file://{files}/long/gone/download-{i}.pdf", xbel_stamp(i % 100000))
            f.write(text)
            written += len(text)
            i += 1
        for k in range(20):
            f.write(xbel_bookmark(f"file://{files}/file{k:04d}.txt", xbel_stamp(200000 + k)))
        f.write("</xbel>\n")
    benv = dict(renv, HOME=big)
    printed = subprocess.run([quillfold, "--recent"], capture_output=True, text=True, env=benv, check=True).stdout
    assert printed.count("Entry = ") == 17 and "file0019.txt" in printed, printed
    peak = peak_kib([quillfold, "--recent"], benv) / 1024
    print(f"\n## recent files: {big_size >> 20} MB of bookmarks, {i} of files long gone")
    print(f"quillfold --recent: peak {peak:.2f} MiB")
    print(f"target: peak at most 8 MiB: {peak:.2f} MiB ({'met' if peak <= 8 else 'MISSED'})")
    shutil.rmtree(big)


if __name__ == "__main__":
    sys.exit(main())
