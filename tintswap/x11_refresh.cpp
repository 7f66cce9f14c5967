#include "x11_refresh.hpp"

#include <X11/Xlib.h>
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
std::string LostMessage = "the X display went away; nothing changed";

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

void XRefresh::onLostDisplay(int status, const std::string& message)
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

int XRefresh::screenCount() const
{
    return XScreenCount(static_cast<Display*>(mDisplay));
}

void XRefresh::wake(unsigned long window)
{
    Display* display = static_cast<Display*>(mDisplay);
    XEvent wake = client_message(display, "_TINTSWAP_WAKE", window);
    XSendEvent(display, window, False, NoEventMask, &wake);
    XFlush(display);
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

XRefresh::~XRefresh()
{
    if (mDisplay)
        XCloseDisplay(static_cast<Display*>(mDisplay));
}
