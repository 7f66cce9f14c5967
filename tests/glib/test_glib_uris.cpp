// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// file: URIs as the recent files and the GTK bookmarks give them, judged
// by GLib's g_filename_from_uri: every scheme, host and path of a table
// put together.
#include <gtest/gtest.h>

#include <climits>
#include <strings.h>
#include <unistd.h>

#include "file_uri.hpp"
#include "glib_judge.hpp"

namespace {

std::string own_host()
{
    // The array is zero-filled and gethostname is given one byte less than its size, so even a
    // cut-off name ends in a null byte. If the call fails, "localhost" stands in, which
    // this_machine accepts anyway.
    char name[HOST_NAME_MAX + 1] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? name : "localhost";
}

// No input holds a raw newline, only the escape %0A, because glib_probe reads one input a line.
// Duplicates do no harm, as answers are matched by position.
std::vector<std::string> uris()
{
    const std::vector<std::string> schemes = {"file:", "FILE:", "File:", "fIlE:", "file", "files:", "fil:",
                                              "",      "http:", " file:", "file :"};
    std::vector<std::string> starts = {"/", "", "////", "/./"};
    // The empty host gives "///", the usual form without a host.
    for (const std::string& host : {std::string(), std::string("localhost"), std::string("LocalHost"), own_host(),
                                    std::string("otherhost"), std::string("host.example.org"),
                                    std::string("host.example.org."), std::string("a-b.c-d"), std::string("-a.com"),
                                    std::string("a-.com"), std::string("1.2.3.4"), std::string("a.1b"),
                                    std::string("b1.a"), std::string("ex%41mple"), std::string("h%C3%A9"),
                                    std::string("h_st"), std::string("host:8080"), std::string("me@host"),
                                    std::string("a..b"), std::string("."), std::string("%2F"), std::string("%"),
                                    std::string("x%2"), std::string("[::1]")})
        starts.push_back("//" + host + "/");
    const std::vector<std::string> paths = {
        "tmp/x", "", "a%20b", "a%2Fb", "a%2fb", "a%00b", "a%", "a%2", "a%zz", "a%4g", "caf%C3%A9", "caf\xc3\xa9",
        "a#b", "a%23b", "a?b", "a%3Fb", "a%25", "a b", "a%0Ab", "%41%42", "a\\b", "/double", "a/../b", "%FF%fe",
        "a;b=c", "%2e%2E/x", "tmp/"};
    std::vector<std::string> all = {"file:", "file:/", "file://", "file://localhost", "FILE://host", "file:x",
                                    "file:%2Ftmp", "", "/tmp/x", "file:///tmp/x#", "file:///%"};
    for (const std::string& scheme : schemes) {
        for (const std::string& start : starts) {
            for (const std::string& path : paths)
                all.push_back(scheme + start + path);
        }
    }
    return all;
}

// Takes the host as glib_probe prints it, where "-" means that the URI named none. Case is
// ignored, so "LocalHost" counts as this machine.
bool this_machine(const std::string& host)
{
    return host == "-" || ::strcasecmp(host.c_str(), "localhost") == 0 || ::strcasecmp(host.c_str(), own_host().c_str()) == 0;
}

} // namespace

// Refused where GLib refuses; else GLib's path, a path of this machine
// for no host, "localhost" and the machine's own name, and of another
// host (left out of the menus) for any other.
TEST(GlibUris, DecodedAsGlibDecodesThem)
{
    const std::vector<std::string> inputs = uris();
    const std::vector<std::string> glib = glib_answers("uri", inputs);
    // This must stop the test, since the loop reads glib[i] for every input and a short answer
    // would be read past its end.
    ASSERT_EQ(glib.size(), inputs.size()) << "glib_probe did not answer";
    std::size_t taken = 0, elsewhere = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string& uri = inputs[i];
        std::string path;
        const FileUri ours = decode_file_uri(uri, path);
        std::string got;
        bool local = false;
        // For any other result `got` stays empty, so refusing a URI that GLib takes fails the path
        // comparison below.
        if (ours == FileUri::local || ours == FileUri::otherHost) {
            got = path;
            local = ours == FileUri::local;
        }
        if (glib[i] == "refused") {
            EXPECT_TRUE(ours == FileUri::invalid || ours == FileUri::notFile) << uri << " gives " << got;
            // A refused URI must be notFile exactly when it does not begin with "file:/" in any
            // case: "file:x" is notFile, a refused "FILE:/..." is invalid.
            EXPECT_EQ(ours == FileUri::notFile, ::strncasecmp(uri.c_str(), "file:/", 6) != 0) << uri;
            continue;
        }
        // The path is in hex and so has no blank of its own: "2f746d702f78 -" splits into "/tmp/x"
        // and "-".
        const std::size_t blank = glib[i].find(' ');
        const std::string host = glib[i].substr(blank + 1);
        EXPECT_EQ(got, from_hex(glib[i].substr(0, blank))) << uri;
        EXPECT_EQ(local, this_machine(host)) << uri << " on host " << host;
        ++(local ? taken : elsewhere);
    }
    // Both kinds must occur often, or the loop could pass with hardly a path compared.
    EXPECT_GT(taken, 100u);
    EXPECT_GT(elsewhere, 100u);
    // local_path_of_uri, what the readers ask, is the local answer.
    std::string path;
    EXPECT_TRUE(local_path_of_uri("File:/tmp/a%20b", path));
    EXPECT_EQ(path, "/tmp/a b");
    EXPECT_FALSE(local_path_of_uri("file://otherhost/tmp/x", path));
}
