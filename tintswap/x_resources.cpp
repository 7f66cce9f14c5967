// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "x_resources.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <climits>
#include <cstring>

#include "x11_refresh.hpp"

namespace {

// The resource's name in a line "name:\tvalue", without blanks.
std::string resource_name(const std::string& line)
{
    // The first colon ends the name, so later ones belong to the value. In "  Xcursor.size : 24"
    // the name's first letter is at 2 and its last at 13, so 12 characters are kept.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return "";
    std::string name = line.substr(0, colon);
    const std::size_t start = name.find_first_not_of(" \t");
    const std::size_t end = name.find_last_not_of(" \t");
    // A line without a colon, or with only blanks before it, gives "", which matches no real
    // resource name, so set_resource copies such a line through.
    return start == std::string::npos ? "" : name.substr(start, end + 1 - start);
}

// A value as Xrm reads it back: a backslash escaped, a leading blank kept.
std::string resource_value(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\')
            out += "\\\\";
        else if (i == 0 && (value[i] == ' ' || value[i] == '\t'))
            out += std::string("\\") + value[i];
        else
            out += value[i];
    }
    return out;
}

} // namespace

// Rewrites the property line by line: lines of other resources are copied, the first entry of
// `name` is replaced in its place, and further entries of it are dropped. The connection has to be
// open.
Result<void> set_resource(XRefresh& connection, const std::string& name, const std::string& value)
{
    auto* display = static_cast<Display*>(connection.handle());
    const Window root = XRootWindow(display, 0);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string old;
    XGrabServer(display);  // no other client's change between the read and the write
    // Format 8 makes `count` a number of bytes, so the text is copied by it and not by a closing
    // NUL.
    if (XGetWindowProperty(display, root, XA_RESOURCE_MANAGER, 0, LONG_MAX / 4, False, XA_STRING, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 8)
        old.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    // Lines continued with a "\" at their end stay with their resource.
    std::string text;
    bool set = false, continued = false, dropping = false;
    for (std::size_t at = 0; at < old.size();) {
        std::size_t end = old.find('\n', at);
        if (end == std::string::npos)
            end = old.size();
        // The last line may lack its newline: `end` is then the size, and `at` goes one past it,
        // which ends the loop.
        const std::string line = old.substr(at, end - at);
        at = end + 1;
        // Decided only where an entry starts, so a continuation line that holds a colon is not
        // taken for a resource of its own, and the lines continuing a dropped entry go with it.
        if (!continued)
            dropping = resource_name(line) == name;
        // Worked out for dropped lines too, since the next line needs it either way.
        continued = !line.empty() && line.back() == '\\';
        if (dropping) {
            if (!set)
                text += name + ":\t" + resource_value(value) + "\n";
            set = true;
            continue;
        }
        text += line + "\n";
    }
    // No entry of this name was there, or there was no text at all: the new line goes to the end.
    if (!set)
        text += name + ":\t" + resource_value(value) + "\n";
    XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // Released only after the write is queued, so the server handles both before another client
    // gets its turn; XSync then sends what is still buffered.
    XUngrabServer(display);
    if (XSync(display, False) == 0)
        return Result<void>::failure("the X resources could not be written");
    return {};
}

void set_root_string(XRefresh& connection, const std::string& name, const std::string& value)
{
    auto* display = static_cast<Display*>(connection.handle());
    // Atoms belong to the display and not to a screen, so one serves every root. False creates it
    // when no client has used the name yet.
    const Atom atom = XInternAtom(display, name.c_str(), False);
    for (int screen = 0; screen < XScreenCount(display); ++screen)
        XChangeProperty(display, XRootWindow(display, screen), atom, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
    // Xlib buffers the changes; this sends them and waits until the server has handled them.
    XSync(display, False);
}
