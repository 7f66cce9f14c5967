// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "dirscan.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// Lists folders straight from the kernel's directory records and opens or checks paths of any
// length. A scan opens the folder, reads records by the buffer, drops unwanted names, settles each
// entry's type and hands it to the visitor, who can stop the scan. A status query is made only for
// links and for types the record does not tell, unless the FileSystem says not to rely on the
// records. Failures come back as text or an error code, so errno is kept wherever a later call
// could change it.
const FileSystem RealFileSystem;

namespace {

std::error_code system_error(int code)
{
    return {code, std::system_category()};
}

// ENOTDIR counts as well: an element in the middle of the path is not a folder, so nothing can
// exist below it.
bool is_absence(int code)
{
    return code == ENOENT || code == ENOTDIR;
}

EntryType type_of_mode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryType::directory;
    if (S_ISREG(mode))
        return EntryType::regular;
    return EntryType::other;
}

bool is_dot_or_dotdot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Links and unknown types: one stat, following links, relative to the
// directory so that no path is built.
void examine(const FileSystem& fs, int dirfd, const char* name, DirEntry& entry)
{
    struct stat st;
    if (fs.status_at(dirfd, name, &st, 0) == 0) {
        entry.type = type_of_mode(st.st_mode);
        entry.format = st.st_mode & S_IFMT;
        return;
    }
    // Saved at once, because the queries below overwrite errno.
    int code = errno;
    if (is_absence(code)) {
        // A link whose target is missing, or a name that is gone (renamed
        // away, maybe back again since): the name itself says which.
        struct stat own;
        const bool named = fs.status_at(dirfd, name, &own, AT_SYMLINK_NOFOLLOW) == 0;
        // The target may have come back between the two queries, so a link is followed once more
        // before it is called broken.
        if (named && S_ISLNK(own.st_mode) && fs.status_at(dirfd, name, &st, 0) == 0) {
            entry.is_link = true;
            entry.type = type_of_mode(st.st_mode);  // back again
            return;
        }
        entry.is_link = named && S_ISLNK(own.st_mode);
        if (!named)
            code = ENOENT;  // gone since the listing named it
    }
    // Only a link whose target is absent is broken. A link that fails otherwise, as when a folder
    // on the way may not be searched, is an error.
    entry.type = entry.is_link && is_absence(code) ? EntryType::broken_link : EntryType::error;
    entry.error = system_error(code);
}

void classify(const FileSystem& fs, int dirfd, const char* name, unsigned char type, DirEntry& entry)
{
    // With entry_types off, each record is treated as DT_UNKNOWN and the type comes from a status
    // query.
    switch (fs.entry_types ? type : static_cast<unsigned char>(DT_UNKNOWN)) {
    case DT_DIR:
        entry.type = EntryType::directory;
        return;
    case DT_REG:
        entry.type = EntryType::regular;
        return;
    case DT_LNK:
        entry.is_link = true;
        examine(fs, dirfd, name, entry);
        return;
    case DT_UNKNOWN:
        examine(fs, dirfd, name, entry);
        return;
    default:
        entry.type = EntryType::other;
        entry.format = type == DT_FIFO ? S_IFIFO : type == DT_SOCK ? S_IFSOCK : type == DT_BLK ? S_IFBLK
                       : type == DT_CHR ? S_IFCHR : 0;
        return;
    }
}

} // namespace

