// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A fontconfig of a test's own: a fonts.conf in its temporary tree whose one
// font folder holds copies of fonts-dejavu-core's fonts, each renamed at
// scan time to the families the test gives, and whose cache stays there.
#pragma once
#include <string>
#include <vector>

#include "tempdir.hpp"

struct FixtureFont {
    std::string file;                  // of /usr/share/fonts/truetype/dejavu: "DejaVuSans.ttf"
    std::vector<std::string> families;  // its family names, first to last; none: the font's own
};

// The fonts of fonts-dejavu-core that FixtureFont can name; "" when all are
// installed, else what to install.
std::string font_fixture_missing();

// The folder `dir` (below `tmp`) and its fonts.conf; the path of the file,
// for FONTCONFIG_FILE.
std::string make_font_fixture(const TempDir& tmp, const std::string& dir, const std::vector<FixtureFont>& fonts);

// The families as fontconfig's own fc-list lists them under `config`: each
// font's first, once each, in byte order.
std::vector<std::string> families_by_fc_list(const std::string& config);
