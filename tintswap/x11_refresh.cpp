#include "x11_refresh.hpp"

#include <X11/Xlib.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iostream>

namespace {

// The libX11 calls used, resolved at run time.
struct Xlib {
    decltype(&XOpenDisplay) openDisplay;
    decltype(&XCloseDisplay) closeDisplay;
    decltype(&XDisplayName) displayName;
    decltype(&XInternAtom) internAtom;
    decltype(&XScreenCount) screenCount;
    decltype(&XRootWindow) rootWindow;
    decltype(&XGetWindowProperty) getWindowProperty;
    decltype(&XQueryTree) queryTree;
    decltype(&XSendEvent) sendEvent;
    decltype(&XFree) free;
    decltype(&XSync) sync;
    decltype(&XSetErrorHandler) setErrorHandler;
    decltype(&XSetIOErrorHandler) setIOErrorHandler;
};

Xlib X;

template <class Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

bool resolve_all(void* library)
{
    return resolve(library, "XOpenDisplay", X.openDisplay) && resolve(library, "XCloseDisplay", X.closeDisplay) &&
           resolve(library, "XDisplayName", X.displayName) && resolve(library, "XInternAtom", X.internAtom) &&
           resolve(library, "XScreenCount", X.screenCount) && resolve(library, "XRootWindow", X.rootWindow) &&
           resolve(library, "XGetWindowProperty", X.getWindowProperty) &&
           resolve(library, "XQueryTree", X.queryTree) && resolve(library, "XSendEvent", X.sendEvent) &&
           resolve(library, "XFree", X.free) && resolve(library, "XSync", X.sync) &&
           resolve(library, "XSetErrorHandler", X.setErrorHandler) &&
           resolve(library, "XSetIOErrorHandler", X.setIOErrorHandler);
}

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
    if (X.getWindowProperty(display, window, wm_state, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                            &data) != Success)
        return false;
    if (data)
        X.free(data);
    const bool client = type != None;
    bool found = false;
    if (!client) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!X.queryTree(display, window, &root, &parent, &children, &count))
            return false;
        for (unsigned int i = 0; i < count; ++i)
            found = send_to_clients(display, event, children[i], wm_state, level + 1) || found;
        if (children)
            X.free(children);
    }
    if (client || (!found && level == 1)) {
        event.xclient.window = window;
        X.sendEvent(display, window, False, NoEventMask, &event);
    }
    return client || found;
}

} // namespace

void XRefresh::onLostDisplay(int status, const char* message)
{
    LostStatus = status;
    LostMessage = message;
}

bool XRefresh::open(std::string& error)
{
    mLibrary = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (mLibrary == nullptr || !resolve_all(mLibrary)) {
        error = std::string("cannot load libX11.so.6 (") + ::dlerror() + "), which tells running programs";
        return false;
    }
    X.setErrorHandler(ignore_errors);
    X.setIOErrorHandler(lost_display);
    mDisplay = X.openDisplay(nullptr);
    if (mDisplay == nullptr) {
        const char* name = X.displayName(nullptr);
        error = std::string("cannot open the X display '") + (name ? name : "") +
                "' (DISPLAY), which tells running programs of the switch";
        return false;
    }
    return true;
}

void XRefresh::broadcast()
{
    Display* display = static_cast<Display*>(mDisplay);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.format = 8;
    event.xclient.message_type = X.internAtom(display, "_GTK_READ_RCFILES", False);
    const Atom wm_state = X.internAtom(display, "WM_STATE", False);
    for (int screen = 0; screen < X.screenCount(display); ++screen)
        send_to_clients(display, event, X.rootWindow(display, screen), wm_state, 0);
    X.sync(display, False);
}

XRefresh::~XRefresh()
{
    if (mDisplay)
        X.closeDisplay(static_cast<Display*>(mDisplay));
    // The library stays loaded: libX11 keeps handlers of its own until exit.
}