Result<int> open_directory(const std::string& dir)
{
    int fd = open_path(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return Result<int>::failure(describe_error("cannot open directory", dir, system_error(errno)));
    return fd;
}

Result<int> open_directory_in(int dir_fd, std::string_view name, const std::string& path)
{
    if (dir_fd >= 0 && name.size() <= NAME_MAX) {
        char relative[NAME_MAX + 1];
        std::memcpy(relative, name.data(), name.size());
        relative[name.size()] = '\0';
        const int fd = ::openat(dir_fd, relative, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            return fd;
        if (errno != EMFILE && errno != ENFILE)
            return Result<int>::failure(describe_error("cannot open directory", path, system_error(errno)));
    }
    return open_directory(path);
}

// The entries as getdents64 gives them: readdir without the stream's own
// status and flag queries (a listing of many folders feels each call).
struct LinuxDirent {
    // The kernel writes these records, so the order and types of the fields must stay as they are.
    // The name has no fixed size; d_reclen tells where the next record starts.
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

Result<bool> scan_open_directory(int fd, const std::string& dir, const std::function<bool(const DirEntry&)>& visit,
                                 const std::function<bool(std::string_view)>& wanted, const FileSystem& fs)
{
    constexpr std::size_t kBuffer = 32 * 1024;
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    bool more = true;
    while (more) {
        long got = ::syscall(SYS_getdents64, fd, buffer.get(), kBuffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Result<bool>::failure(describe_error("cannot read directory", dir, system_error(errno)));
        if (got == 0)
            break;
        for (long at = 0; at < got;) {
            const auto* d = reinterpret_cast<const LinuxDirent*>(buffer.get() + at);
            at += d->d_reclen;
            if (is_dot_or_dotdot(d->d_name) || (wanted && !wanted(d->d_name)))
                continue;
            DirEntry entry{d->d_name, EntryType::other, false, {}, fd, &fs};
            classify(fs, fd, d->d_name, d->d_type, entry);
            if (!visit(entry)) {
                more = false;
                break;
            }
        }
    }
    return more;
}

Result<bool> scan_directory(const std::string& dir, const std::function<bool(const DirEntry&)>& visit,
                            const std::function<bool(std::string_view)>& wanted, const FileSystem& fs)
{
    const Result<int> fd = open_directory(dir);
    if (!fd)
        return Result<bool>::failure(fd.reason());
    Result<bool> read = scan_open_directory(*fd, dir, visit, wanted, fs);
    ::close(*fd);
    return read;
}

std::optional<FolderId> folder_id_of(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

namespace {

// The folder that holds the last element of `path`, opened one element at
// a time, and that last element; for paths too long to open at once.
int open_parent_by_pieces(const std::string& path, std::string& last)
{
    std::vector<std::string> elements;
    // Leading, doubled and closing slashes vanish: "/a//b/" gives a and b.
    for (std::size_t at = 0; (at = path.find_first_not_of('/', at)) != std::string::npos;) {
        std::size_t end = std::min(path.find('/', at), path.size());
        elements.push_back(path.substr(at, end - at));
        at = end;
    }
    // A path of slashes alone has no elements, so the root is opened and "." is looked up in it.
    last = elements.empty() ? "." : elements.back();
    if (!elements.empty())
        elements.pop_back();
    // front() needs a path that is not empty; open_path comes here only after ENAMETOOLONG, which
    // an empty path does not give. O_PATH asks for no read permission on the folders passed
    // through.
    int fd = ::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t i = 0; fd >= 0 && i < elements.size(); ++i) {
        int next = ::openat(fd, elements[i].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // close may change errno, and the caller needs the reason openat failed. A failed step
        // leaves fd at -1, which ends the loop.
        int code = errno;
        ::close(fd);
        errno = code;
        fd = next;
    }
    return fd;
}

} // namespace

int open_path(const std::string& path, int flags)
{
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    // A single element longer than the file system allows gives ENAMETOOLONG too; going by pieces
    // then fails with the same error.
    if (fd >= 0 || errno != ENAMETOOLONG)
        return fd;
    std::string last;
    int parent = open_parent_by_pieces(path, last);
    if (parent < 0)
        return -1;
    fd = ::openat(parent, last.c_str(), flags | O_CLOEXEC);
    int code = errno;
    ::close(parent);
    errno = code;
    return fd;
}


PathStatus path_status(const std::string& path)
{
    return path_status_at(AT_FDCWD, path);
}

PathStatus path_status_at(int dir_fd, const std::string& path)
{
    struct stat st;
    int status = ::fstatat(dir_fd, path.c_str(), &st, 0);
    // open_path starts from the working directory, so it can stand in only when dir_fd is
    // AT_FDCWD. With another dir_fd, too long a path is reported as an error.
    if (status != 0 && errno == ENAMETOOLONG && dir_fd == AT_FDCWD) {
        int fd = open_path(path, O_PATH);
        status = fd < 0 ? -1 : ::fstat(fd, &st);
        if (fd >= 0)
            ::close(fd);
    }
    if (status == 0) {
        EntryType type = type_of_mode(st.st_mode);
        return {type == EntryType::directory ? PathType::directory
                : type == EntryType::regular ? PathType::regular
                                             : PathType::other,
                {}};
    }
    int code = errno;
    // Links are followed, so one without a target also counts as missing. Missing carries no error
    // code.
    if (is_absence(code))
        return {PathType::missing, {}};
    return {PathType::error, system_error(code)};
}

std::string describe_error(std::string_view what, const std::string& path, std::error_code error)
{
    std::string text(what);
    text += ' ';
    text += path;
    text += ": ";
    text += error.message();
    return text;
}
