// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "cache_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fspath.hpp"
#include "say.hpp"
#include "xdg_dirs.hpp"

namespace {

// Reads, checks and rewrites the cache's index files, and decides which folders and files a run
// may use for them. CacheFile::load accepts a file only when its checksum, its key and the
// recorded state of each source hold. Otherwise the object is filled by make and setValue, and
// save writes it out. Both sides share one text layout, in a fixed order: the kMagic line, then
// the sum, key, stamp, value and body lines, the body text and "end". trusted_cache_folder walks
// the folders from the root down, and make_temporary puts the process ID into names that
// remove_stale_temporaries reads later.
const char kMagic[] = "quillfold cache 1\n";
// No run keeps a temporary file this long (its icons have 3 s).
constexpr time_t kStaleSeconds = 600;
// 8 MiB. read_index compares the size with it before allocating, so an oversized file costs no
// memory and counts as unreadable.
constexpr std::size_t kLargest = 8u << 20;  // far more than the whole MIME database

// A 64-bit hash of the text, eight bytes a step (a run reads the whole
// index: it must cost far less than the listing). Each step is one-to-one
// in the hash, so any one word changed changes the result.
std::uint64_t checksum(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        // Copied because the text may start at any address. The word takes the machine's own byte
        // order, so a sum holds only between machines of the same order.
        std::memcpy(&word, text.data() + at, 8);
        // The multiplier is odd, so the product can be undone modulo 2^64; an even one would lose
        // bits and let two different words give one hash.
        hash = (hash ^ word) * 0x9e3779b97f4a7c15u;
    }
    // The last 0 to 7 bytes go in singly: 19 bytes make two words and three single steps.
    for (; at < text.size(); ++at)
        hash = (hash ^ static_cast<unsigned char>(text[at])) * 0x100000001b3u;
    return hash ^ text.size();
}

// Control characters, "%" and tabs as %XX: fields are split at tabs and
// lines at newlines.
std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Without the cast, a signed char would make the bytes of UTF-8 letters negative, thus
        // below 0x20, and escape them all. As it is, they pass unchanged and a newline becomes
        // "%0A".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '%') {
            // Three characters and the closing NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes escaped: "%09" is a tab again and "%25" a percent sign. A "%" with fewer than two
