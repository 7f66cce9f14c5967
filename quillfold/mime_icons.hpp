// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The icon names of a MIME type, by the shared MIME database's "icons" and
// "generic-icons" files (freedesktop shared-mime-info).
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

class MimeIcons {
public:
    // Reads the two files of each MIME folder ("DATA/mime"), the user's
    // first: the first folder that names a type's icon wins.
    explicit MimeIcons(const std::vector<std::string>& mimeFolders);

    // The type's own icon (from "icons", else the type with "/" made "-":
    // "image-png"), then its generic one (from "generic-icons", else the
    // media type's: "image-x-generic").
    std::vector<std::string> names(const std::string& type) const;

private:
    std::unordered_map<std::string, std::string> mIcons, mGeneric;
};
