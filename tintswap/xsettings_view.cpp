// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "xsettings_view.hpp"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

#include "x11_refresh.hpp"

// Xlib's internals, for a request of an extension that Xlib has no call
// for; they define min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

// The handle is null until open() has succeeded, so each function here needs an opened connection.
Display* display_of(XRefresh& display)
{
    return static_cast<Display*>(display.handle());
}

// X-Resource 1.2's QueryClientIds: the process id of the client that owns
// the resource `xid`, as the server learnt it from a local connection.
constexpr CARD8 kQueryClientIds = 4;
constexpr CARD32 kClientPidMask = 2;

// Sent to the server as it lies in memory: 16 bytes without padding, the order and widths being
// the protocol's. `client` and `mask` form the one spec that `numSpecs` counts.
struct QueryClientIdsRequest {
    CARD8 reqType;
    CARD8 minor;
    CARD16 length;
    CARD32 numSpecs;
    CARD32 client;
    CARD32 mask;
};

// Does by hand what an Xlib call does: lock, fill in the request, wait for the reply, read its
// data, unlock. Gives 0 when the server lacks the extension, answers with an error or reports no
// process id.
pid_t x_resource_pid(Display* display, unsigned long xid)
{
    int major = 0, first_event = 0, first_error = 0;
    if (!XQueryExtension(display, "X-Resource", &major, &first_event, &first_error))
        return 0;
    LockDisplay(display);
    // The request is built in place in Xlib's output buffer. _XGetRequest fills in the major
    // opcode and the length, so only the other fields are set below.
    auto* request = static_cast<QueryClientIdsRequest*>(
        _XGetRequest(display, static_cast<CARD8>(major), sizeof(QueryClientIdsRequest)));
    request->minor = kQueryClientIds;
    request->numSpecs = 1;
    request->client = static_cast<CARD32>(xid);
    request->mask = kClientPidMask;
    xReply reply;
    pid_t pid = 0;
    // xFalse leaves the data after the reply's fixed part unread, and _XRead must then take all of
    // it, or the next reply would be read from the wrong place.
    if (_XReply(display, &reply, 0, xFalse)) {
        const std::size_t bytes = static_cast<std::size_t>(reply.generic.length) * 4;
        std::vector<unsigned char> data(bytes);
        _XRead(display, reinterpret_cast<char*>(data.data()), static_cast<long>(bytes));
        // Each id: client, mask, the value's length in bytes, the value.
        for (std::size_t at = 0; at + 12 <= bytes;) {
            CARD32 mask, length;
            std::memcpy(&mask, &data[at + 4], 4);
            std::memcpy(&length, &data[at + 8], 4);
            // The value is read only if its four bytes lie within the data: a record at 0 needs 16
            // bytes, 12 for its head and 4 for the process id.
            if (mask == kClientPidMask && length == 4 && at + 16 <= bytes) {
                CARD32 value;
                std::memcpy(&value, &data[at + 12], 4);
                pid = static_cast<pid_t>(value);
            }
            at += 12 + length;
        }
    }
    UnlockDisplay(display);
    // With the display in synchronous mode, Xlib's own calls end with this step; it comes after
    // the unlock because the handler takes the lock itself.
    if (display->synchandler)
        (*display->synchandler)(display);
    return pid;
}

// The whole value of a window's property of 8-bit items, of any type.
bool property_bytes(Display* display, Window window, Atom property, std::string& value, Atom* type_out = nullptr)
{
    // A type of None after a successful call means that the window has no such property. An empty
    // property still counts as found, and leaves `value` with nothing in it or as it was.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ok = XGetWindowProperty(display, window, property, 0, 1 << 22, False, AnyPropertyType, &type, &format,
                                       &items, &after, &data) == Success &&
                    type != None;
    if (ok && data) {
        // Xlib hands out 32-bit items as an array of long, so where long has 8 bytes one item
        // fills 8 bytes and not 4.
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format) / 8;
        value.assign(reinterpret_cast<const char*>(data), items * unit);
    }
    if (data)
        XFree(data);
    if (type_out)
        *type_out = type;
    return ok;
}

// _NET_WM_PID, trusted only when WM_CLIENT_MACHINE names this host.
pid_t net_wm_pid(Display* display, Window window)
{
    std::string machine, pid;
    char host[256] = "";
    ::gethostname(host, sizeof host - 1);
    // Comparing through c_str() ends the machine's name at its first NUL, if the property holds
    // one. The process id is a 32-bit item, which property_bytes returns as a whole long, hence
    // the size asked for.
    if (!property_bytes(display, window, XInternAtom(display, "WM_CLIENT_MACHINE", False), machine) ||
        machine.c_str() != std::string(host) ||
        !property_bytes(display, window, XInternAtom(display, "_NET_WM_PID", False), pid) || pid.size() < sizeof(long))
        return 0;
    long value;
    std::memcpy(&value, pid.data(), sizeof value);
    return static_cast<pid_t>(value);
}

