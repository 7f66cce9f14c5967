// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The MIME applications associations: which desktop IDs open a MIME type,
// from the mimeapps.list files (each desktop's own ones first) and the
// mimeinfo.cache of each folder, in the order freedesktop's rules and GLib
// read them; and the MIME database's aliases and parents of a type.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "result.hpp"

// The groups of a mimeapps.list (or mimeinfo.cache) file: each group's
// keys (MIME types) in file order, each with its desktop IDs.
using MimeListGroups = std::map<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>>;

// The file's groups, or why it cannot be read (a line neither a group, a
// key nor a comment; a key before any group). Empty IDs are left out.
Result<MimeListGroups> parse_mime_list(std::string_view text);

// shared-mime-info's aliases and subclasses, every MIME folder's.
struct MimeFamily {
    std::unordered_map<std::string, std::string> aliases;                // alias -> its type
    std::unordered_map<std::string, std::vector<std::string>> parents;  // type -> its parents

    // Adds an "aliases" file's or a "subclasses" file's lines; the user's
    // folder first: a first alias stays.
    void addAliases(std::string_view text);
    void addSubclasses(std::string_view text);

    // The type an alias stands for; else the type itself.
    std::string canonical(const std::string& type) const;

    // The types to look up in turn: the type (as its canonical one), then
    // its parents, then theirs, each once.
    std::vector<std::string> lookupOrder(const std::string& type) const;
};

// What one folder's lists say of a type.
struct MimeTweaks {
    std::vector<std::string> defaults, added, removed;
};

// One folder whose lists are read: a config folder (lists alone) or an
// applications folder (lists, mimeinfo.cache, desktop files).
struct AssociationFolder {
    std::string path;
    std::unordered_map<std::string, MimeTweaks> tweaks;  // by canonical type

    // Reads one file's groups into the tweaks as GLib does: its Default
    // Applications, and with `associations` its Added and Removed ones, or
    // for `cache` its MIME Cache as added (an ID already removed in this
    // folder stays out; each once).
    void addList(const MimeListGroups& groups, const MimeFamily& family, bool associations, bool cache);
};

// The associations of every folder, the first the most important, and
// the folder where each desktop ID's file is (the first that holds it).
struct Associations {
    std::vector<AssociationFolder> folders;
    std::unordered_map<std::string, std::size_t> idFolder;  // desktop ID -> index in folders

    // The desktop IDs to try as the default of `type` (canonical), best
    // first: every folder's Default Applications, then the associated ones.
    std::vector<std::string> defaultCandidates(const std::string& type, std::vector<std::string>& removed) const;

    // Every associated desktop ID of `type`, in order, each once, leaving
    // out those removed by a more important folder (`removed` grows) and
    // those whose file a more important folder masks.
    void associated(const std::string& type, std::vector<std::string>& found, std::vector<std::string>& removed) const;
};
