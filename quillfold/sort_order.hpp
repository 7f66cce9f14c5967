// The orders that --sort puts folders and files in: the user's collation
// (name), that with runs of digits by value and case ignored (natural), or
// newest first (time).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class SortKey { none, name, natural, time };

std::optional<SortKey> parse_sort_key(std::string_view text);
const char* sort_key_name(SortKey key);

// Sets the collation and character type from the environment (LC_ALL,
// LC_COLLATE, LC_CTYPE, LANG); a run that does not sort never does.
void use_locale_for_sorting();

// One name to sort, with what its order needs.
struct SortItem {
    std::string name;
    bool readable = true;  // the locale can read it; the others go last, in byte order
    std::int64_t mtime = 0;  // nanoseconds, for SortKey::time
};

SortItem sort_item(std::string_view name, std::int64_t mtime = 0);

// Whether `a` comes before `b` for `key` (a strict weak order).
bool sorts_before(SortKey key, const SortItem& a, const SortItem& b);
