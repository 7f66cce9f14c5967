// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The file-system layer: one-level directory listing and file status, both
// following symbolic links, with errors described for people.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <system_error>
#include <tuple>

#include "result.hpp"

// What a folder is, whatever path leads to it.
struct FolderId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator<(const FolderId& other) const { return std::tie(dev, ino) < std::tie(other.dev, other.ino); }
    bool operator==(const FolderId& other) const { return dev == other.dev && ino == other.ino; }
};

enum class EntryType {
    directory,
    regular,
    other,        // device, pipe, socket
    broken_link,  // a symbolic link whose target is missing
    error,        // the type could not be determined: see `error`
};

// What the listing asks of the file system: the status query made for
// links and entries of unknown type, and whether it takes the types that
// the listing gives (some file systems give none). Tests pass their own.
struct FileSystem {
    int (*status_at)(int dir_fd, const char* name, struct stat* st, int flags) = ::fstatat;
    bool entry_types = true;
};

// The system's own.
extern const FileSystem RealFileSystem;

struct DirEntry {
    std::string_view name;  // valid during the visit only
    EntryType type;
    bool is_link;
    std::error_code error;
    int dir_fd;  // the directory being listed, for path_status_at
    const FileSystem* fs;  // what listed it, for more questions about it
    mode_t format = 0;     // of an `other` entry: S_IFIFO, S_IFSOCK, S_IFBLK or S_IFCHR
};

// Calls `visit` for each entry of `dir` but "." and "..", in the order the
// system lists them, until `visit` returns false. Names that `wanted`
// (when given) turns down are passed over before anything is asked about
// them. The type comes from the listing; only links and entries of unknown
// type are examined. Whether the listing went to its end (false: `visit`
// stopped it), or a description of why opening or reading the directory
// failed (the entries visited before a failed read stay visited).
Result<bool> scan_directory(const std::string& dir, const std::function<bool(const DirEntry&)>& visit,
                            const std::function<bool(std::string_view)>& wanted = nullptr,
                            const FileSystem& fs = RealFileSystem);

// The same in two steps: the directory opened (a file descriptor, or a
// description of why not), then listed from it, so that what it is can be
// asked in between; the caller closes it, and may open what it holds from
// it first.
Result<int> open_directory(const std::string& dir);

// `name` in the directory open as `dir_fd`, opened from it: a deep tree
// costs no walk of its whole path for each folder. With no `dir_fd` (-1)
// or failing for want of descriptors: by `path`, as open_directory.
Result<int> open_directory_in(int dir_fd, std::string_view name, const std::string& path);
Result<bool> scan_open_directory(int fd, const std::string& dir, const std::function<bool(const DirEntry&)>& visit,
                                 const std::function<bool(std::string_view)>& wanted = nullptr,
                                 const FileSystem& fs = RealFileSystem);

// The folder open as `fd`; nothing when it cannot be examined.
std::optional<FolderId> folder_id_of(int fd);


// open(2) of `path` for `flags` (O_CLOEXEC added); a path longer than the
// system takes at once is opened one folder at a time. -1 and errno on failure.
int open_path(const std::string& path, int flags);


enum class PathType { missing, directory, regular, other, error };

struct PathStatus {
    PathType type;
    std::error_code error;  // set for PathType::error
};

// What `path` is, following symbolic links; a dangling link is missing.
PathStatus path_status(const std::string& path);
// The same for a path relative to the directory `dir_fd` (or AT_FDCWD),
// which spares the system walking the directory's own path again.
PathStatus path_status_at(int dir_fd, const std::string& path);

// "<what> <path>: <system message>", for example
// "cannot open directory /srv/x: Permission denied".
std::string describe_error(std::string_view what, const std::string& path, std::error_code error);
