// The switch's connection to the X display: telling the running GTK+ 2.0
// programs to re-read their rc files, as GDK 2 does it, and reading what
// the XSETTINGS managers of each screen publish. Only a switch opens a
// display: the listing modes never touch X.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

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

    int screenCount() const;

    // The window that owns the screen's _XSETTINGS_Sn selection: that of
    // its XSETTINGS manager; 0 when none runs (xsettings_view.cpp).
    unsigned long settingsOwner(int screen);

    // The process that made `window`, as the X server knows it (the
    // X-Resource extension, for clients on this machine), else as the
    // window's _NET_WM_PID says when its WM_CLIENT_MACHINE is this host;
    // 0 when neither tells.
    pid_t windowPid(unsigned long window);

    // The windows among the root's children, other than `owner`, that
    // still carry XSETTINGS data: managers that gave the selection up, or
    // never got it, and still run.
    std::vector<unsigned long> otherSettingsWindows(int screen, unsigned long owner);

    // Net/ThemeName in the XSETTINGS data of `window`, and whether it has one.
    bool publishedTheme(unsigned long window, std::string& name);
    // The same for any string setting (Net/IconThemeName...).
    bool publishedString(unsigned long window, const std::string& setting, std::string& value);

    // Waits (up to `seconds`) until the manager that owns the screen's
    // selection publishes the string setting `setting` (Net/ThemeName...)
    // as `name`: true then. False when it
    // does not by then, or sooner when the selection changes hands or
    // `alive` says the manager is gone. Wakes the manager first with a
    // message to its window, as xsettingsd reloads on SIGHUP only between
    // two events.
    bool published(int screen, const std::string& setting, const std::string& name, double seconds,
                   bool (*alive)(pid_t), pid_t pid);

    // Sets the X resource `name` (Xcursor.theme) to `value` in the display's
    // resources (RESOURCE_MANAGER), as `xrdb -merge` would: every other
    // resource kept. False, with `error`, when the display refuses it.
    bool setResource(const std::string& name, const std::string& value, std::string& error);

    // Sets the STRING property `name` (_PEKWM_THEME_VARIANT) on the root of
    // every screen.
    void setRootString(const std::string& name, const std::string& value);

    // What a display that goes away, or stops answering, ends the run
    // with (status 1): "the X display went away" and `during`, then the
    // switch's `state` ("nothing changed", "written: ...").
    static void onLostDisplay(const std::string& during, const std::string& state);

    // Ends the run, saying so, when the display has not answered by
    // `seconds` from now (a stopped X server would hold the switch, and
    // every later pick behind it, for ever). open() starts it with
    // kAnswer; each call starts it again.
    static void watch(int seconds);
    static constexpr int kAnswer = 20;

private:
    // A message that wakes the program of `window` from its wait for X events.
    void wake(unsigned long window);

    void* mDisplay = nullptr;  // Display*
};
