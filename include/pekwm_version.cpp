// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "pekwm_version.hpp"

#include <algorithm>
#include <argp.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "helpers.hpp"
#include "process_info.hpp"

namespace {

// Digits at the front of `text`, consumed; nothing when there are none.
std::optional<unsigned long> take_number(std::string_view& text)
{
    std::size_t digits = 0;
    unsigned long value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        if (value > 100000)
            return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    text.remove_prefix(digits);
    return value;
}

} // namespace

std::optional<PekwmVersion> parse_pekwm_version(std::string_view text)
{
    auto major = take_number(text);
    if (!major || text.empty() || text.front() != '.')
        return std::nullopt;
    text.remove_prefix(1);
    auto minor = take_number(text);
    if (!minor)
        return std::nullopt;
    if (!text.empty()) {  // a release number, nothing more
        if (text.front() != '.')
            return std::nullopt;
        text.remove_prefix(1);
        if (!take_number(text) || !text.empty())
            return std::nullopt;
    }
    if (*major > 0 || *minor >= 4)
        return PekwmVersion::v0_4;
    switch (*minor) {
    case 3: return PekwmVersion::v0_3;
    case 2: return PekwmVersion::v0_2;
    default: return PekwmVersion::v0_1;
    }
}

const char* pekwm_version_name(PekwmVersion version)
{
    switch (version) {
    case PekwmVersion::v0_1: return "0.1";
    case PekwmVersion::v0_2: return "0.2";
    case PekwmVersion::v0_3: return "0.3";
    case PekwmVersion::v0_4: return "0.4";
    case PekwmVersion::any: return "any";
    case PekwmVersion::any_from_0_2: return "any from 0.2";
    }
    return "0.1";
}

void take_pekwm_option(const argp_state* state, const char* arg, std::string& into)
{
    std::optional<PekwmVersion> version = parse_pekwm_version(arg);
    if (!version)
        argp_error(state, "--pekwm: '%s' is not a PekWM version, such as 0.1.18 or 0.4.1", arg);
    else
        into = pekwm_version_name(*version);
}

PekwmVersion version_from_signs(const PekwmSigns& signs)
{
    if (signs.built)
        return *signs.built;
    switch (signs.nearest) {
    case PekwmProgram::pekwm: return PekwmVersion::v0_1;
    case PekwmProgram::pekwm_wm: return PekwmVersion::any_from_0_2;
    case PekwmProgram::none: break;
    }
    return signs.config_path ? PekwmVersion::any : PekwmVersion::v0_1;
}

