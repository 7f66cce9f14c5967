// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The orders of --sort on tables of names, in the C locale and in a UTF-8
// locale with a collation of its own (skipped when it is not installed).
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>

#include "sort_order.hpp"

namespace {

// The tables of names here go through sort_item and then std::sort with sorts_before, under the
// collation that the current locale gives. A test calls useLocale first, which fills `read`, and
// then hands `read` to check or sorted; without that call `read` is only a default Collation.
// TearDown goes back to the C locale, so that a later test in the same process does not inherit
// LC_ALL or the collation.
class SortOrder : public testing::Test {
protected:
    void TearDown() override { useLocale("C"); }

    // False when the system lacks the locale.
    bool useLocale(const char* name)
    {
        ::setenv("LC_ALL", name, 1);
        // LC_ALL must be set before this call: it takes no argument, so the name can reach it only
        // through the environment.
        read = use_locale_for_sorting();
        // With a null pointer setlocale only asks. A locale that is not installed leaves another
        // name in force, so the comparison below fails.
        const char* now = std::setlocale(LC_COLLATE, nullptr);
        return now != nullptr && std::string(now) == name;
    }

    Collation read;  // what the locale set last comes to
};

struct Case {
    SortKey key;
    std::vector<std::string> names;
    std::vector<std::string> order;
};

// `mtimes` pairs with `names` by position and may be shorter: names past its end get the time 0.
std::vector<std::string> sorted(const Collation& collation, SortKey key, std::vector<std::string> names,
                                const std::vector<std::int64_t>& mtimes = {})
{
    std::vector<SortItem> items;
    for (std::size_t i = 0; i < names.size(); ++i)
        items.push_back(sort_item(SortRule{key, collation}, names[i], i < mtimes.size() ? mtimes[i] : 0));
    // std::sort is not stable, so a fixed result for names of equal value, as x007, x07 and x7,
    // has to come from sorts_before itself.
    std::sort(items.begin(), items.end(),
              [key](const SortItem& a, const SortItem& b) { return sorts_before(key, a, b); });
    std::vector<std::string> out;
    for (const SortItem& item : items)
        out.push_back(item.name);
    return out;
}

void check(const std::vector<Case>& cases, const Collation& collation)
{
    for (const Case& c : cases) {
        std::vector<std::string> names = c.names;
        std::reverse(names.begin(), names.end());  // not already in order
        EXPECT_EQ(sorted(collation, c.key, names), c.order)
            << sort_key_name(c.key) << " of " << testing::PrintToString(c.names);
    }
}

} // namespace

TEST_F(SortOrder, InTheCLocaleBytesDecide)
{
    ASSERT_TRUE(useLocale("C"));
    // By name, digits (0x30) come before capitals (0x41), small letters (0x61) and the bytes of e
    // acute (0xc3 0xa9). The natural order takes 9 before 10 by value and lets case decide only
    // between names otherwise equal: A, a, B, b.
    check({
              {SortKey::name, {"b", "B", "a", "A", "10", "9", "\xc3\xa9"}, {"10", "9", "A", "B", "a", "b", "\xc3\xa9"}},
              {SortKey::natural, {"b", "B", "a", "A", "10", "9"}, {"9", "10", "A", "a", "B", "b"}},
              {SortKey::natural, {"file10", "file2", "File1", "file1"}, {"File1", "file1", "file2", "file10"}},
              // Equal values: byte order, so more leading zeros first.
              {SortKey::natural, {"x007", "x7", "x7a", "x07"}, {"x007", "x07", "x7", "x7a"}},
              {SortKey::natural, {"v1.10", "v1.9", "v1.9.1", "v10"}, {"v1.9", "v1.9.1", "v1.10", "v10"}},
              // Longer than any 64-bit number.
              {SortKey::natural,
               {"n99999999999999999999999", "n100000000000000000000000", "n3"},
               {"n3", "n99999999999999999999999", "n100000000000000000000000"}},
              {SortKey::natural, {"a", "a1", "1a", ""}, {"", "1a", "a", "a1"}},
          },
          read);
}

TEST_F(SortOrder, TimeIsNewestFirstAndTiesGoByName)
{
    ASSERT_TRUE(useLocale("C"));
    // The times belong to the names in turn: new has 30, b and a both 20, old 10. The tie at 20
    // falls to the name, and neg, at -5, lies before 1970 and so comes last.
    EXPECT_EQ(sorted(read, SortKey::time, {"old", "b", "new", "a", "neg"}, {10, 20, 30, 20, -5}),
              (std::vector<std::string>{"new", "a", "b", "old", "neg"}));
}

TEST_F(SortOrder, ALocalesCollationAsLsSortsAndWhatItCannotReadLast)
{
    if (!useLocale("en_US.UTF-8"))
        GTEST_SKIP() << "no en_US.UTF-8 locale here (make test-deps makes it, as root)";
    const std::string e_acute = "\xc3\xa9", E_acute = "\xc3\x89";
    // Names that are not valid UTF-8 go after all valid ones, by bytes: 0xc3 before 0xff. In the
    // natural rows the number outweighs the case of the accented letter: t1, t2, t10. The literal
    // "\xc3" "bad" is split because b, a and d are hex digits and would join the escape.
    check({
              {SortKey::name, {"b", "B", "a", "A", "e", e_acute + "t", "f"}, {"a", "A", "b", "B", "e", e_acute + "t", "f"}},
              {SortKey::name, {"_x", "x", "Y"}, {"_x", "x", "Y"}},
              {SortKey::name, {"\xffz", "\xc3", "z", "a"}, {"a", "z", "\xc3", "\xffz"}},
              {SortKey::natural, {E_acute + "t2", e_acute + "t10", e_acute + "t1"}, {e_acute + "t1", E_acute + "t2", e_acute + "t10"}},
              {SortKey::natural, {"Zeta", "alpha", "\xc3" "bad", "Beta9", "beta10"},
               {"alpha", "Beta9", "beta10", "Zeta", "\xc3" "bad"}},
          },
          read);
}

TEST(SortKeys, ParseAndName)
{
    for (SortKey key : {SortKey::none, SortKey::name, SortKey::natural, SortKey::time})
        EXPECT_EQ(parse_sort_key(sort_key_name(key)), key);
    // Only the exact spelling counts: a capital or a trailing blank is enough to be refused.
    for (const char* bad : {"size", "", "Name", "name "})
        EXPECT_FALSE(parse_sort_key(bad)) << bad;
}
