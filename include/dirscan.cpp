#include "dirscan.hpp"

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool is_absence(std::error_code error)
{
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

EntryType type_of(fs::file_type type)
{
    switch (type) {
    case fs::file_type::directory:
        return EntryType::directory;
    case fs::file_type::regular:
        return EntryType::regular;
    default:
        return EntryType::other;
    }
}

// The listing's own type where it gives one; a stat for links only.
void classify(const fs::directory_entry& entry, DirEntry& out)
{
    std::error_code error;
    out.is_link = entry.is_symlink(error);
    if (!error && out.is_link) {
        fs::file_status status = entry.status(error);
        out.type = type_of(status.type());
    } else if (!error) {
        if (entry.is_directory(error))
            out.type = EntryType::directory;
        else if (!error && entry.is_regular_file(error))
            out.type = EntryType::regular;
        else
            out.type = EntryType::other;
    }
    if (error) {
        out.type = out.is_link && is_absence(error) ? EntryType::broken_link : EntryType::error;
        out.error = error;
    }
}

} // namespace

std::string scan_directory(const std::string& dir, const std::function<bool(const DirEntry&)>& visit)
{
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error)
        return describe_error("cannot open directory", dir, error);
    const fs::directory_iterator end;
    while (it != end) {
        const fs::directory_entry& entry = *it;
        DirEntry out{};
        out.path = entry.path().native();
        out.name = std::string_view(out.path).substr(out.path.rfind('/') + 1);
        classify(entry, out);
        if (!visit(out))
            return "";
        it.increment(error);
        if (error)
            return describe_error("cannot read directory", dir, error);
    }
    return "";
}

PathStatus path_status(const std::string& path)
{
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (error && is_absence(error))
        return {PathType::missing, {}};
    if (error)
        return {PathType::error, error};
    switch (status.type()) {
    case fs::file_type::directory:
        return {PathType::directory, {}};
    case fs::file_type::regular:
        return {PathType::regular, {}};
    case fs::file_type::not_found:
        return {PathType::missing, {}};
    default:
        return {PathType::other, {}};
    }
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
