// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The GTK bookmarks reader of quillfold --places: parse_bookmarks
// (places.hpp), and read_bookmarks when the project has it (the same text
// read from a file in pieces).
//
// Input: the bookmarks file. Some folders with odd names are made below
// /tmp/quillfold-fuzz-places, so that lines can name real folders.
//
// Invariants:
//  1. It never crashes, and gives at most one place per line.
//  2. No place holds a NUL byte; each path is absolute, names a folder
//     (path_status), and is no longer than the line; each label is the
//     line's text after its first blank or, when there is none, the
//     folder's name, and is never empty.
//  3. Each place is one that a GTK file chooser shows: GLib's own
//     g_filename_from_uri decodes the line's URI to the same path (one
//     "/" at its end aside), for this host (none, "localhost" or the
//     machine's own name, in any case).
//  5. Each line of a few KiB, with no NUL, whose URI GLib decodes to a
//     folder of this host, is a place.
//  4. read_bookmarks of a file with the same text gives the same places,
//     also when a first line of about 16 KiB (the reader's piece) or
//     64 KiB (its longest line) puts a boundary within the input; of the
//     first line, exactly the documented ones are left out.
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include <glib.h>

#include "dirscan.hpp"
#include "fspath.hpp"
#include "fuzz_support.hpp"
#include "places.hpp"
#include "start_path.hpp"

// read_bookmarks when places.hpp declares it; otherwise this one, which
// says there is none (beside it, so that overloading picks the real one).
struct NoReader {};
template <class... A> NoReader read_bookmarks(A&&...)
{
    return {};
}

namespace {

const char* const kRoot = "/tmp/quillfold-fuzz-places";

void make_folders()
{
    ::mkdir(kRoot, 0755);
    for (const char* name :
         {"plain", "a b", "100%", "caf\xc3\xa9", "hash#tag", "q?x", "semi;colon", "it's", "back\\slash", "nl\nline",
          "\xff\xfe", "localhost", "%2F", "tab\tbed", "-rf", "$HOME", "end."})
        ::mkdir((std::string(kRoot) + "/" + name).c_str(), 0755);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    lines.push_back(text.substr(at));
    return lines;
}

// A host of a file: URI that is this machine: none, "localhost" or its own
// name, in any case.
bool this_machine(const gchar* host)
{
    char own[256] = {};
    return host == nullptr || g_ascii_strcasecmp(host, "localhost") == 0 ||
           (::gethostname(own, sizeof own - 1) == 0 && g_ascii_strcasecmp(host, own) == 0);
}

// Whether GLib decodes `uri` to the local `path`.
bool glib_agrees(const std::string& uri, const std::string& path, std::string& glib_path)
{
    gchar* host = nullptr;
    gchar* decoded = g_filename_from_uri(uri.c_str(), &host, nullptr);
    bool same = false;
    if (decoded != nullptr && this_machine(host)) {
        glib_path = decoded;
        std::string p = glib_path;
        if (p.size() > 1 && p.back() == '/')
            p.pop_back();
        same = p == path;
    }
    g_free(decoded);
    g_free(host);
    return same;
}

bool same_places(const std::vector<Place>& a, const std::vector<Place>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].label != b[i].label || a[i].path != b[i].path)
            return false;
    }
    return true;
}

template <class Notes = std::vector<std::string>>
void check_file_reader(const std::string& text, const std::vector<Place>& places)
{
    static const std::string file = scratch_dir() + "/bookmarks";
    Notes notes;
    using Result = decltype(read_bookmarks(file, notes));
    if constexpr (!std::is_same_v<Result, NoReader>) {
        FILE* out = std::fopen(file.c_str(), "wb");
        FUZZ_CHECK(out != nullptr, "cannot write " + file);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        const std::vector<Place> read = read_bookmarks(file, notes);
        FUZZ_CHECK(same_places(read, places), "read_bookmarks and parse_bookmarks differ on " + printable(text));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    make_folders();
    return 0;
}

// A first line of `length` bytes, "file:///" and more slashes (a path of
// the root folder), then `text`: the line is a place exactly when it has
// 64 KiB at most.
void check_long_first_line(const std::string& text, std::size_t length)
{
    std::string line = "file:///";
    line.resize(length, '/');
    std::string path = line.substr(7);
    path.pop_back();
    const std::string padded = line + "\n" + text;
    std::vector<std::string> notes;
    const std::vector<Place> places = parse_bookmarks(padded, notes);
    const bool listed = !places.empty() && places[0].path == path;
    FUZZ_CHECK(listed == (length <= 64 * 1024),
               "a first line of " + std::to_string(length) + " bytes is " + (listed ? "listed" : "left out"));
    check_file_reader(padded, places);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == 0xff && size > 2) { // a long first line, of 16 or 64 KiB and a few bytes more or less
        const std::size_t base = (data[1] & 1) ? 64 * 1024 : 16 * 1024;
        const std::size_t length = base + (data[1] >> 1) - 64;
        check_long_first_line(std::string(reinterpret_cast<const char*>(data) + 2, size - 2), length);
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> notes;
    const std::vector<Place> places = parse_bookmarks(text, notes);

    std::vector<std::string> lines = lines_of(text);
    FUZZ_CHECK(places.size() <= lines.size(), "more places than lines in " + printable(text));
    // Each place comes from a line of its own, in order: match them up.
    std::size_t line = 0;
    for (const Place& place : places) {
        const std::string what =
            "place " + printable(place.path) + " labelled " + printable(place.label) + " from " + printable(text);
        FUZZ_CHECK(place.path.find('\0') == std::string::npos, "a NUL byte in the path of the " + what);
        FUZZ_CHECK(place.label.find('\0') == std::string::npos, "a NUL byte in the label of the " + what);
        FUZZ_CHECK(!place.path.empty() && place.path[0] == '/', "a path not from the root: " + what);
        FUZZ_CHECK(!place.label.empty(), "an empty label: " + what);
        FUZZ_CHECK(path_status(place.path).type == PathType::directory, "not a folder: " + what);
        bool found = false;
        std::string glib_path;
        for (; line < lines.size() && !found; ++line) {
            std::string l = lines[line];
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            const std::size_t blank = l.find(' ');
            const std::string uri = l.substr(0, blank);
            const std::string label = blank == std::string::npos ? "" : l.substr(blank + 1);
            if (place.path.size() > l.size())
                continue;
            if (place.label != (label.empty() ? path_last_element(resolveStartPath(place.path, "")) : label))
                continue;
            if (!glib_agrees(uri, place.path, glib_path))
                continue;
            found = true;
        }
        FUZZ_CHECK_ID("places-glib", found,
                      "no line of the file is this bookmark as GLib and GTK read it (GLib gives " +
                          printable(glib_path) + "): " + what);
    }
    for (std::string l : lines) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        const std::size_t blank = l.find(' ');
        std::string glib_path;
        if (l.size() > 4096 || l.find('\0') != std::string::npos)
            continue;
        glib_agrees(l.substr(0, blank), "", glib_path);
        if (glib_path.empty())
            continue;
        if (glib_path.size() > 1 && glib_path.back() == '/')
            glib_path.pop_back();
        if (path_status(glib_path).type != PathType::directory)
            continue;
        bool listed = false;
        for (const Place& place : places)
            listed = listed || place.path == glib_path;
        FUZZ_CHECK_ID("places-all", listed, "GLib's folder " + printable(glib_path) + " of " + printable(l) +
                                                " is no place: " + printable(text));
    }
    check_file_reader(text, places);
    return 0;
}
