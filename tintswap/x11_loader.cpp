// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The dynamic build's libX11: loaded when a switch first opens the display,
// so that a listing (every time a theme menu opens) starts without it. Each
// of the few Xlib calls tintswap makes goes on through a pointer into the
// library. The static build links libX11 itself and has no such file.
#include <cstdlib>
#include <string>

#include "library_loader.hpp"
#include "say.hpp"

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

#define QF_XLIB_CALLS(call)                                                                                        \
    call(XChangeProperty) call(XCloseDisplay) call(XDisplayName) call(XFlush) call(XFree) call(XGetSelectionOwner) \
    call(XGetWindowProperty) call(XGrabServer) call(XInternAtom) call(XOpenDisplay) call(XQueryExtension)          \
    call(XQueryTree) call(XRootWindow) call(XScreenCount) call(XSendEvent) call(XSetErrorHandler)                  \
    call(XSetIOErrorHandler) call(XSync) call(XUngrabServer) call(_XGetRequest) call(_XRead) call(_XReply)

struct Xlib {
#define QF_POINTER(name) decltype(&::name) name = nullptr;
    QF_XLIB_CALLS(QF_POINTER)
#undef QF_POINTER
};

constexpr char kFile[] = "libX11.so.6";

// The library's calls, all of them found; nullptr (said once) when the
// library or one of them is missing.
const Xlib* load()
{
    // Opened once, at the first call; the calls kept from then on.
    static const Xlib* const loaded = []() -> const Xlib* {
        static Xlib calls;
        const Result<void*> library = open_library(kFile);
        if (!library) {
            say("tintswap: " + library.reason());
            return nullptr;
        }
#define QF_FIND(name)                                                                  \
    if (const auto call = library_call<decltype(calls.name)>(*library, kFile, #name)) { \
        calls.name = *call;                                                            \
    } else {                                                                           \
        say("tintswap: " + call.reason());                                              \
        return nullptr;                                                                \
    }
        QF_XLIB_CALLS(QF_FIND)
#undef QF_FIND
        return &calls;
    }();
    return loaded;
}

// Past XOpenDisplay: a display is open, so the library is there.
const Xlib& x()
{
    return *load();
}

} // namespace

extern "C" {

// Before a display is open: the library may be missing.
XErrorHandler XSetErrorHandler(XErrorHandler handler)
{
    return load() ? load()->XSetErrorHandler(handler) : nullptr;
}

XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler)
{
    return load() ? load()->XSetIOErrorHandler(handler) : nullptr;
}

Display* XOpenDisplay(_Xconst char* name)
{
    return load() ? load()->XOpenDisplay(name) : nullptr;
}

char* XDisplayName(_Xconst char* name)
{
    if (load())
        return load()->XDisplayName(name);
    static char none[] = "";
    char* display = name != nullptr ? const_cast<char*>(name) : std::getenv("DISPLAY");
    return display != nullptr ? display : none;
}

// With a display.
int XCloseDisplay(Display* display) { return x().XCloseDisplay(display); }
int XFlush(Display* display) { return x().XFlush(display); }
int XFree(void* data) { return x().XFree(data); }
int XGrabServer(Display* display) { return x().XGrabServer(display); }
int XUngrabServer(Display* display) { return x().XUngrabServer(display); }
int XSync(Display* display, Bool discard) { return x().XSync(display, discard); }
int XScreenCount(Display* display) { return x().XScreenCount(display); }
Window XRootWindow(Display* display, int screen) { return x().XRootWindow(display, screen); }
Window XGetSelectionOwner(Display* display, Atom selection) { return x().XGetSelectionOwner(display, selection); }

Atom XInternAtom(Display* display, _Xconst char* name, Bool only_if_exists)
{
    return x().XInternAtom(display, name, only_if_exists);
}

int XChangeProperty(Display* display, Window window, Atom property, Atom type, int format, int mode,
                    _Xconst unsigned char* data, int count)
{
    return x().XChangeProperty(display, window, property, type, format, mode, data, count);
}

int XGetWindowProperty(Display* display, Window window, Atom property, long offset, long length, Bool remove,
                       Atom wanted, Atom* type, int* format, unsigned long* count, unsigned long* after,
                       unsigned char** data)
{
    return x().XGetWindowProperty(display, window, property, offset, length, remove, wanted, type, format, count,
                                  after, data);
}

Bool XQueryExtension(Display* display, _Xconst char* name, int* major, int* first_event, int* first_error)
{
    return x().XQueryExtension(display, name, major, first_event, first_error);
}

Status XQueryTree(Display* display, Window window, Window* root, Window* parent, Window** children,
                  unsigned int* count)
{
    return x().XQueryTree(display, window, root, parent, children, count);
}

Status XSendEvent(Display* display, Window window, Bool propagate, long mask, XEvent* event)
{
    return x().XSendEvent(display, window, propagate, mask, event);
}

// Xlib's internals, for the X-Resource request (xsettings_view.cpp).
void* _XGetRequest(Display* display, CARD8 type, size_t length) { return x()._XGetRequest(display, type, length); }
int _XRead(Display* display, char* data, long size) { return x()._XRead(display, data, size); }
Status _XReply(Display* display, xReply* reply, int extra, Bool discard)
{
    return x()._XReply(display, reply, extra, discard);
}

} // extern "C"
