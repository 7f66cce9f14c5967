#include "x11_refresh.hpp"

#include <X11/Xlib.h>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// Windows come and go while we walk them; an error about one is no reason
// to stop.
int ignore_errors(Display*, XErrorEvent*)
{
    return 0;
}

int LostStatus = 1;
const char* LostMessage = "the X display went away; nothing changed";

int lost_display(Display*)
{
    std::cerr << "tintswap: " << LostMessage << std::endl;
    std::_Exit(LostStatus);
}

// GDK 2's gdk_event_send_client_message_to_all_recurse: true when a window
// with WM_STATE was found at or below `window`.
bool send_to_clients(Display* display, XEvent& event, Window window, Atom wm_state, int level)
{
    Atom type = None;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, wm_state, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                            &data) != Success)
        return false;
    if (data)
        XFree(data);
    const bool client = type != None;
    bool found = false;
    if (!client) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return false;
        for (unsigned int i = 0; i < count; ++i)
            found = send_to_clients(display, event, children[i], wm_state, level + 1) || found;
        if (children)
            XFree(children);
    }
    if (client || (!found && level == 1)) {
        event.xclient.window = window;
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    return client || found;
}

// A ClientMessage of the type `name`, format 8 and no data, to `window`.
XEvent client_message(Display* display, const char* name, Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.format = 8;
    event.xclient.message_type = XInternAtom(display, name, False);
    return event;
}

} // namespace

void XRefresh::onLostDisplay(int status, const char* message)
{
    LostStatus = status;
    LostMessage = message;
}

bool XRefresh::open(std::string& error)
{
    XSetErrorHandler(ignore_errors);
    XSetIOErrorHandler(lost_display);
    mDisplay = XOpenDisplay(nullptr);
    if (mDisplay == nullptr) {
        const char* name = XDisplayName(nullptr);
        error = std::string("cannot open the X display '") + (name ? name : "") +
                "' (DISPLAY), which tells running programs of the switch";
        return false;
    }
    return true;
}

void XRefresh::broadcast()
{
    Display* display = static_cast<Display*>(mDisplay);
    XEvent event = client_message(display, "_GTK_READ_RCFILES", None);  // to each client window in turn
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    for (int screen = 0; screen < XScreenCount(display); ++screen)
        send_to_clients(display, event, XRootWindow(display, screen), wm_state, 0);
    XSync(display, False);
}

namespace {

// Net/ThemeName in the XSETTINGS data of a manager (its byte order first;
// then a serial, a count, and each setting: type, name, serial, value).
bool theme_name_in(const unsigned char* data, unsigned long size, std::string& value)
{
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
    auto padded = [](unsigned long n) { return (n + 3) & ~3ul; };
    unsigned long at = 12, count = card32(8);
    for (unsigned long i = 0; i < count && at + 8 <= size; ++i) {
        const int type = data[at];
        const unsigned long nameLength = card16(at + 2);
        if (at + 4 + padded(nameLength) + 4 > size)
            return false;
        std::string name(reinterpret_cast<const char*>(data + at + 4), nameLength);
        at += 4 + padded(nameLength) + 4;  // the name, then the serial of its last change
        if (type == 0) {
            at += 4;
        } else if (type == 2) {
            at += 8;
        } else if (type == 1) {
            if (at + 4 > size)
                return false;
            const unsigned long length = card32(at);
            if (at + 4 + length > size)
                return false;
            if (name == "Net/ThemeName") {
                value.assign(reinterpret_cast<const char*>(data + at + 4), length);
                return true;
            }
            at += 4 + padded(length);
        } else {
            return false;
        }
    }
    return false;
}

} // namespace

bool XRefresh::published(const std::string& name, double seconds)
{
    Display* display = static_cast<Display*>(mDisplay);
    const Atom selection = XInternAtom(display, "_XSETTINGS_S0", False);
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const Window manager = XGetSelectionOwner(display, selection);
    if (manager == None)
        return false;
    XEvent wake = client_message(display, "_TINTSWAP_WAKE", manager);
    XSendEvent(display, manager, False, NoEventMask, &wake);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        bool found = XGetWindowProperty(display, manager, settings, 0, 1 << 20, False, settings, &type, &format,
                                        &items, &after, &data) == Success &&
                     data != nullptr && format == 8 && theme_name_in(data, items, value);
        if (data)
            XFree(data);
        if (found && value == name)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

XRefresh::~XRefresh()
{
    if (mDisplay)
        XCloseDisplay(static_cast<Display*>(mDisplay));
}