// characters after it is kept as it stands.
std::string unescaped(std::string_view text)
{
    if (text.find('%') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The whole file, in a buffer that is not cleared first: a run reads it
// once and copies nothing of it.
bool read_index(const std::string& path, std::unique_ptr<char[]>& buffer, std::string_view& text)
{
    const int fd = open_own_file(path);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) <= kLargest;
    if (ok) {
        const auto size = static_cast<std::size_t>(st.st_size);
        buffer.reset(new char[size + 1]);
        std::size_t got = 0;
        // read may give fewer bytes than asked for, or be interrupted by a signal, so it is
        // repeated until the size from fstat is reached. A file that ends earlier, having shrunk
        // meanwhile, leaves `got` short and fails the read.
        while (got < size) {
            const ssize_t n = ::read(fd, buffer.get() + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ok = got == size;
        // A view into `buffer`: it is valid only as long as the caller keeps that allocation.
        text = std::string_view(buffer.get(), got);
    }
    ::close(fd);
    return ok;
}

// Takes the line at `at` that starts with `head`, and its rest.
bool take_line(std::string_view text, std::size_t& at, std::string_view head, std::string_view& rest)
{
    // A line without its newline counts as none, so a file cut short is refused. On failure `at`
    // and `rest` stay unchanged, which lets load repeat "stamp " until it fails and go on with
    // "value " at the same place.
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos || text.compare(at, head.size(), head) != 0)
        return false;
    rest = text.substr(at + head.size(), end - at - head.size());
    at = end + 1;
    return true;
}

// The line is split before its fields are unescaped: a tab inside a field was written as "%09", so
// the first real tab is the separator. Without one, neither output is touched.
bool split_tab(std::string_view line, std::string& first, std::string& second)
{
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
        return false;
    first = unescaped(line.substr(0, tab));
    second = unescaped(line.substr(tab + 1));
    return true;
}

} // namespace

namespace {

// The digits of `value` and `separator` at `dst` (every run states about
// twenty files: no printf).
char* put_number(char* dst, std::uintmax_t value, char separator)
{
    // The digits come lowest first and are then copied backwards: 305 is stored as 5, 0, 3. The do
    // loop makes 0 give "0", and the largest 64-bit value needs 20 places. The caller must leave
    // room at `dst`.
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *dst++ = digits[--count];
    *dst++ = separator;
    return dst;
}

} // namespace

// Zero padding keeps the length at 16 for small hashes too; the 17th byte is the NUL. Two texts
// may share a hash, so the name alone does not prove what a file was made for: load compares its
// key as well.
std::string cache_name(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    char name[17];
    std::snprintf(name, sizeof name, "%016" PRIx64, hash);
    return name;
}

// Only builds the path: nothing is checked or made on disk here, unlike in trusted_cache_folder.
std::string cache_folder(const std::string& home)
{
    return path_join(xdg_cache_home(home), "quillfold");
}

namespace {

// The user, asked once (a system call each time).
uid_t user()
{
    static const uid_t euid = ::geteuid();
    return euid;
}

// Whether a folder or file is the user's alone to change.
Result<void> own(const struct stat& st, const std::string& path)
{
    // Root's own files are refused here too, unless the user is root. walk is laxer about the
    // folders above, which root may own.
    if (st.st_uid != user())
        return Result<void>::failure(path + ": owned by another user (uid " + std::to_string(st.st_uid) + ")");
    // 022 is the write bits of the group and of others: 0755 passes, while 0775 leaves 020 and is
    // refused.
    if ((st.st_mode & 022) != 0)
        return Result<void>::failure(path + ": others may write it");
    return {};
}

// How a walk ends. `missing` lets trusted_cache_folder make the folder and `linked` makes it
// resolve the path, while `refused` is final. walk gives a reason for `refused` and `missing`
// only.
enum class Walk { trusted, refused, missing, linked };

// An absolute path without ".", ".." or an empty name in it.
bool plain_path(const std::string& path)
{
    const auto ends = [&path](const char* tail) {
        const std::size_t n = std::strlen(tail);
        return path.size() >= n && path.compare(path.size() - n, n, tail) == 0;
    };
    // "/" alone may end in a slash. walk takes the text between slashes as names, so "/a/" or
    // "/a//b" would give it an empty one.
    return !path.empty() && path.front() == '/' && path.find("//") == std::string::npos &&
           path.find("/./") == std::string::npos && path.find("/../") == std::string::npos && !ends("/.") &&
           !ends("/..") && (path.size() == 1 || path.back() != '/');
}

// Follows `path` from "/" by its own names, as a lookup would: every
// folder above it the user's or root's, and none in which another user may
// rename or add (written by others, and not sticky); it the user's own
// folder that no one else may write. A link, "." or ".." on the way is
// `linked` (the path is then resolved and walked again).
Walk walk(const std::string& path, std::string& reason)
{
    if (!plain_path(path))
        return Walk::linked;
    std::string at = "/";
    // `next` is where the next name starts. For "/home/u/.cache", `at` becomes "/", "/home",
    // "/home/u" and then the whole path, where `next` passes the end and `last` holds.
    std::size_t next = 1;
    for (;;) {
        const bool last = next >= path.size();
        struct stat st;
        // lstat, so that a link is seen as a link. The names before this one were already found to
        // be real folders.
        if (::lstat(at.c_str(), &st) != 0) {
            reason = at + ": " + std::strerror(errno);
            return errno == ENOENT ? Walk::missing : Walk::refused;
        }
        if (S_ISLNK(st.st_mode))
            return Walk::linked;
        if (!S_ISDIR(st.st_mode)) {
            reason = at + ": not a folder";
            return Walk::refused;
        }
        // The last folder gets the stricter test: neither root's ownership nor a sticky bit is
        // enough there.
        if (last) {
            Result<void> owned = own(st, at);
            if (owned)
                return Walk::trusted;
            reason = owned.reason();
            return Walk::refused;
        }
        if (st.st_uid != 0 && st.st_uid != user()) {
            reason = at + ": owned by another user (uid " + std::to_string(st.st_uid) + ")";
            return Walk::refused;
        }
        // In a sticky folder others can add names but not rename or remove the user's. So /tmp
        // with mode 1777 passes on the way, while 0777 does not.
        if ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0) {
            reason = at + ": others may write it";
            return Walk::refused;
        }
        const std::size_t end = std::min(path.find('/', next), path.size());
        at = path.substr(0, end);
        next = end + 1;
    }
}

// The folder at `path`, in a folder that only the user and root can
// change, made when missing with `make`: the reason when it is not the
// user's own (a link, written by others...).
Result<void> own_folder(const std::string& path, bool make)
{
    struct stat st;
    int found = ::lstat(path.c_str(), &st);
    // EEXIST counts as made, since another run may have come first. The second lstat then puts
    // whatever is there through the same tests as a folder that existed from the start.
    if (found != 0 && errno == ENOENT && make && (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST))
        found = ::lstat(path.c_str(), &st);
    if (found != 0)
        return Result<void>::failure(path + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return Result<void>::failure(path + ": not a folder (or a link)");
    return own(st, path);
}

// The run that made a temporary file of this cache, by its name
// (NAME.png.PID.XXXXXX); 0 for an older one without it, -1 for none.
long temporary_maker(std::string_view name)
{
    // mkostemp's ending is a dot and six characters, 7 in all. "a.index" has only 6 from its last
    // dot, so a finished index is not taken for a temporary file.
    const std::size_t last = name.rfind('.');
    if (last == std::string_view::npos || name.size() - last != 7)
        return -1;
    std::string_view rest = name.substr(0, last);
    long pid = 0;
    // For "a.png.1234.Xy12Ab" the rest is "a.png.1234": 1234 is the process ID and "a.png"
    // remains. For "a.png.Xy12Ab" the part after the dot is "png", no number, and the ID stays 0.
    const std::size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos && dot + 1 < rest.size() &&
        rest.find_first_not_of("0123456789", dot + 1) == std::string_view::npos) {
        pid = std::strtol(std::string(rest.substr(dot + 1, 10)).c_str(), nullptr, 10);
        rest = rest.substr(0, dot);
        if (pid <= 0 || pid > INT_MAX)
            return -1;
    }
    // The remaining name must end in a kind the cache uses and have something before it, so that
    // unrelated files in the folder are not removed.
    for (std::string_view kind : {".png", ".index", ".cache"}) {
        if (rest.size() > kind.size() && rest.substr(rest.size() - kind.size()) == kind)
            return pid;
    }
    return -1;
}

} // namespace

