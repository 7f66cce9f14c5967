// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "x11_refresh.hpp"

#include <X11/Xlib.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Windows come and go while we walk them; an error about one is no reason
// to stop.
int ignore_errors(Display*, XErrorEvent*)
{
    return 0;
}

// What the run says when the display goes away, or stops answering. Global,
// and the only state of the connection that is: Xlib's IO error handler and
// the SIGALRM handler get no pointer of ours, and must not return (they end
// the run), so they find their words here. Kept ready in two buffers, the
// one in use named by `ready`, so that a handler can write it whenever it
// comes.
struct LostText {
    char away[8192];
    char silent[8192];
};
struct LostDisplayWords {
    LostText text[2];
    volatile sig_atomic_t ready;
};
LostDisplayWords LostDisplay = {{{"tintswap: the X display went away; nothing changed\n",
                                  "tintswap: the X display does not answer; nothing changed\n"},
                                 {"", ""}},
                                0};

void put(char (&buffer)[8192], const std::string& text)
{
    const std::size_t n = std::min(text.size(), sizeof buffer - 2);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\n';
    buffer[n + 1] = '\0';
}

void say_lost(const char* text)
{
    (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

// Xlib ends the process when this returns: it ends the run itself.
int lost_display(Display*)
{
    say_lost(LostDisplay.text[LostDisplay.ready].away);
    std::_Exit(1);
}

void not_answering(int)
{
    say_lost(LostDisplay.text[LostDisplay.ready].silent);
    ::_exit(1);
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

void XRefresh::onLostDisplay(const std::string& during, const std::string& state)
{
    const int next = 1 - LostDisplay.ready;
    put(LostDisplay.text[next].away, "tintswap: the X display went away" + during + "; " + state);
    put(LostDisplay.text[next].silent, "tintswap: the X display does not answer" + during + "; " + state);
    LostDisplay.ready = next;
}

void XRefresh::watch(int seconds)
{
    struct sigaction action = {};
    action.sa_handler = not_answering;
    ::sigaction(SIGALRM, &action, nullptr);
    itimerval timer = {};
    timer.it_value.tv_sec = seconds;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

Result<void> XRefresh::open()
{
    XSetErrorHandler(ignore_errors);
    XSetIOErrorHandler(lost_display);
    watch(kAnswer);
    mDisplay = XOpenDisplay(nullptr);
    if (mDisplay == nullptr) {
        const char* name = XDisplayName(nullptr);
        return Result<void>::failure(std::string("cannot open the X display '") + (name ? name : "") +
                                     "' (DISPLAY), which tells running programs of the switch");
    }
    return {};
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