namespace {

// How far up the ancestors go: PekWM, a terminal that it started, a shell
// in it, a wrapper or two.
constexpr int kAncestorLevels = 16;

bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Which PekWM program the binary at `exe` (a /proc/PID/exe link's text) is.
PekwmProgram program_named(std::string_view exe)
{
    if (ends_with(exe, " (deleted)"))  // upgraded or removed while it runs
        exe.remove_suffix(10);
    if (ends_with(exe, "/pekwm_wm"))
        return PekwmProgram::pekwm_wm;
    if (ends_with(exe, "/pekwm"))
        return PekwmProgram::pekwm;
    return PekwmProgram::none;
}

bool read_at(int fd, void* into, std::size_t size, std::uint64_t offset)
{
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return false;
    auto* p = static_cast<char*>(into);
    while (size > 0) {
        ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Every PekWM prints its version as "pekwm: version " VERSION: the two
// strings stand one after the other in .rodata, the second aligned with
// NULs. Searched as "version " and a NUL, with "pekwm: " checked before it,
// so that this program's own text never holds the whole mark.
constexpr char kMarkHead[] = "pekwm: ";
constexpr char kMarkTail[] = "version ";  // with its NUL
constexpr std::size_t kHeadSize = sizeof kMarkHead - 1;
constexpr std::size_t kTailSize = sizeof kMarkTail;
constexpr std::size_t kVersionRoom = 64;  // alignment NULs, the version and its NUL

// The release of a "pekwm: version " mark whose tail starts at `at` in
// `data`: its leading digits and dots ("0.4.1" of "0.4.1-rc1"). `marked`
// is set when the mark is whole, whatever follows it.
std::optional<PekwmVersion> release_after(const char* data, std::size_t size, std::size_t at, bool& marked)
{
    if (at < kHeadSize || std::memcmp(data + at - kHeadSize, kMarkHead, kHeadSize) != 0)
        return std::nullopt;
    marked = true;
    std::size_t p = at + kTailSize;
    const std::size_t end = std::min(size, p + kVersionRoom);
    while (p < end && data[p] == '\0')
        ++p;
    std::size_t q = p;
    while (q < end && ((data[q] >= '0' && data[q] <= '9') || data[q] == '.'))
        ++q;
    if (q == end || (data[q] != '\0' && data[q] != '-' && data[q] != '+' && data[q] != '~'))
        return std::nullopt;
    return parse_pekwm_version(std::string_view(data + p, q - p));
}

constexpr std::uint64_t kMostRead = std::uint64_t{8} << 20;  // of a section

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The release of a version as PekWM's CMake makes it for a build from a
// git checkout, "0.5.0-" and the whole hash of the commit (40 or 64 hex
// digits), a string of its own whose "-" is at `dash` in `data`.
std::optional<PekwmVersion> git_release_at(const std::string& data, std::size_t dash)
{
    std::size_t q = dash + 1;
    while (q < data.size() && is_hex_digit(data[q]))
        ++q;
    const std::size_t digits = q - dash - 1;
    if ((digits != 40 && digits != 64) || q == data.size() || data[q] != '\0')
        return std::nullopt;
    std::size_t p = dash;
    while (p > 0 && ((data[p - 1] >= '0' && data[p - 1] <= '9') || data[p - 1] == '.'))
        --p;
    if (p == 0 || data[p - 1] != '\0' || std::count(data.begin() + p, data.begin() + dash, '.') != 2)
        return std::nullopt;
    return parse_pekwm_version(std::string_view(data).substr(p, dash - p));
}

// The first version of a build from git in the section; optimising
// compilers put such a long version away from the mark ("pekwm: version
// " of a Release build of master has it 532 bytes on).
std::optional<PekwmVersion> git_release_in_section(int fd, std::uint64_t offset, std::uint64_t count)
{
    std::string data(static_cast<std::size_t>(std::min(count, kMostRead)), '\0');
    if (!read_at(fd, data.data(), data.size(), offset))
        return std::nullopt;
    for (std::size_t dash = data.find('-'); dash != std::string::npos; dash = data.find('-', dash + 1)) {
        if (std::optional<PekwmVersion> release = git_release_at(data, dash))
            return release;
    }
    return std::nullopt;
}

// The first mark in `count` bytes of the file at `offset`, read a piece at a
// time: PekWM's .rodata is some 16 to 40 KiB, its mark in the first 16. A
// mark with no version after it: the version of a build from git, wherever
// it is.
std::optional<PekwmVersion> release_in_section(int fd, std::uint64_t offset, std::uint64_t count)
{
    constexpr std::size_t kPiece = 16384;
    constexpr std::size_t kOverlap = kHeadSize + kTailSize + kVersionRoom;
    static_assert(kPiece > 2 * kOverlap);
    count = std::min(count, kMostRead);
    bool marked = false;
    char piece[kPiece];
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, count - done));
        if (!read_at(fd, piece, size, offset + done))
            return std::nullopt;
        const bool last = done + size == count;
        // Marks whose tail starts before `limit` have their version in this
        // piece; the next one starts with the head of the mark at `limit`.
        const std::size_t limit = last ? size : size - kOverlap;
        for (std::size_t at = kHeadSize; at < limit; ++at) {
            const void* hit = ::memmem(piece + at, size - at, kMarkTail, kTailSize);
            if (hit == nullptr)
                break;
            at = static_cast<std::size_t>(static_cast<const char*>(hit) - piece);
            if (at >= limit)
                break;
            if (std::optional<PekwmVersion> release = release_after(piece, size, at, marked))
                return release;
        }
        if (last)
            break;
        done += limit - kHeadSize;
    }
    return marked ? git_release_in_section(fd, offset, count) : std::nullopt;
}

// The .rodata section of an ELF file: from its section headers, found
// through the file header, and the names in .shstrtab.
template <class Ehdr, class Shdr>
std::optional<PekwmVersion> release_in_elf(int fd)
{
    Ehdr header;
    if (!read_at(fd, &header, sizeof header, 0) || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
        header.e_shnum > 1024 || header.e_shstrndx >= header.e_shnum)
        return std::nullopt;
    std::vector<Shdr> sections(header.e_shnum);
    if (!read_at(fd, sections.data(), sections.size() * sizeof(Shdr), header.e_shoff))
        return std::nullopt;
    const Shdr& names = sections[header.e_shstrndx];
    if (names.sh_size == 0 || names.sh_size > 65536)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(names.sh_size), '\0');
    if (!read_at(fd, text.data(), text.size(), names.sh_offset))
        return std::nullopt;
    for (const Shdr& section : sections) {
        if (section.sh_type == SHT_PROGBITS && section.sh_name < text.size() &&
            std::strcmp(text.c_str() + section.sh_name, ".rodata") == 0)
            return release_in_section(fd, section.sh_offset, section.sh_size);
    }
    return std::nullopt;
}