// The base is walked again after each step that may change it: after it is made and after its
// links are resolved. mkdir makes one level only, so a missing parent of the base is a failure.
Result<std::string> trusted_cache_folder(const std::string& home, bool make)
{
    std::string reason;
    std::string base = xdg_cache_home(home);
    Walk found = walk(base, reason);
    // A run beside this one may make it first.
    if (found == Walk::missing && make && (::mkdir(base.c_str(), 0700) == 0 || errno == EEXIST))
        found = walk(base, reason);
    if (found == Walk::linked) {
        char* resolved = ::realpath(base.c_str(), nullptr);
        // realpath needs the last folder to exist. A path with a link on the way to a missing base
        // is reported as `linked` by the first walk, so the base is made here instead.
        if (resolved == nullptr && errno == ENOENT && make && (::mkdir(base.c_str(), 0700) == 0 || errno == EEXIST))
            resolved = ::realpath(base.c_str(), nullptr);
        if (resolved == nullptr)
            return Result<std::string>::failure(base + ": " + std::strerror(errno));
        base = resolved;
        std::free(resolved);
        // The resolved path can lie under quite different folders than the one given, so all of
        // them are checked from "/" again.
        found = walk(base, reason);
    }
    if (found != Walk::trusted)
        return Result<std::string>::failure(reason);
    std::string folder = path_join(base, "quillfold");
    Result<void> owned = own_folder(folder, make);
    if (!owned)
        return Result<std::string>::failure(owned.reason());
    return folder;
}

