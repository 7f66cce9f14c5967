// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "mime_apps.hpp"

#include <algorithm>

#include "desktop_entry.hpp"

namespace {

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Appends the items of `more` not in `list` yet nor in `except`.
void append_new(std::vector<std::string>& list, const std::vector<std::string>& more,
                const std::vector<std::string>* except)
{
    // `list` is searched again for each item, so repeats inside `more` go too: {a} with {b, b, a}
    // becomes {a, b}. The order of first appearance is kept, and it ranks the applications.
    for (const std::string& item : more) {
        if (!contains(list, item) && (except == nullptr || !contains(*except, item)))
            list.push_back(item);
    }
}

// Each "FIRST SECOND" line of a MIME folder's file.
template <typename Visit>
void each_pair(std::string_view text, Visit visit)
{
    each_key_file_line(text, [&visit](std::string_view line, std::size_t) {
        // Only the first blank splits the line; a line without one, or with nothing after it, is
        // passed over rather than reported.
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            return true;
        const std::string_view second = trimmed(line.substr(blank + 1));
        if (!second.empty())
            visit(std::string(line.substr(0, blank)), std::string(second));
        return true;
    });
}

} // namespace

Result<MimeListGroups> parse_mime_list(std::string_view text)
{
    MimeListGroups groups;
    // Points into `groups`, whose map nodes stay in place as further groups are added. A header
    // seen twice leads back to the same list, so its keys are added to the earlier ones.
    std::vector<std::pair<std::string, std::vector<std::string>>>* group = nullptr;
    std::string fault;
    each_key_file_line(text, [&](std::string_view line, std::size_t number) {
        if (line.front() == '[' && line.back() == ']') {
            group = &groups[std::string(line.substr(1, line.size() - 2))];
            return true;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || group == nullptr) {
            fault = "line " + std::to_string(number) +
                    (group == nullptr ? ": a key before any group" : ": neither a group, a key nor a comment");
            return false;
        }
        const std::string key(trimmed(line.substr(0, equals)));
        auto ids = split_list_value(trimmed(line.substr(equals + 1)));
        if (key.empty() || !ids) {
            fault = "line " + std::to_string(number) + ": a bad key or value";
            return false;
        }
        // A key given twice becomes two entries; addList applies them in turn, which merges their
        // IDs.
        group->emplace_back(key, std::move(*ids));
        return true;
    });
    // One bad line rejects the whole file: the groups read before it are not returned.
    if (!fault.empty())
        return Result<MimeListGroups>::failure(fault);
    return groups;
}

void MimeFamily::addAliases(std::string_view text)
{
    each_pair(text, [this](std::string alias, std::string type) { aliases.emplace(std::move(alias), std::move(type)); });
}

void MimeFamily::addSubclasses(std::string_view text)
{
    // Parents add up over all files, unlike aliases. They are stored as written; lookupOrder
    // resolves them.
    each_pair(text, [this](std::string type, std::string parent) {
        std::vector<std::string>& list = parents[type];
        if (!contains(list, parent))
            list.push_back(std::move(parent));
    });
}

std::string MimeFamily::canonical(const std::string& type) const
{
    // A single step: if x stands for y and y for z, x gives y.
    auto it = aliases.find(type);
    return it != aliases.end() ? it->second : type;
}

std::vector<std::string> MimeFamily::lookupOrder(const std::string& type) const
{
    std::vector<std::string> order = {canonical(type)};
    // `order` is both the result and the queue, hence the index: push_back may move the elements.
    // With parents b and c of a, and d of b, it grows to a, b, c, d. The check for known types
    // also ends a cycle.
    for (std::size_t next = 0; next < order.size(); ++next) {
        auto it = parents.find(order[next]);
        if (it == parents.end())
            continue;
        for (const std::string& parent : it->second) {
            const std::string own = canonical(parent);
            if (!contains(order, own))
                order.push_back(own);
        }
    }
    return order;
}

void AssociationFolder::addList(const MimeListGroups& groups, const MimeFamily& family, bool associations, bool cache)
{
    auto each = [&](const char* name, auto apply) {
        auto group = groups.find(name);
        if (group == groups.end())
            return;
        // Keys that are aliases of one type share one entry, so `family` needs its aliases before
        // any list is added.
        for (const auto& [type, ids] : group->second)
            apply(tweaks[family.canonical(type)], ids);
    };
    if (cache) {
        // Removals count only if already read, so a folder's lists must be added before its cache.
        each("MIME Cache", [](MimeTweaks& t, const std::vector<std::string>& ids) { append_new(t.added, ids, &t.removed); });
        return;
    }
    if (associations) {
        // Added goes before Removed, so an ID that one file both adds and removes stays in
        // `added`; an ID removed by an earlier file of this folder does not get in.
        each("Added Associations",
             [](MimeTweaks& t, const std::vector<std::string>& ids) { append_new(t.added, ids, &t.removed); });
        each("Removed Associations",
             [](MimeTweaks& t, const std::vector<std::string>& ids) { append_new(t.removed, ids, nullptr); });
    }
    each("Default Applications",
         [](MimeTweaks& t, const std::vector<std::string>& ids) { append_new(t.defaults, ids, nullptr); });
}

std::vector<std::string> Associations::defaultCandidates(const std::string& type, std::vector<std::string>& removed) const
{
    std::vector<std::string> candidates;
    for (const AssociationFolder& folder : folders) {
        auto it = folder.tweaks.find(type);
        if (it != folder.tweaks.end())
            append_new(candidates, it->second.defaults, nullptr);
    }
    // The defaults are passed as already found, so an associated ID among them is not repeated.
    // Removals and masking do not filter the defaults themselves.
    associated(type, candidates, removed);
    return candidates;
}

void Associations::associated(const std::string& type, std::vector<std::string>& found,
                              std::vector<std::string>& removed) const
{
    for (std::size_t index = 0; index < folders.size(); ++index) {
        auto it = folders[index].tweaks.find(type);
        if (it == folders[index].tweaks.end())
            continue;
        for (const std::string& id : it->second.added) {
            auto where = idFolder.find(id);
            // With the ID's file in folder 0, an association from folder 2 is masked; with the
            // file in folder 2, one from folder 0 counts. An ID without a known file passes.
            const bool masked = where != idFolder.end() && where->second < index;
            if (!masked && !contains(removed, id) && !contains(found, id))
                found.push_back(id);
        }
        // Done after this folder's own additions, so its removals affect only the folders after
        // it.
        append_new(removed, it->second.removed, nullptr);
    }
}
