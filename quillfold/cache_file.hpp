// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A file of quillfold's cache: what a run found (the type icons' globs and
// icon files, the newest recent files), with the state of every file it was
// made from, so that a later run checks it at a small fixed cost and makes
// it again when anything changed. Whole or not at all: a checksum, a new
// file renamed into place.
#pragma once
#include <memory>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "result.hpp"

// A name for the cache file of `text` (its settings): 16 hex digits, in
// lower case (PekWM keeps images by their path in upper case).
std::string cache_name(std::string_view text);

// quillfold's folder of the cache: $XDG_CACHE_HOME/quillfold (by default
// ~/.cache/quillfold) of the home folder `home`.
std::string cache_folder(const std::string& home);

// That folder as a run may use it, as OpenSSH takes ~/.ssh: the user's own
// and written by no one else, as $XDG_CACHE_HOME is, and every folder above
// them the user's or root's, written by no one else unless it is sticky (as
// /tmp). Links on the way to $XDG_CACHE_HOME are followed, its own folder
// may be none. With `make`, made when missing (0700, $XDG_CACHE_HOME too).
// Its path with no link in it, or what is wrong ("" for a folder missing
// and not to be made).
Result<std::string> trusted_cache_folder(const std::string& home, bool make);

// One folder in it (the PNGs of an index), made when missing, by the same
// rule; the reason when it cannot be used.
Result<void> make_private_folder(const std::string& path);

// The file at `path` opened for reading when it is a file of the user's that
// no one else may write, not by a link; -1 (errno set) when not.
int open_own_file(const std::string& path);

// Whether the file of `st` (taken by lstat or fstat) is one of the user's
// that no one else may write.
bool own_file(const struct stat& st);

// A new file beside `path` for its content, to be renamed into place: its
// name tells the run that made it, which `remove_stale_temporaries` reads.
// The descriptor, -1 when it cannot be made.
int make_temporary(const std::string& path, std::string& temporary);

// Removes the temporary files in `folder` that no run will rename: made by a
// run that has ended, or older than any run lasts.
void remove_stale_temporaries(const std::string& folder);

// The state of a file or folder as the index keeps it: device, inode, size
// and modification time (not the change time: a folder made read-only is
// the same folder), or "-" when there is none.
std::string file_state(const std::string& path);
std::string file_state(const struct stat& st);

class CacheFile {
public:
    // Reads the index at `path`: true when it is whole (its checksum holds),
    // was made for `key`, and every file it was made from is as it was.
    // False for a missing, unreadable, corrupt or outdated one, and for one
    // that is a link or not the user's alone (see open_own_file).
    bool load(const std::string& path, const std::string& key);

    // A new index for `key`, made from the files `sources` (their states
    // taken now), a text of its own (the compiled globs...) and no values.
    void make(std::string key, const std::vector<std::string>& sources, std::string body);

    // That text, viewed in the file read.
    std::string_view body() const { return mGlobs; }

    // Takes the state of `source` again, as it is now (a folder that this
    // run added to); it is made a source when it was none.
    void restamp(const std::string& source);

    // A value kept by name: the icon file of a need, "" for none; null when
    // it is not in the index yet.
    const std::string* value(const std::string& name) const;
    void setValue(const std::string& name, const std::string& value);
    void eraseValue(const std::string& name);

    // Whether anything changed since load or make.
    bool changed() const { return mChanged; }

    // Writes the index to `path`: a new file beside it, then a rename, so
    // that other runs see the old index or the new one, never a part. The
    // reason when it cannot be written (the old one stays). Then the
    // temporary files that runs killed left beside it are removed.
    Result<void> save(const std::string& path) const;

private:
    std::string mKey;
    std::vector<std::pair<std::string, std::string>> mStamps;
    std::unordered_map<std::string, std::string> mValues;
    std::unique_ptr<char[]> mText;  // the file read, which mGlobs may view
    std::string mMadeGlobs;         // or the text made by this run
    std::string_view mGlobs;
    bool mChanged = false;
};
