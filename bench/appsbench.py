#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
"""The applications lookup's index (what --apps and --open-with read): a
home with 500 desktop files, a mimeinfo.cache and mimeapps.list files beside
the system's own, and runs of bench/app_lookup_run for 20 files of 10 types.
Measures the first run after a change (a desktop file replaced before each
run, as a package replaces it: every desktop file named by the lists read,
the index made and written) and the warm run (the index read), beside the
floor scanner. It
reports the targets as met or missed and exits 0 when every command ran."""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import procbench  # noqa: E402

TYPES = ["text/plain", "image/png", "application/pdf", "text/html", "text/x-csrc", "audio/mpeg",
         "image/jpeg", "application/x-shellscript", "application/vnd.oasis.opendocument.text",
         "application/gzip"]
NAMES = ["a.txt", "b.png", "c.pdf", "d.html", "e.c", "f.mp3", "g.jpg", "h.sh", "i.odt", "j.gz"]


def desktop_file(path, name, types, extra=""):
    with open(path, "w") as f:
        f.write(f"[Desktop Entry]\nType=Application\nName={name}\nName[de]={name} DE\n"
                f"Comment=An application of the benchmark\nIcon={name}\nExec={name} --open %U\n"
                f"MimeType={';'.join(types)};\nCategories=Utility;\n{extra}")


def apps_home(root, count):
    """`count` desktop files (a tenth in a subfolder), each opening two of
    the types, with their mimeinfo.cache, and mimeapps.list files."""
    home = f"{root}/home"
    share = f"{root}/share"
    apps = f"{share}/applications"
    os.makedirs(f"{home}/.config")
    os.makedirs(f"{apps}/vendor")
    os.makedirs(f"{root}/bin")
    cache = {}
    for i in range(count):
        types = [TYPES[i % len(TYPES)], TYPES[(i * 7 + 3) % len(TYPES)]]
        sub = i % 10 == 0
        name = f"app{i:04d}"
        desktop_file(f"{apps}/vendor/{name}.desktop" if sub else f"{apps}/{name}.desktop", name, types)
        with open(f"{root}/bin/{name}", "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(f"{root}/bin/{name}", 0o755)
        for t in types:
            cache.setdefault(t, []).append(("vendor-" if sub else "") + name + ".desktop")
    with open(f"{apps}/mimeinfo.cache", "w") as f:
        f.write("[MIME Cache]\n" + "".join(f"{t}={';'.join(ids)};\n" for t, ids in sorted(cache.items())))
    with open(f"{home}/.config/mimeapps.list", "w") as f:
        f.write("[Default Applications]\ntext/plain=app0000.desktop;\n"
                "[Added Associations]\nimage/png=app0001.desktop;\n"
                "[Removed Associations]\ntext/plain=app0010.desktop;\n")
    return home, share


def timed(argv, env, before=None, runs=11):
    times = []
    for _ in range(runs):
        if before:
            before()
        times.append(procbench.spawn(argv, env)[0])
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default="build", help="the CMake build directory")
    parser.add_argument("--runs", type=int, default=21, help="runs of each command")
    parser.add_argument("--small", action="store_true", help="a small home only (a smoke run)")
    parser.add_argument("--count", type=int, default=500, help="desktop files in the home")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    run = f"{build}/bench/app_lookup_run"
    floor = f"{build}/bench/floor_scan"
    count = 20 if args.small else args.count
    work = tempfile.mkdtemp(prefix="appsbench-")
    try:
        home, share = apps_home(work, count)
        env = dict(os.environ, HOME=home, XDG_DATA_DIRS=f"{share}:/usr/share", XDG_CURRENT_DESKTOP="XFCE",
                   LANG="de_DE.UTF-8", PATH=f"{work}/bin:" + os.environ.get("PATH", "/usr/bin:/bin"))
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_DIRS", "LC_ALL",
                     "LC_MESSAGES"):
            env.pop(name, None)
        listing = f"{work}/listing"
        os.makedirs(listing)
        for i, name in enumerate(NAMES * 2):
            procbench.touch(f"{listing}/{i}{name}")
        argv = [run] + [f"{i}{n}" for i, n in enumerate(NAMES * 2)]
        edited = f"{share}/applications/app0000.desktop"
        stamp = [0]

        def change():
            stamp[0] += 1
            desktop_file(edited + ".new", "app0000", ["text/plain"], f"X-Edit={stamp[0]}\n")
            os.rename(edited + ".new", edited)
            folder = os.path.dirname(edited)
            os.utime(folder, ns=(time.time_ns(), 1_000_000_000 * stamp[0]))

        procbench.spawn(argv, env)
        warm = timed(argv, env, runs=args.runs)
        first = timed(argv, env, before=change, runs=args.runs)
        base = timed([floor, "1", listing], env, runs=args.runs)
        print(f"\n## the applications index: {count} desktop files, the system's beside them")
        print(f"{'command':<44} {'median ms':>10} {'× floor':>8}")
        for label, seconds in (("floor_scan 1 (static)", base), ("lookup, warm (index read)", warm),
                               ("lookup, first run after a change", first)):
            print(f"{label:<44} {seconds * 1e3:>10.2f} {seconds / base:>8.2f}")
        verdict = "met" if first <= 0.050 else "MISSED"
        print(f"target: first run after a change at most 50 ms: {first * 1e3:.2f} ms ({verdict})")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
