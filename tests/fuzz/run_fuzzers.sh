#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Runs each libFuzzer target of a QF_FUZZ build for a set time.
#
#   bash tests/fuzz/run_fuzzers.sh BUILD_DIR [SECONDS] [TARGET...]
#
# SECONDS per target (default: $FUZZ_SECONDS, else 60). Each target starts
# from its seed corpus (tests/fuzz/corpus/NAME, only read) and a working
# corpus in BUILD_DIR/fuzz-work/NAME (kept between runs); what fails goes
# to BUILD_DIR/fuzz-work/NAME/artifacts/ and its log to .../log. Exits 1
# when any target failed, after running them all.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS] [TARGET...]}"
seconds="${2:-${FUZZ_SECONDS:-60}}"
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(gtkrc gtk3_settings places ls_options gtk_options menu_names mime_globs recent icon_cache)
fi

bin_dir=""
for candidate in "$build/tests/fuzz" "$build/fuzz" "$build"; do
  if [ -x "$candidate/fuzz_${targets[0]}" ]; then
    bin_dir="$candidate"
    break
  fi
done
if [ -z "$bin_dir" ]; then
  echo "run_fuzzers.sh: no fuzz_${targets[0]} in $build (configure with -DQF_FUZZ=ON and build first)" >&2
  exit 2
fi

failed=()
for name in "${targets[@]}"; do
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  dict=()
  [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
  echo "== fuzz_$name for ${seconds}s"
  # The target's own messages of a failed invariant are in the log, with
  # libFuzzer's stats (-print_final_stats) at its end.
  "$bin_dir/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" "${dict[@]}" \
      "$work/corpus" "$here/corpus/$name" > "$work/log" 2>&1
  status=$?
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added)' "$work/log" |
    sed "s/^/   /"
  if [ $status -ne 0 ]; then
    failed+=("$name")
    echo "   FAILED (status $status): see $work/log"
    grep -m1 -A3 -E 'INVARIANT FAILED|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' "$work/log" |
      cut -c1-300 | sed "s/^/   /"
    ls "$work/artifacts" | sed "s|^|   artifact: $work/artifacts/|"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]}"
  exit 1
fi
echo "All fuzz targets ran ${seconds}s each without a failure."
