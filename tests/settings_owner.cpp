// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A stand-in XSETTINGS manager for the tests: owns the selection of one
// screen (-s N, default 0) and publishes Net/ThemeName (-t NAME, default
// "Old"), as a manager of any name does once copied under that name; with
// -f FILE, on SIGUSR1, the name that FILE holds. Prints "ready" once it
// owns the selection; runs until it is ended.
#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void put32(std::string& out, unsigned value)
{
    out.append(reinterpret_cast<const char*>(&value), 4);
}

void pad(std::string& out)
{
    while (out.size() % 4)
        out += '\0';
}

// The XSETTINGS data of one string setting, in this machine's byte order.
std::string settings_data(const std::string& theme)
{
    const int one = 1;
    std::string out(1, *reinterpret_cast<const char*>(&one) ? LSBFirst : MSBFirst);
    out.append(3, '\0');
    put32(out, 1);  // serial
    put32(out, 1);  // one setting
    const std::string name = "Net/ThemeName";
    out += '\1';    // a string
    out += '\0';
    const unsigned short length = static_cast<unsigned short>(name.size());
    out.append(reinterpret_cast<const char*>(&length), 2);
    out += name;
    pad(out);
    put32(out, 1);  // its last change
    put32(out, static_cast<unsigned>(theme.size()));
    out += theme;
    pad(out);
    return out;
}

volatile sig_atomic_t Reload = 0;

void on_usr1(int)
{
    Reload = 1;
}

void publish(Display* display, Window window, const std::string& theme)
{
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const std::string data = settings_data(theme);
    XChangeProperty(display, window, settings, settings, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(display);
}

} // namespace

int main(int argc, char** argv)
{
    int screen = 0;
    std::string theme = "Old", file;
    for (int opt; (opt = getopt(argc, argv, "s:t:f:")) != -1;) {
        if (opt == 's')
            screen = std::atoi(optarg);
        else if (opt == 't')
            theme = optarg;
        else if (opt == 'f')
            file = optarg;
        else
            return 2;
    }
    std::signal(SIGUSR1, on_usr1);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    const Window root = RootWindow(display, screen);
    const Window window = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    publish(display, window, theme);
    const Atom selection = XInternAtom(display, ("_XSETTINGS_S" + std::to_string(screen)).c_str(), False);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    XSync(display, False);
    if (XGetSelectionOwner(display, selection) != window)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, 50);
        if (Reload && !file.empty()) {
            Reload = 0;
            std::ifstream in(file);
            std::getline(in, theme);
            publish(display, window, theme);
        }
    }
}