Result<void> make_private_folder(const std::string& path)
{
    return own_folder(path, true);
}

// A link fails S_ISREG when `st` comes from lstat. The empty path only goes into a reason that is
// dropped here.
bool own_file(const struct stat& st)
{
    return S_ISREG(st.st_mode) && own(st, "");
}

int open_own_file(const std::string& path)
{
    // O_NOFOLLOW refuses a link as the last name, and O_NONBLOCK keeps a FIFO in the file's place
    // from holding up the run until someone writes to it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    // The descriptor is checked, not the path: the name could point to another file between a
    // check and the open.
    if (::fstat(fd, &st) == 0 && own_file(st))
        return fd;
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = EPERM;
    return -1;
}

// mkostemp writes the final name over the six X in `temporary`, so the caller can rename or unlink
// it. The file is created new, readable and writable by the user alone.
int make_temporary(const std::string& path, std::string& temporary)
{
    temporary = path + "." + std::to_string(::getpid()) + ".XXXXXX";
    return ::mkostemp(temporary.data(), O_CLOEXEC);
}

void remove_stale_temporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const long pid = temporary_maker(entry->d_name);
        // This run's own temporary files may still be waiting for their rename.
        if (pid < 0 || pid == ::getpid())
            continue;
        struct stat st;
        // Signal 0 only asks whether the process exists. ESRCH alone means that it ended; EPERM
        // would mean that it runs under another user.
        const bool ended = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        // Age decides when the name has no process ID, and also when the ID now belongs to some
        // other process.
        if (ended || (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                      now - st.st_mtim.tv_sec > kStaleSeconds))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// stat follows links, so the state is that of the target: a link turned to another file changes
// it.
std::string file_state(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return "-";
    return file_state(st);
}

std::string file_state(const struct stat& st)
{
    // Five numbers of at most 20 digits, each with its separator, need 105 bytes. The nanoseconds
    // are not padded, so ".5" is 5 ns: the text is for comparing, not for reading as a decimal.
    char text[160];
    char* end = put_number(text, static_cast<std::uintmax_t>(st.st_dev), ':');
    end = put_number(end, static_cast<std::uintmax_t>(st.st_ino), ':');
    end = put_number(end, static_cast<std::uintmax_t>(st.st_size), ':');
    end = put_number(end, static_cast<std::uintmax_t>(st.st_mtim.tv_sec), '.');
    end = put_number(end, static_cast<std::uintmax_t>(st.st_mtim.tv_nsec), '\0');
    return std::string(text, static_cast<std::size_t>(end - text - 1));
}

// Everything is read into locals and moved into the members at the end, so a failed load leaves
// the object as it was.
bool CacheFile::load(const std::string& path, const std::string& key)
{
    std::unique_ptr<char[]> buffer;
    std::string_view view, rest;
    if (!read_index(path, buffer, view) || view.compare(0, sizeof kMagic - 1, kMagic) != 0)
        return false;
    std::size_t at = sizeof kMagic - 1;
    // The sum covers all that follows its own line, just the `body` string that save hashes.
    if (!take_line(view, at, "sum ", rest) ||
        std::strtoull(std::string(rest).c_str(), nullptr, 16) != checksum(view.substr(at)))
        return false;
    if (!take_line(view, at, "key ", rest) || unescaped(rest) != key)
        return false;
    std::vector<std::pair<std::string, std::string>> stamps;
    std::unordered_map<std::string, std::string> values;
    std::string first, second;
    // One stat for each source; the first that differs ends the load. A source recorded as "-"
    // must still be absent, so a file that has appeared since also makes the index outdated.
    while (take_line(view, at, "stamp ", rest)) {
        if (!split_tab(rest, first, second) || file_state(first) != second)
            return false;
        stamps.emplace_back(first, second);
    }
    while (take_line(view, at, "value ", rest)) {
        if (!split_tab(rest, first, second))
            return false;
        values[first] = second;
    }
    if (!take_line(view, at, "body ", rest))
        return false;
    const std::size_t size = std::strtoull(std::string(rest).c_str(), nullptr, 10);
    // The size is compared with what is left before it is used as an offset, as substr throws past
    // the end. The rest must be exactly the end line, so nothing may follow it.
    if (size > view.size() - at || view.substr(at + size) != "end\n")
        return false;
    mKey = key;
    mStamps = std::move(stamps);
    mValues = std::move(values);
    mText = std::move(buffer);
    mMadeGlobs.clear();
    // Moving the buffer's pointer does not move its characters, so the view still holds.
    mGlobs = view.substr(at, size);
    mChanged = false;
    return true;
}