std::optional<PekwmVersion> release_in_binary(int fd)
{
    unsigned char ident[EI_NIDENT];
    if (!read_at(fd, ident, sizeof ident, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    const unsigned char native = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != native)
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64)
        return release_in_elf<Elf64_Ehdr, Elf64_Shdr>(fd);
    if (ident[EI_CLASS] == ELFCLASS32)
        return release_in_elf<Elf32_Ehdr, Elf32_Shdr>(fd);
    return std::nullopt;
}

} // namespace

std::optional<PekwmVersion> release_named_in(const std::string& path)
{
    // A program is a regular file: a FIFO named so would hold the run.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::optional<PekwmVersion> release = release_in_binary(fd);
    ::close(fd);
    return release;
}

namespace {

// The file that a command line's first word runs: itself when it has a
// slash (a relative one is relative to a folder we may not see), else the
// first executable one of that name in our PATH; "" when none.
std::string program_file(const std::vector<std::string>& words)
{
    if (words.empty() || words[0].empty())
        return "";
    const std::string& name = words[0];
    if (name.find('/') != std::string::npos)
        return name[0] == '/' ? name : "";
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const std::size_t colon = folders.find(':');
        const std::string file = std::string(folders.substr(0, colon)) + "/" + name;
        if (file[0] == '/' && ::access(file.c_str(), X_OK) == 0)
            return file;
        if (colon == std::string_view::npos)
            return "";
        folders.remove_prefix(colon + 1);
    }
}

// Which PekWM program process `pid` is, and in `binary` the file that
// names its release. Its /proc/PID/exe where we may read it; a process of
// another user (above sudo, which is root's) shows only its name and its
// command line.
PekwmProgram ancestor_program(pid_t pid, std::string& binary)
{
    const std::string exe = process_exe(pid);
    if (!exe.empty()) {
        const PekwmProgram program = program_named(exe);
        if (program != PekwmProgram::none)  // the others' binaries are not read
            binary = "/proc/" + std::to_string(pid) + "/exe";
        return program;
    }
    const std::string comm = process_comm(pid);
    const PekwmProgram program = comm == "pekwm_wm" ? PekwmProgram::pekwm_wm
                                 : comm == "pekwm"  ? PekwmProgram::pekwm
                                                    : PekwmProgram::none;
    if (program != PekwmProgram::none) {
        binary = program_file(process_words(pid, "cmdline"));
        if (program_named(binary) != program)
            binary.clear();
    }
    return program;
}

} // namespace

PekwmSigns read_pekwm_signs()
{
    PekwmSigns signs;
    const char* config = std::getenv("PEKWM_CONFIG_PATH");
    signs.config_path = config != nullptr && *config != '\0';

    // PekWM starts us through /bin/sh, or a terminal that it started does,
    // or sudo, env -i and the like in between. The nearest PekWM is the one
    // that runs us: a 0.1.18 started from a terminal of a newer one has
    // that newer one further up. Its binary, opened through /proc, is the
    // one running, even if it was upgraded or removed since.
    pid_t pid = ::getppid();
    for (int level = 0; level < kAncestorLevels && pid > 1; ++level, pid = process_parent(pid)) {
        std::string binary;
        signs.nearest = ancestor_program(pid, binary);
        if (signs.nearest == PekwmProgram::none)
            continue;
        if (!binary.empty())
            signs.built = release_named_in(binary);
        break;
    }
    return signs;
}

PekwmVersion detect_pekwm_version()
{
    return version_from_signs(read_pekwm_signs());
}

PekwmVersion chosen_pekwm_version(const std::string& given)
{
    if (given.empty())
        return detect_pekwm_version();
    return parse_pekwm_version(given).value_or(PekwmVersion::v0_1);
}

std::string pekwm_option_text(bool given, PekwmVersion target)
{
    if (!given && (target == PekwmVersion::v0_1 || !is_pekwm_release(target)))
        return "";
    return std::string(" --pekwm=") + pekwm_version_name(target);
}
