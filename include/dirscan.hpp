// The file-system layer: one-level directory listing and file status, both
// following symbolic links, with errors described for people.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

enum class EntryType {
    directory,
    regular,
    other,        // device, pipe, socket
    broken_link,  // a symbolic link whose target is missing
    error,        // the type could not be determined: see `error`
};

struct DirEntry {
    std::string_view name;  // valid during the visit only
    EntryType type;
    bool is_link;
    std::error_code error;
    int dir_fd;  // the directory being listed, for path_status_at
};

// Calls `visit` for each entry of `dir` but "." and "..", in the order the
// system lists them, until `visit` returns false. The type comes from the
// listing; only links and entries of unknown type are examined. Returns ""
// unless opening or reading the directory failed, else a description.
std::string scan_directory(const std::string& dir, const std::function<bool(const DirEntry&)>& visit);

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
