// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A file of quillfold's cache: what a run found (the type icons' globs and
// icon files, the newest recent files), with the state of every file it was
// made from, so that a later run checks it at a small fixed cost and makes
// it again when anything changed. Whole or not at all: a checksum, a new
// file renamed into place.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


// A name for the cache file of `text` (its settings): 16 hex digits, in
// lower case (PekWM keeps images by their path in upper case).
std::string cache_name(std::string_view text);

// quillfold's folder of the cache: $XDG_CACHE_HOME/quillfold (by default
// ~/.cache/quillfold) of the home folder `home`.
std::string cache_folder(const std::string& home);

// That folder made when missing, with $XDG_CACHE_HOME, for the user alone
// (0700); false when either is not a folder that can be used.
bool make_cache_folder(const std::string& home);

// One folder in it (the PNGs of an index), the same way.
bool make_private_folder(const std::string& path);

// The state of a file or folder as the index keeps it: device, inode, size
// and modification time (not the change time: a folder made read-only is
// the same folder), or "-" when there is none.
std::string file_state(const std::string& path);

class CacheFile {
public:
    // Reads the index at `path`: true when it is whole (its checksum holds),
    // was made for `key`, and every file it was made from is as it was.
    // False for a missing, unreadable, corrupt or outdated one.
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
    // that other runs see the old index or the new one, never a part. False,
    // with `error`, when it cannot be written (the old one stays).
    bool save(const std::string& path, std::string& error) const;

private:
    std::string mKey;
    std::vector<std::pair<std::string, std::string>> mStamps;
    std::unordered_map<std::string, std::string> mValues;
    std::unique_ptr<char[]> mText;  // the file read, which mGlobs may view
    std::string mMadeGlobs;         // or the text made by this run
    std::string_view mGlobs;
    bool mChanged = false;
};
