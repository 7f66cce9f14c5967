# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Small assertions for the shell tests; each failure is counted and named.
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_eq() {  # expect_eq WHAT GOT WANT
    [ "$2" = "$3" ] || fail "$1: got [$2], want [$3]"
}
expect_file() { [ -e "$1" ] || fail "missing $1"; }
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
