#include "mime_globs.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include "helpers.hpp"

namespace {

std::string lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool has_wildcard(std::string_view pattern)
{
    return pattern.find_first_of("*?[") != std::string_view::npos;
}

// "*.tar.gz": a star, then a text without wildcards that holds a dot; its
// last part ("gz") is the key a name's extension is looked up by.
bool simple_suffix(std::string_view pattern)
{
    return pattern.size() > 2 && pattern[0] == '*' && pattern[1] == '.' && !has_wildcard(pattern.substr(1));
}

std::string_view last_extension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool ends_with(std::string_view text, std::string_view tail, bool caseSensitive)
{
    if (text.size() < tail.size())
        return false;
    const std::string_view end = text.substr(text.size() - tail.size());
    return caseSensitive ? end == tail : lower_ascii(end) == lower_ascii(tail);
}

} // namespace

bool MimeGlobs::addFile(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    const bool read = read_all(fd, text, 16u << 20);
    const int reason = errno;
    ::close(fd);
    if (!read) {
        error = "cannot read " + path + ": " + std::strerror(reason);
        return false;
    }
    addText(text);
    return true;
}

void MimeGlobs::addText(std::string_view text)
{
    std::unordered_set<std::string> dropped;  // for the files read after this one
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::size_t third = line.find(':', second + 1);
        Glob glob;
        glob.weight = std::atoi(std::string(line.substr(0, first)).c_str());
        glob.type = std::string(line.substr(first + 1, second - first - 1));
        glob.pattern = std::string(line.substr(second + 1, third == std::string_view::npos ? line.npos : third - second - 1));
        const std::string_view flags = third == std::string_view::npos ? std::string_view() : line.substr(third + 1);
        glob.caseSensitive = flags == "cs" || flags.find("cs,") == 0 || flags.find(",cs") != std::string_view::npos;
        if (glob.type.empty() || glob.pattern.empty())
            continue;
        if (glob.pattern == "__NOGLOBS__") {
            dropped.insert(glob.type);
            continue;
        }
        if (mNoGlobs.count(glob.type) == 0)
            add(std::move(glob));
    }
    mNoGlobs.insert(dropped.begin(), dropped.end());
}

void MimeGlobs::add(Glob glob)
{
    if (!has_wildcard(glob.pattern))
        mLiterals[lower_ascii(glob.pattern)].push_back(std::move(glob));
    else if (simple_suffix(glob.pattern))
        mSuffixes[lower_ascii(last_extension(glob.pattern))].push_back(std::move(glob));
    else
        mOthers.push_back(std::move(glob));
}

// The higher weight, then a glob that matched with its case (the database
// lists "*.c" both so and not), then the longer pattern.
bool MimeGlobs::better(const Glob& a, const Glob& b)
{
    if (a.weight != b.weight)
        return a.weight > b.weight;
    if (a.caseSensitive != b.caseSensitive)
        return a.caseSensitive;
    return a.pattern.size() > b.pattern.size();
}

std::string MimeGlobs::typeOf(std::string_view name) const
{
    const Glob* best = nullptr;
    auto consider = [&best](const Glob& glob) {
        if (best == nullptr || better(glob, *best))
            best = &glob;
    };
    // A literal name wins over every glob.
    auto literal = mLiterals.find(lower_ascii(name));
    if (literal != mLiterals.end()) {
        for (const Glob& glob : literal->second) {
            if (!glob.caseSensitive || glob.pattern == name)
                consider(glob);
        }
        if (best != nullptr)
            return best->type;
    }
    auto suffix = mSuffixes.find(lower_ascii(last_extension(name)));
    if (suffix != mSuffixes.end()) {
        for (const Glob& glob : suffix->second) {
            if (ends_with(name, std::string_view(glob.pattern).substr(1), glob.caseSensitive))
                consider(glob);
        }
    }
    const std::string text(name);
    for (const Glob& glob : mOthers) {
        if (::fnmatch(glob.pattern.c_str(), text.c_str(), glob.caseSensitive ? 0 : FNM_CASEFOLD) == 0)
            consider(glob);
    }
    return best == nullptr ? "" : best->type;
}
