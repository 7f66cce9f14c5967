// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "fspath.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

// Joins, cuts and normalises path strings, working on the text alone except in current_dir, which
// asks the system. path_normalize has path_elements cut the path up, then rebuilds it one element
// at a time through path_join, with its result so far acting as a stack that ".." pops.
// path_last_element is the shared test of how a path ends: it also decides what ".." may remove
// and whether path_strip_trailing_dot has work.
bool path_join_needs_slash(std::string_view left, std::string_view right)
{
    return !left.empty() && left.back() != '/' && (right.empty() || right.front() != '/');
}

std::string path_join(std::string_view left, std::string_view right)
{
    bool slash = path_join_needs_slash(left, right);
    std::string joined;
    joined.reserve(left.size() + right.size() + 1);
    joined += left;
    if (slash)
        joined += '/';
    joined += right;
    return joined;
}

std::string path_last_element(const std::string& path)
{
    if (path.empty() || path == "/")
        return path;
    if (path.back() == '/')
        return ".";
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

void drop_trailing_slashes(std::string& path)
{
    // Stops at one character, so a root "/" is never emptied.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

// The root "/", the names, and "." for a final "/".
std::vector<std::string> path_elements(const std::string& path)
{
    std::vector<std::string> elements;
    std::size_t i = 0;
    const std::size_t n = path.size();
    if (n > 0 && path[0] == '/') {
        elements.emplace_back("/");
        while (i < n && path[i] == '/')
            ++i;
    }
    while (i < n) {
        std::size_t slash = path.find('/', i);
        if (slash == std::string::npos) {
            elements.push_back(path.substr(i));
            break;
        }
        elements.push_back(path.substr(i, slash - i));
        i = path.find_first_not_of('/', slash);
        // Only slashes were left: "/a//b/" gives "/", "a", "b" and ".".
        if (i == std::string::npos)
            elements.emplace_back(".");
    }
    return elements;
}

bool is_name(const std::string& element)
{
    // Only a real name can be cancelled by a following ".."; in "../.." both stay.
    return !element.empty() && element != "." && element != ".." && element != "/";
}

} // namespace

std::string path_strip_trailing_dot(const std::string& path)
{
    if (path_last_element(path) != ".")
        return path;
    // "a/b/" becomes "a/b" at once, while "a/." becomes "a/" and needs the slash dropped below.
    std::string parent = path.substr(0, path.size() - 1);  // the "/" or the "."
    drop_trailing_slashes(parent);
    return parent;
}

std::string path_complete(const std::string& path, const std::string& cwd)
{
    if (path.empty() || path.front() == '/')
        return path;
    return cwd + "/" + path;
}

std::string path_normalize(const std::string& path)
{
    const std::vector<std::string> elements = path_elements(path);
    std::string result;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::string& element = elements[i];
        // A final "." is kept, so "a/b/" comes out as "a/b/." and still ends in a folder mark.
        if (element == "." && i != 0 && i + 1 != elements.size())
            continue;
        if (element == ".." && result == "/")  // the root is its own parent
            continue;
        if (element == ".." && is_name(path_last_element(result))) {
            std::size_t slash = result.rfind('/');
            // "/a/b" is cut to "/a/" and then "/a"; a lone "a" becomes empty, and the next element
            // joins without a slash.
            result.erase(slash == std::string::npos ? 0 : slash + 1);
            drop_trailing_slashes(result);
            continue;
        }
        result = path_join(result, element);
    }
    return result;
}

Result<std::string> current_dir()
{
    std::vector<char> buffer(4096);
    // ERANGE means the buffer is too small, so it doubles from 4096 bytes; other errors end the
    // loop.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return Result<std::string>::failure(std::string("cannot read the working directory: ") +
                                                std::strerror(errno));
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}
