// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "places.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "dirscan.hpp"
#include "file_uri.hpp"
#include "fspath.hpp"
#include "helpers.hpp"
#include "ls_menu.hpp"
#include "ls_options.hpp"
#include "quote.hpp"
#include "recent.hpp"
#include "say.hpp"
#include "start_path.hpp"
#include "type_icons.hpp"
#include "xdg_dirs.hpp"

namespace {

// The name that the folder's own listing has for it ("home" for
// "/home/", "/" for "//").
std::string folder_name(const std::string& path)
{
    return path_last_element(resolveStartPath(path, ""));
}

} // namespace

namespace {

// One line of a bookmarks file, without its end.
void parse_bookmark(std::string line, std::vector<Place>& places, std::vector<std::string>& notes)
{
    // Lines are split at "\n" alone, so a file with CRLF ends leaves a "\r" that would become part
    // of the label or path.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        return;
    const std::size_t blank = line.find(' ');
    const std::string uri = line.substr(0, blank);
    std::string label = blank == std::string::npos ? "" : line.substr(blank + 1);
    std::string path;
    const FileUri named = decode_file_uri(uri, path);
    if (named == FileUri::notFile || named == FileUri::otherHost) {
        notes.push_back("bookmark left out, not a local folder: " + line);
        return;
    }
    // The label becomes part of a command line in addPlaces, and no argument can hold a NUL byte.
    if (named != FileUri::local || label.find('\0') != std::string::npos) {
        notes.push_back("bookmark left out, not a path: " + line);
        return;
    }
    // The size check keeps "/" itself from becoming an empty path.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path_status(path).type != PathType::directory) {
        notes.push_back("bookmark left out, no such folder: " + path);
        return;
    }
    // A line that ends right after the blank has an empty label too, and takes the folder's name.
    places.push_back({label.empty() ? folder_name(path) : label, path});
}

// Longer lines are no bookmarks: a path and a label of a few KiB at most.
constexpr std::size_t kLongestLine = 64 * 1024;

// Splits what is read into lines as it comes; a line too long is left
// out without being held.
class BookmarkLines {
public:
    BookmarkLines(std::vector<Place>& places, std::vector<std::string>& notes) : mPlaces(places), mNotes(notes) {}

    void add(std::string_view text)
    {
        for (std::size_t newline; (newline = text.find('\n')) != std::string_view::npos;) {
            take(text.substr(0, newline));
            end();
            text.remove_prefix(newline + 1);
        }
        take(text);
    }
    // Finishes the held line. Callers run it once more after the last add(), or a last line
    // without a newline would be lost; if the text did end in one, the held line is empty and
    // parse_bookmark drops it.
    void end()
    {
        if (mTooLong)
            mNotes.push_back("bookmark left out, a line of more than " + std::to_string(kLongestLine) + " bytes");
        else
            parse_bookmark(std::move(mLine), mPlaces, mNotes);
        // A moved-from string has no specified content, so it is emptied before the next line is
        // gathered.
        mLine.clear();
        mTooLong = false;
    }

private:
    void take(std::string_view piece)
    {
        // The flag is tested first because mLine is empty after an overflow: without it, the rest
        // of the long line would be gathered as a new one. It holds until end(). A line of exactly
        // 65536 bytes still fits.
        if (mTooLong || mLine.size() + piece.size() > kLongestLine) {
            mTooLong = true;
            // Swapping with a temporary gives the memory back, which clear() need not do.
            std::string().swap(mLine);
            return;
        }
        mLine.append(piece);
    }

    // References to the caller's vectors, which must outlive this object.
    std::vector<Place>& mPlaces;
    std::vector<std::string>& mNotes;
    std::string mLine;
    bool mTooLong = false;
};

} // namespace

std::vector<Place> parse_bookmarks(const std::string& text, std::vector<std::string>& notes)
{
    std::vector<Place> places;
    BookmarkLines lines(places, notes);
    lines.add(text);
    lines.end();
    return places;
}

std::vector<Place> read_bookmarks(const std::string& path, std::vector<std::string>& notes)
{
    std::vector<Place> places;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO. The type is
    // then checked on the descriptor, so it is that of the very file being read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // a pipe would never end
        if (fd >= 0)
            ::close(fd);
        return places;
    }
    BookmarkLines lines(places, notes);
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the loop as the end of the file does; bookmarks found until then are
        // kept.
        if (n <= 0)
            break;
        lines.add(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    lines.end();
    ::close(fd);
    return places;
}

std::string bookmarks_path(const std::string& home)
{
    return path_join(xdg_config_home(home), "gtk-3.0/bookmarks");
}

void addPlaces(Menu* menu, const RunContext& run)
{
    const std::string& home = run.home.value();
    std::vector<std::string> notes;
    std::vector<Place> places = {{folder_name(home), home}};
    for (Place& place : read_bookmarks(bookmarks_path(home), notes))
        places.push_back(std::move(place));
    if (options.debug) {
        for (const std::string& note : notes)
            say("# " + note);
    }
    const std::string command = nested_run_command(run);
    const std::string icon = options.show_icons ? options.folder_icon : "";
    for (const Place& place : places) {
        std::string typeIcon = run.type_icons != nullptr ? run.type_icons->folder(place.path) : "";
        // The label is quoted because it comes from the bookmarks file and may hold blanks or
        // quotes that the shell would act on.
        menu->addDynamicEntry(shown_name(place.label), command + " --title=" + shell_quote(place.label),
                              shell_quote(place.path), typeIcon.empty() ? icon : typeIcon, false);
    }
    const std::string recentIcon = run.type_icons != nullptr ? run.type_icons->role(IconRole::recent) : "";
    menu->addDynamicEntry(shown_name(kRecentFilesLabel), command + " --recent", "", recentIcon, false);
}
