// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The recent files reader of quillfold --recent: parse_recent_files and
// read_recent_files (quillfold/xbel_reader.hpp), on any text.
//
// Input: the XBEL file. Some files with odd names are made below
// /tmp/quillfold-fuzz-recent, so that bookmarks can name real files.
//
// Invariants:
//  1. It never crashes, and gives at most the number asked for.
//  2. Each file is one that GTK's own readers see: GLib's
//     g_filename_from_uri decodes some bookmark's href of the input to its
//     path (for this host), and the path is a regular file now.
//     The reference reads attribute values as XML does (line ends, then
//     blanks made spaces; the five standard entities and character
//     references), and no other entity: so no path comes from an entity
//     that the input declares.
//  3. Newest first: each file's time is at least the next one's; no path
//     twice.
//  4. read_recent_files of a file with the same text gives the same files.
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include <glib.h>
#include <unistd.h>

#include "fuzz_support.hpp"
#include "xbel_reader.hpp"

namespace {

const char* const kRoot = "/tmp/quillfold-fuzz-recent";

void make_files()
{
    ::mkdir(kRoot, 0755);
    for (const char* name : {"plain", "a b", "100%", "caf\xc3\xa9", "q?x", "it's", "back\\slash", "nl\nline",
                             "\xff\xfe", "amp&er", "lt<gt>", "$HOME", "EXPANDED"}) {
        FILE* f = std::fopen((std::string(kRoot) + "/" + name).c_str(), "w");
        if (f != nullptr)
            std::fclose(f);
    }
    ::mkdir((std::string(kRoot) + "/folder").c_str(), 0755);
}

// A host of a file: URI that is this machine: none, "localhost" or its own
// name, in any case.
bool this_machine(const gchar* host)
{
    char own[256] = {};
    return host == nullptr || g_ascii_strcasecmp(host, "localhost") == 0 ||
           (::gethostname(own, sizeof own - 1) == 0 && g_ascii_strcasecmp(host, own) == 0);
}

// Whether GLib decodes `href` to the local `path`.
bool glib_decodes_to(const std::string& href, const std::string& path)
{
    gchar* host = nullptr;
    gchar* decoded = g_filename_from_uri(href.c_str(), &host, nullptr);
    const bool same = decoded != nullptr && this_machine(host) && path == decoded;
    g_free(decoded);
    g_free(host);
    return same;
}

// Each href = "..." of the text as written (one inside another's value too:
// text that looks like an href may hold a real one), with the five
// standard entities and character references of XML read (what any parser
// hands on).
std::vector<std::string> hrefs(const std::string& text)
{
    std::vector<std::string> found;
    auto blanks = [&](std::size_t at) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
            ++at;
        return at;
    };
    for (std::size_t at = 0; (at = text.find("href", at)) != std::string::npos;) {
        at = blanks(at + 4);  // XML allows blanks around the "="
        if (at >= text.size() || text[at] != '=')
            continue;
        at = blanks(at + 1);
        if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
            continue;
        const char quote = text[at];
        const std::size_t end = text.find(quote, at + 1);
        if (end == std::string::npos)
            continue;
        std::string raw, value;
        const std::string written = text.substr(at + 1, end - at - 1);
        for (std::size_t i = 0; i < written.size(); ++i) {
            const char c = written[i];
            if (c == '\r' && i + 1 < written.size() && written[i + 1] == '\n')
                continue;  // CRLF is one line end
            raw += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
        }
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                value += raw[i];
                continue;
            }
            const std::size_t semi = raw.find(';', i);
            const std::string name = semi == std::string::npos ? "" : raw.substr(i + 1, semi - i - 1);
            const char* standard = name == "amp" ? "&" : name == "lt" ? "<" : name == "gt" ? ">"
                                   : name == "quot" ? "\"" : name == "apos" ? "'" : nullptr;
            if (standard != nullptr) {
                value += standard;
                i = semi;
            } else if (!name.empty() && name[0] == '#') {
                const long code = name.size() > 1 && (name[1] == 'x' || name[1] == 'X')
                                      ? std::strtol(name.c_str() + 2, nullptr, 16)
                                      : std::strtol(name.c_str() + 1, nullptr, 10);
                gchar utf8[8] = {};
                g_unichar_to_utf8(static_cast<gunichar>(code), utf8);
                value += utf8;
                i = semi;
            } else {
                value += raw[i];
            }
        }
        found.push_back(value);
        // On from inside the value: text that looks like an href may hold one.
    }
    return found;
}

bool is_regular(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    make_files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t most = 1 + size % 5;
    const RecentFiles recent = parse_recent_files(text, most, true);
    FUZZ_CHECK(recent.files.size() <= most, std::to_string(recent.files.size()) + " files for " +
                                                std::to_string(most) + ": " + printable(text));
    const std::vector<std::string> written = hrefs(text);
    for (std::size_t i = 0; i < recent.files.size(); ++i) {
        const RecentFile& file = recent.files[i];
        bool decoded = false;
        for (const std::string& href : written)
            decoded = decoded || glib_decodes_to(href, file.path);
        FUZZ_CHECK(decoded, "no href of the input that GLib decodes to " + printable(file.path) + ": " + printable(text));
        FUZZ_CHECK(is_regular(file.path), printable(file.path) + " is no regular file");
        if (i + 1 < recent.files.size())
            FUZZ_CHECK(file.time >= recent.files[i + 1].time, "not newest first: " + printable(text));
        for (std::size_t j = 0; j < i; ++j)
            FUZZ_CHECK(recent.files[j].path != file.path, printable(file.path) + " listed twice: " + printable(text));
    }
    static const std::string path = scratch_dir() + "/recently-used.xbel";
    FILE* out = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(out != nullptr, "cannot write " + path);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    const RecentFiles read = read_recent_files(path, most, false);
    FUZZ_CHECK(read.files.size() == recent.files.size(), "the file reader differs on " + printable(text));
    for (std::size_t i = 0; i < read.files.size(); ++i)
        FUZZ_CHECK(read.files[i].path == recent.files[i].path, "the file reader differs on " + printable(text));
    return 0;
}
