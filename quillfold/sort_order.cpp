// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "sort_order.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>

#include "utf8.hpp"

namespace {

// Key bytes. Within a key, 0 ends a part: collation keys hold no 0 byte.
constexpr char kEnd = '\0';
constexpr char kReadable = '\1';
constexpr char kUnreadable = '\2';
constexpr char kDigits = '\1';  // natural: a run of digits, before text
constexpr char kText = '\2';

// Appends to a buffer of fixed room, counting what would not fit.
class KeyWriter {
public:
    KeyWriter(char* dst, std::size_t room) : mDst(dst), mRoom(room) {}

    void put(char c)
    {
        if (mLength < mRoom)
            mDst[mLength] = c;
        ++mLength;
    }
    void put(std::string_view text)
    {
        if (mLength + text.size() <= mRoom)
            std::memcpy(mDst + mLength, text.data(), text.size());
        mLength += text.size();
    }
    // The locale's collation key of `text` (NUL-terminated).
    void putCollated(const char* text)
    {
        const std::size_t left = mLength < mRoom ? mRoom - mLength : 0;
        const std::size_t length = std::strxfrm(left > 0 ? mDst + mLength : nullptr, text, left);
        if (length >= left)  // it wants room for a NUL after it too
            mShort = true;
        mLength += length;
    }
    std::size_t length() const { return mShort && mLength <= mRoom ? mRoom + 1 : mLength; }

private:
    char* mDst;
    std::size_t mRoom;
    std::size_t mLength = 0;
    bool mShort = false;
};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool readable(std::string_view name, const Collation& collation)
{
    if (collation.single_byte)
        return true;
    if (collation.utf8) {
        for (std::size_t at = 0; at < name.size();) {
            if (static_cast<unsigned char>(name[at]) < 0x80) {
                ++at;
                continue;
            }
            const std::size_t length = utf8_char_length(name.substr(at));
            if (length == 0)
                return false;
            at += length;
        }
        return true;
    }
    return std::mbstowcs(nullptr, name.data(), 0) != static_cast<std::size_t>(-1);
}

// A readable name in the locale's collation, ties by bytes.
void put_collated_name(KeyWriter& out, std::string_view name, const Collation& collation)
{
    if (!collation.codepoint_order) {
        out.putCollated(name.data());
        out.put(kEnd);
    }
    out.put(name);
}

// `text` (no digits) in lower case, NUL-terminated, at `folded`, which
// has room for four bytes a character and the NUL.
void fold_case(std::string_view text, char* folded)
{
    char* at = folded;
    std::mbstate_t in{}, out{};
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            *at++ = static_cast<char>(std::tolower(byte));
            ++i;
            continue;
        }
        wchar_t c;
        std::size_t length = std::mbrtowc(&c, text.data() + i, text.size() - i, &in);
        if (length == 0 || length > text.size() - i) {  // a byte that the locale cannot read: kept
            *at++ = text[i++];
            in = {};
            continue;
        }
        const std::size_t written = std::wcrtomb(at, static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))), &out);
        if (written == static_cast<std::size_t>(-1)) {
            at = std::copy(text.data() + i, text.data() + i + length, at);
            out = {};
        } else {
            at += written;
        }
        i += length;
    }
    *at = '\0';
}

// Runs of digits by their value, the runs between them case folded in the
// locale's collation; digits before other characters, a name's end before
// both. Names equal so (x7 and x07, File and file) go by their bytes.
void put_natural(KeyWriter& out, std::string_view name, const Collation& collation)
{
    char folded[4 * (NAME_MAX + 1) + 1];
    for (std::size_t i = 0; i < name.size();) {
        const bool digits = is_digit(name[i]);
        std::size_t end = i;
        while (end < name.size() && is_digit(name[end]) == digits)
            ++end;
        std::string_view run = name.substr(i, end - i);
        if (digits) {
            run.remove_prefix(std::min(run.find_first_not_of('0'), run.size() - 1));
            out.put(kDigits);
            out.put(static_cast<char>(run.size()));  // a name is at most 255 bytes
            out.put(run);
        } else {
            out.put(kText);
            if (run.size() > NAME_MAX) {  // not a file name: bytes only
                out.put(run);
            } else {
                fold_case(run, folded);
                if (collation.codepoint_order)
                    out.put(std::string_view(folded));
                else
                    out.putCollated(folded);
            }
            out.put(kEnd);
        }
        i = end;
    }
    out.put(kEnd);
    out.put(name);
}

} // namespace

