// Reading the files that a switch rewrites (~/.gtkrc-2.0, GTK 3's and 4's
// settings.ini, xsettingsd's settings), and replacing them without ever
// losing them.
#pragma once
#include <string>

struct RcRead {
    enum class State { absent, read, failed } state;
    std::string content;  // State::read
    std::string error;    // State::failed: names the file and the reason
};

// The whole file, following symbolic links; a missing file (or a link to
// one) is absent.
RcRead read_file_whole(const std::string& path);

// The modification time that a new file gets: the clock's, or, for
// ~/.gtkrc-2.0, one whose seconds are past the old file's.
enum class FileTime { now, newer };

// Replaces the file that `path` names (the file a symbolic link points to,
// the link staying) with `content`: a new file in the same directory,
// flushed to disk and renamed over the old one, with its owner, group,
// permission bits and extended attributes as far as the running user may
// set them. With FileTime::newer, the new file, and a link at `path`, get
// a modification time whose seconds are past the old one's (at most one
// second ahead of the clock), so that GTK+ 2.0 sees the change.
// New files that killed switches left behind (named after the file:
// .NAME.tintswap-XXXXXX, or NAME.tintswap-XXXXXX for a NAME with a dot in
// front) are removed first. On failure
// returns a message naming the file and the reason; the old file is
// untouched and the new one removed. Returns "" on success.
std::string replace_file(const std::string& path, const std::string& content, FileTime time = FileTime::now);

// Why the file must not or cannot be replaced: it is read-only (no write
// bit set), which says the user wants it kept as it is, or its folder
// (after links) cannot take the new file. "" when it may be.
std::string replace_refusal(const std::string& path);

// How many other names (hard links) the file has; they keep the old text
// when it is replaced.
unsigned long other_links(const std::string& path);
