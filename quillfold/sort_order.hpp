// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The orders that --sort puts folders and files in: the user's collation
// (name), that with runs of digits by value and case ignored (natural), or
// newest first (time). Each name gets a key of bytes; keys compare as
// plain bytes, so that the locale's rules are applied once per name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SortKey { none, name, natural, time };

std::optional<SortKey> parse_sort_key(std::string_view text);
const char* sort_key_name(SortKey key);

// What the locale's collation and character type come to. The default is
// the C locale's, which a run that does not sort keeps.
struct Collation {
    bool codepoint_order = true;  // C, POSIX, C.UTF-8: byte order is the order
    bool utf8 = false;
    bool single_byte = true;
};

// An order of --sort: its key, and the collation that the names are read in.
struct SortRule {
    SortKey key = SortKey::none;
    Collation collation;
};

// Sets the collation and character type from the environment (LC_ALL,
// LC_COLLATE, LC_CTYPE, LANG), and says what they come to; a run that does
// not sort never does.
Collation use_locale_for_sorting();

// Writes the key of `name` for `rule` (name, natural and time share the
// name's key) at `dst`, which has `room` bytes, and returns its length; a
// length above `room` means that it did not fit. `name` must be followed
// by a NUL. Names that the locale cannot read get keys after all others,
// in byte order. Safe to call from several threads at once.
std::size_t put_sort_key(const SortRule& rule, std::string_view name, char* dst, std::size_t room);

// The same in `room`, which grows when the key needs more; the key stays
// valid until `room` changes.
std::string_view put_sort_key(const SortRule& rule, std::string_view name, std::string& room);

// One name to sort, with what its order needs.
struct SortItem {
    std::string name;
    std::string key;
    std::int64_t mtime = 0;  // nanoseconds, for SortKey::time
};

SortItem sort_item(const SortRule& rule, const std::string& name, std::int64_t mtime = 0);

// Whether `a` comes before `b` for `key` (a strict weak order). Inline:
// a large folder's sort asks it millions of times.
inline bool sorts_before(SortKey key, std::string_view a_key, std::int64_t a_mtime, const SortItem& b)
{
    if (key == SortKey::none)
        return false;
    if (key == SortKey::time && a_mtime != b.mtime)
        return a_mtime > b.mtime;  // newest first
    return a_key < std::string_view(b.key);
}
// The same for a name known by its key and time only.
inline bool sorts_before(SortKey key, const SortItem& a, const SortItem& b)
{
    return sorts_before(key, a.key, a.mtime, b);
}

// Items of SortKey::name in key order put in strcoll's order, which ls
// uses: the C library's collation keys (strxfrm) and strcoll disagree for
// some names (glibc 2.36: "1-A", "1 A", "1_A").
void settle_by_collation(std::vector<SortItem>& items, const Collation& collation);
// The same, told beforehand for each item i > 0 whether it does not come
// before item i - 1 in strcoll's order (`in_order[i]`): those pairs are
// not asked again. The result is the same.
void settle_by_collation(std::vector<SortItem>& items, const Collation& collation,
                         const std::vector<unsigned char>& in_order);
// `in_order[i]` of the above for each i in [from, to) (from > 0): safe
// from several threads at once, each on a range of its own.
void check_collation_order(const std::vector<SortItem>& items, std::size_t from, std::size_t to,
                           const Collation& collation, std::vector<unsigned char>& in_order);
