// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include "mime_icons.hpp"
#include "tempdir.hpp"

// A type's own icon and its generic one, from the user's folder first,
// else made from the type's name.
TEST(MimeIcons, OwnAndGenericNames)
{
    TempDir tmp;
    tmp.mkdir("user");
    tmp.mkdir("system");
    tmp.write("user/icons", "application/x-mine:mine-icon\n");
    tmp.write("system/icons", "application/x-mine:system-icon\n# a comment\nbroken line\n:x\ny:\n");
    tmp.write("system/generic-icons", "application/pdf:x-office-document\napplication/x-mine:package-x-generic\n");
    MimeIcons icons({tmp / "user", tmp / "system", tmp / "missing"});
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"application/x-mine", {"mine-icon", "package-x-generic"}},
        {"application/pdf", {"application-pdf", "x-office-document"}},
        {"image/png", {"image-png", "image-x-generic"}},
        {"inode/fifo", {"inode-fifo", "inode-x-generic"}},
    };
    for (const auto& [type, names] : cases)
        EXPECT_EQ(icons.names(type), names) << type;
}
