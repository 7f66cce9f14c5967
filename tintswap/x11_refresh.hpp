// Telling the running GTK+ 2.0 programs to re-read their rc files, as GDK
// 2 does it, through libX11. Only a switch opens a display: the listing
// modes never touch X.
#pragma once
#include <string>

class XRefresh {
public:
    XRefresh() = default;
    ~XRefresh();
    XRefresh(const XRefresh&) = delete;
    XRefresh& operator=(const XRefresh&) = delete;

    // Opens the display of DISPLAY. False, with `error` saying why, when
    // that cannot be done.
    bool open(std::string& error);

    // Sends the client message "_GTK_READ_RCFILES" (format 8, no data) to
    // each top-level client window (one with WM_STATE, found by walking
    // down from the root) of every screen, or, below a child of the root
    // that holds none, to that child; then waits until the server has them.
    void broadcast();

    // The Net/ThemeName that the XSETTINGS manager of screen 0 publishes,
    // waited for (up to `seconds`) until it is `name`; false when it is
    // not by then (no manager, or one that did not take the change).
    // Wakes the manager first with a message to its window, as xsettingsd
    // reloads on SIGHUP only between two events.
    bool published(const std::string& name, double seconds);

    // What a display that goes away ends the run with, and says.
    static void onLostDisplay(int status, const char* message);

private:
    void* mDisplay = nullptr;  // Display*
};