// The setting `setting` (Net/ThemeName...) in the XSETTINGS data of a
// manager (its byte order first; then a serial, a count, and each setting:
// type, name, serial, value): a string's text, an integer's number in
// decimal, when it is of that type (`integer`).
bool setting_in(const std::string& bytes, const std::string& setting, bool integer, std::string& value)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned long size = bytes.size();
    // The header alone takes 12 bytes, with the count at 8; the settings start at 12.
    if (size < 12)
        return false;
    const bool msb = data[0] == 1;  // MSBFirst
    auto card16 = [&](unsigned long at) {
        return msb ? (data[at] << 8 | data[at + 1]) : (data[at] | data[at + 1] << 8);
    };
    auto card32 = [&](unsigned long at) {
        return msb ? (unsigned long)data[at] << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3]
                   : (unsigned long)data[at] | data[at + 1] << 8 | data[at + 2] << 16 | (unsigned long)data[at + 3] << 24;
    };
    // Names and strings are filled up to a multiple of four: 13 becomes 16, while 8 stays 8.
    auto padded = [](unsigned long n) { return (n + 3) & ~3ul; };
    unsigned long at = 12, count = card32(8);
    for (unsigned long i = 0; i < count && at + 8 <= size; ++i) {
        const int type = data[at];
        const unsigned long nameLength = card16(at + 2);
        // For "Net/ThemeName" at 12, the name's 13 bytes take 16 from offset 16, its serial is at
        // 32 and its value at 36.
        if (at + 4 + padded(nameLength) + 4 > size)
            return false;
        std::string name(reinterpret_cast<const char*>(data + at + 4), nameLength);
        at += 4 + padded(nameLength) + 4;  // the name, then the serial of its last change
        // An integer is read as signed, so 0xFFFFFFFF gives "-1". A setting of the right name but
        // the other type is stepped over like any other.
        if (type == 0) {
            if (name == setting && integer && at + 4 <= size) {
                value = std::to_string(static_cast<std::int32_t>(card32(at)));
                return true;
            }
            at += 4;
        } else if (type == 2) {
            // A colour, four 16-bit numbers; it is never returned.
            at += 8;
        } else if (type == 1) {
            if (at + 4 > size)
                return false;
            const unsigned long length = card32(at);
            if (at + 4 + length > size)
                return false;
            if (name == setting && !integer) {
                value.assign(reinterpret_cast<const char*>(data + at + 4), length);
                return true;
            }
            // The text "Adwaita" with its length at 36 fills 40 to 46, and the next setting starts
            // at 36 + 4 + 8 = 48.
            at += 4 + padded(length);
        } else {
            // The size of a value of unknown type is unknown too, so nothing after it can be
            // found.
            return false;
        }
    }
    return false;
}

// Each screen has its own manager selection: screen 0 gives _XSETTINGS_S0.
Atom selection_atom(Display* display, int screen)
{
    return XInternAtom(display, ("_XSETTINGS_S" + std::to_string(screen)).c_str(), False);
}

} // namespace

// Gives 0 (None) when no client owns the screen's selection, which published() takes as no manager
// running.
unsigned long settings_owner(XRefresh& connection, int screen)
{
    Display* display = display_of(connection);
    return XGetSelectionOwner(display, selection_atom(display, screen));
}

// The server's own knowledge comes first, as _NET_WM_PID is only what the client says of itself. 0
// when neither gives a process id.
pid_t window_pid(XRefresh& connection, unsigned long window)
{
    Display* display = display_of(connection);
    const pid_t pid = x_resource_pid(display, window);
    return pid != 0 ? pid : net_wm_pid(display, window);
}

// Looks at the root's direct children only. The property's bytes are not used, just whether it is
// there; a window destroyed during the walk fails the read and is left out.
std::vector<unsigned long> other_settings_windows(XRefresh& connection, int screen, unsigned long owner)
{
    Display* display = display_of(connection);
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> found;
    if (!XQueryTree(display, XRootWindow(display, screen), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        std::string data;
        if (children[i] != owner && property_bytes(display, children[i], settings, data))
            found.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

bool published_theme(XRefresh& display, unsigned long window, std::string& name)
{
    return published_string(display, window, "Net/ThemeName", name);
}

// `value` is changed only when the result is true, as setting_in writes it just before it returns
// a match.
bool published_string(XRefresh& connection, unsigned long window, const std::string& setting, std::string& value,
                      bool integer)
{
    Display* display = display_of(connection);
    std::string data;
    return property_bytes(display, window, XInternAtom(display, "_XSETTINGS_SETTINGS", False), data) &&
           setting_in(data, setting, integer, value);
}

// Wakes the manager once, then reads its property until `setting` equals `name`. An integer is
// compared as decimal text, so `name` must be written like "24" and not "024".
bool published(XRefresh& display, int screen, const std::string& setting, const std::string& name, double seconds,
               bool (*alive)(pid_t), pid_t pid, bool integer)
{
    const unsigned long manager = settings_owner(display, screen);
    if (manager == 0)
        return false;
    display.wake(manager);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::string value;
        // Read before the deadline is looked at, so even with `seconds` at 0 the value is checked
        // once.
        if (published_string(display, manager, setting, value, integer) && value == name)
            return true;
        // Waiting on is pointless once the selection has passed to another window or the process
        // `pid` has ended, as `manager` would then no longer be the one to publish.
        if (std::chrono::steady_clock::now() > deadline || settings_owner(display, screen) != manager || !alive(pid))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