void CacheFile::make(std::string key, const std::vector<std::string>& sources, std::string body)
{
    mKey = std::move(key);
    mStamps.clear();
    for (const std::string& source : sources)
        mStamps.emplace_back(source, file_state(source));
    mValues.clear();
    mText.reset();
    mMadeGlobs = std::move(body);
    // Viewed only after the move into the member: a view of the parameter would dangle once make
    // returns.
    mGlobs = mMadeGlobs;
    mChanged = true;
}

// An unchanged state leaves mChanged alone, so taking it again does not by itself call for a save.
void CacheFile::restamp(const std::string& source)
{
    const std::string state = file_state(source);
    for (auto& [path, known] : mStamps) {
        if (path == source) {
            mChanged = mChanged || known != state;
            known = state;
            return;
        }
    }
    mStamps.emplace_back(source, state);
    mChanged = true;
}

// The pointer is into the map: it ends with eraseValue of that name, or with a load or make that
// replaces the values.
const std::string* CacheFile::value(const std::string& name) const
{
    auto it = mValues.find(name);
    return it == mValues.end() ? nullptr : &it->second;
}

void CacheFile::setValue(const std::string& name, const std::string& value)
{
    // emplace leaves a value already there as it is, hence the comparison: setting the same value
    // again does not mark the index as changed.
    auto [it, added] = mValues.emplace(name, value);
    if (added || it->second != value) {
        it->second = value;
        mChanged = true;
    }
}

void CacheFile::eraseValue(const std::string& name)
{
    if (mValues.erase(name) != 0)
        mChanged = true;
}

// The object is const here, so changed() still says true after a save that worked.
Result<void> CacheFile::save(const std::string& path) const
{
    std::string body = "key " + escaped(mKey) + "\n";
    for (const auto& [source, state] : mStamps)
        body += "stamp " + escaped(source) + "\t" + state + "\n";
    for (const auto& [name, value] : mValues)
        body += "value " + escaped(name) + "\t" + escaped(value) + "\n";
    body += "body " + std::to_string(mGlobs.size()) + "\n";
    // The body goes in unescaped, newlines and all: load takes it by the byte count on the line
    // before, not by lines.
    body.append(mGlobs);
    body += "end\n";
    char sum[32];
    std::snprintf(sum, sizeof sum, "sum %016" PRIx64 "\n", checksum(body));
    const std::string text = kMagic + std::string(sum) + body;

    std::string temporary;
    const int fd = make_temporary(path, temporary);
    if (fd < 0)
        return Result<void>::failure("cannot write " + path + ": " + std::strerror(errno));
    bool written = write_all(fd, text);
    // Kept at once, because close and unlink below may overwrite errno before the message is made.
    int reason = errno;
    // Some file systems report a failed write only at close. An earlier write error keeps its own
    // reason.
    if (::close(fd) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        reason = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return Result<void>::failure("cannot write " + path + ": " + std::strerror(reason));
    }
    // The slash is kept in the folder's name, so a file directly under "/" gives "/" and not an
    // empty name.
    remove_stale_temporaries(path.substr(0, path.rfind('/') + 1));
    return {};
}