std::optional<SortKey> parse_sort_key(std::string_view text)
{
    if (text == "none")
        return SortKey::none;
    if (text == "name")
        return SortKey::name;
    if (text == "natural")
        return SortKey::natural;
    if (text == "time")
        return SortKey::time;
    return std::nullopt;
}

const char* sort_key_name(SortKey key)
{
    switch (key) {
    case SortKey::none: return "none";
    case SortKey::name: return "name";
    case SortKey::natural: return "natural";
    case SortKey::time: return "time";
    }
    return "none";
}

Collation use_locale_for_sorting()
{
    const char* collate = std::setlocale(LC_COLLATE, "");
    std::setlocale(LC_CTYPE, "");
    const std::string name = collate ? collate : "C";
    Collation collation;
    collation.codepoint_order = name == "C" || name == "POSIX" || name.compare(0, 2, "C.") == 0;
    const char* codeset = nl_langinfo(CODESET);
    collation.utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    collation.single_byte = MB_CUR_MAX == 1;
    return collation;
}

std::size_t put_sort_key(const SortRule& rule, std::string_view name, char* dst, std::size_t room)
{
    KeyWriter out(dst, room);
    if (!readable(name, rule.collation)) {
        out.put(kUnreadable);
        out.put(name);
    } else if (rule.key == SortKey::natural) {
        out.put(kReadable);
        put_natural(out, name, rule.collation);
    } else {
        out.put(kReadable);
        put_collated_name(out, name, rule.collation);
    }
    return out.length();
}

std::string_view put_sort_key(const SortRule& rule, std::string_view name, std::string& room)
{
    std::size_t length = put_sort_key(rule, name, room.data(), room.size());
    if (length > room.size()) {
        room.resize(length);
        length = put_sort_key(rule, name, room.data(), room.size());
    }
    return {room.data(), length};
}

SortItem sort_item(const SortRule& rule, const std::string& name, std::int64_t mtime)
{
    std::string room;
    return {name, std::string(put_sort_key(rule, name, room)), mtime};
}

namespace {

// strcoll's order of two names that the locale can read, ties by bytes;
// others as their keys say.
bool collates_before(const SortItem& a, const SortItem& b, const Collation& collation)
{
    if (collation.codepoint_order || a.key.empty() || b.key.empty() || a.key[0] != kReadable || b.key[0] != kReadable)
        return a.key < b.key;
    const int order = std::strcoll(a.name.c_str(), b.name.c_str());
    return order != 0 ? order < 0 : a.name < b.name;
}

} // namespace

void settle_by_collation(std::vector<SortItem>& items, const Collation& collation)
{
    settle_by_collation(items, collation, {});
}

void settle_by_collation(std::vector<SortItem>& items, const Collation& collation,
                         const std::vector<unsigned char>& in_order)
{
    auto before = [&collation](const SortItem& a, const SortItem& b) { return collates_before(a, b, collation); };
    // Nearly sorted already: an insertion pass asks strcoll once a name
    // where the keys agree with it, and moves the few that they misplace.
    // Item i - 1 is still in its place when item i - 1 did not move: then
    // `in_order` answers the first question.
    const bool told = in_order.size() == items.size();
    bool placeStays = true;
    std::size_t moves = 0;
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (told && placeStays && in_order[i] != 0)
            continue;
        placeStays = true;
        for (std::size_t j = i; j > 0 && before(items[j], items[j - 1]); --j) {
            std::swap(items[j], items[j - 1]);
            placeStays = false;
            if (++moves > 4 * items.size()) {  // far from it after all
                std::stable_sort(items.begin(), items.end(), before);
                return;
            }
        }
    }
}

void check_collation_order(const std::vector<SortItem>& items, std::size_t from, std::size_t to,
                           const Collation& collation, std::vector<unsigned char>& in_order)
{
    for (std::size_t i = from; i < to; ++i)
        in_order[i] = collates_before(items[i], items[i - 1], collation) ? 0 : 1;
}
