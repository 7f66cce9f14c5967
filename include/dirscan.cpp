#include "dirscan.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::error_code system_error(int code)
{
    return {code, std::system_category()};
}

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
void examine(int dirfd, const char* name, DirEntry& entry)
{
    struct stat st;
    if (::fstatat(dirfd, name, &st, 0) == 0) {
        entry.type = type_of_mode(st.st_mode);
        return;
    }
    int code = errno;
    if (!entry.is_link && code == ENOENT) {  // unknown type: was it a dangling link?
        struct stat own;
        entry.is_link = ::fstatat(dirfd, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
    }
    entry.type = entry.is_link && is_absence(code) ? EntryType::broken_link : EntryType::error;
    entry.error = system_error(code);
}

void classify(int dirfd, const dirent* d, DirEntry& entry)
{
    switch (d->d_type) {
    case DT_DIR:
        entry.type = EntryType::directory;
        return;
    case DT_REG:
        entry.type = EntryType::regular;
        return;
    case DT_LNK:
        entry.is_link = true;
        examine(dirfd, d->d_name, entry);
        return;
    case DT_UNKNOWN:
        examine(dirfd, d->d_name, entry);
        return;
    default:
        entry.type = EntryType::other;
        return;
    }
}

} // namespace

std::string scan_directory(const std::string& dir, const std::function<bool(const DirEntry&)>& visit)
{
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr)
        return describe_error("cannot open directory", dir, system_error(errno));
    const int dirfd = ::dirfd(stream);
    std::string failure;
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(stream);
        if (d == nullptr) {
            if (errno != 0)
                failure = describe_error("cannot read directory", dir, system_error(errno));
            break;
        }
        if (is_dot_or_dotdot(d->d_name))
            continue;
        DirEntry entry{d->d_name, EntryType::other, false, {}, dirfd};
        classify(dirfd, d, entry);
        if (!visit(entry))
            break;
    }
    ::closedir(stream);
    return failure;
}

PathStatus path_status(const std::string& path)
{
    return path_status_at(AT_FDCWD, path);
}

PathStatus path_status_at(int dir_fd, const std::string& path)
{
    struct stat st;
    if (::fstatat(dir_fd, path.c_str(), &st, 0) == 0) {
        EntryType type = type_of_mode(st.st_mode);
        return {type == EntryType::directory ? PathType::directory
                : type == EntryType::regular ? PathType::regular
                                             : PathType::other,
                {}};
    }
    int code = errno;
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
