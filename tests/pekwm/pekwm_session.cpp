// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "pekwm_session.hpp"
#include "real_pekwm.hpp"

#include <gtest/gtest.h>  // before Xlib, whose macros clash with it
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "process.hpp"
#include "quote.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Tests the condition before the deadline, so it runs at least once and returns without sleeping
// when already true. The limit is checked only between tests: a slow condition can overrun it.
template <class Condition>
bool poll_until(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    // Catches a failed open too, since writing to an unopened stream sets its fail state.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// `start` is joined directly to the command that creates `started`, so unless empty it must end in
// a newline or ";": "true" alone would become "true: > ...".
void write_config(const std::string& dir, const std::vector<RootItem>& root, const std::string& start)
{
    write_file(dir + "/config", "Files {\n"
                                "    Keys = \"" + dir + "/keys\"\n"
                                "    Mouse = \"" + dir + "/mouse\"\n"
                                "    Menu = \"" + dir + "/menu\"\n"
                                "    Start = \"" + dir + "/start\"\n"
                                "    AutoProps = \"" + dir + "/autoproperties\"\n"
                                "    Theme = \"$_PEKWM_THEME_PATH/default\"\n"
                                "    Icons = \"" + dir + "/icons/\"\n"
                                "}\n"
                                "Screen { Workspaces = \"1\" }\n");
    // These bindings are the other half of openMenu, pick and closeMenus, which send super+r,
    // Down, Right, Return and Escape; change both together.
    write_file(dir + "/keys", "Global {\n"
                              "    KeyPress = \"Mod4 R\" { Actions = \"ShowMenu Root\" }\n"
                              "}\n"
                              "Menu {\n"
                              "    KeyPress = \"Down\" { Actions = \"NextItem\" }\n"
                              "    KeyPress = \"Up\" { Actions = \"PrevItem\" }\n"
                              "    KeyPress = \"Right\" { Actions = \"EnterSubmenu\" }\n"
                              "    KeyPress = \"Left\" { Actions = \"LeaveSubmenu\" }\n"
                              "    KeyPress = \"Return\" { Actions = \"Select\" }\n"
                              "    KeyPress = \"Escape\" { Actions = \"Close\" }\n"
                              "}\n");
    write_file(dir + "/mouse", "");
    write_file(dir + "/autoproperties", "");
    // PekWM runs its start file once it is set up, its focus given out.
    write_file(dir + "/start", "#!/bin/sh\n" + start + ": > '" + dir + "/started'\n");
    ::chmod((dir + "/start").c_str(), 0755);
    std::string menu = "RootMenu = \"Root\" {\n";
    for (const RootItem& item : root) {
        // The title and the action are quoted by different functions; the word Dynamic belongs
        // inside the quoted action.
        menu += "    Submenu = \"" + quote_label(item.title) + "\" {\n";
        menu += "        Entry { Actions = \"" + quote_action("Dynamic " + item.command) + "\" }\n";
        menu += "    }\n";
    }
    menu += "}\n";
    write_file(dir + "/menu", menu);
    ::mkdir((dir + "/icons").c_str(), 0755);
}

// Windows come and go while we count them: a BadWindow is no reason to end
// the test (Xlib's own handler exits the process).
int ignore_x_errors(Display*, XErrorEvent*)
{
    // Xlib ignores this value. The failed request then returns zero to its caller, and menusShown
    // skips that window.
    return 0;
}

// Two digits make one byte: "6120" gives "a ". An empty string gives an empty one, an odd last
// digit is dropped, and a pair that does not start with a hex digit makes stoi throw.
std::string unhex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

} // namespace

// The configuration must be on disk before PekWM starts. `home` must hold no `started` file from
// an earlier session, or the wait at the end would finish at once.
PekwmSession::PekwmSession(const PekwmBuild& build, const TempDir& home, const std::vector<RootItem>& root,
                           const std::vector<std::pair<std::string, std::string>>& env, const std::string& start)
    : mVersion(build.version)
{
    std::string dir = home / ".pekwm";
    ::mkdir(dir.c_str(), 0755);
    write_config(dir, root, start);

    RunOptions options;
    options.env["DISPLAY"] = mX.display();
    options.env["HOME"] = home.path();
    options.env["LC_ALL"] = "C.UTF-8";
    // Applied last, so a test can replace even DISPLAY, HOME or LC_ALL.
    for (const auto& [name, value] : env)
        options.env[name] = value;
    mWm = std::make_unique<Background>(std::vector<std::string>{build.pekwm, "--config", dir + "/config"}, options);

    XSetErrorHandler(ignore_x_errors);
    // Our own connection, apart from PekWM's, through which menusShown and rootText look at the
    // root window.
    mDisplay = XOpenDisplay(mX.display().c_str());
    if (mDisplay == nullptr)
        throw std::runtime_error("cannot open display " + mX.display());
    if (!poll_until([&] { return ::access((dir + "/started").c_str(), F_OK) == 0; }, std::chrono::seconds(20)))
        throw std::runtime_error("PekWM " + build.version + " did not run its start file");
}

// The body runs before the members are destroyed, so the connection is closed and PekWM let go
// while the X server object mX still exists.
PekwmSession::~PekwmSession()
{
    if (mDisplay)
        XCloseDisplay(static_cast<Display*>(mDisplay));
    mWm.reset();
}

void PekwmSession::keys(const std::vector<std::string>& names) const
{
    // One xdotool run sends all the names in order, 20 ms apart.
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "20"};
    argv.insert(argv.end(), names.begin(), names.end());
    RunOptions options;
    options.env["DISPLAY"] = mX.display();
    RunResult r = run(argv, options);
    if (r.status != 0)
        throw std::runtime_error("xdotool failed: " + r.err);
}

int PekwmSession::menusShown() const
{
    Display* d = static_cast<Display*>(mDisplay);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    int shown = 0;
    // Only direct children of the root window are looked at. Those not viewable, or 8 pixels or
    // less in either direction, do not count as menus. A failed query gives 0.
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width > 8 &&
                a.height > 8)
                ++shown;
        }
        if (children)
            XFree(children);
    }
    return shown;
}

// Waits for exactly this many: one menu too many keeps it waiting just as one too few does.
bool PekwmSession::waitFor(int menus, std::chrono::milliseconds limit) const
{
    return poll_until([&] { return menusShown() == menus; }, limit);
}

// Expects no menu open and the first item selected in each menu that opens: rootIndex 2 sends
// Down, Down, Right. A failed ASSERT_TRUE leaves only this function, so the calling test goes on.
void PekwmSession::openMenu(int rootIndex, const std::vector<int>& path)
{
    keys({"super+r"});
    ASSERT_TRUE(waitFor(1)) << "the root menu did not show";
    std::vector<std::string> moves(static_cast<std::size_t>(rootIndex), "Down");
    moves.push_back("Right");
    keys(moves);
    ASSERT_TRUE(waitFor(2)) << "the root item's menu did not show";
    // The root menu and the item's menu. Each step of `path` adds one, so {0, 3} ends with four
    // windows.
    mDepth = 2;
    for (int down : path) {
        std::vector<std::string> step(static_cast<std::size_t>(down), "Down");
        step.push_back("Right");
        keys(step);
        // Without this wait the next keys could reach the menu before it, as the new one may still
        // be loading.
        ASSERT_TRUE(waitFor(++mDepth)) << "submenu " << mDepth << " did not show";
    }
}

// Does not wait for the result; tests follow it with CallLog::waitForCalls.
void PekwmSession::pick(int items)
{
    std::vector<std::string> step(static_cast<std::size_t>(items), "Down");
    step.push_back("Return");
    keys(step);
}

void PekwmSession::closeMenus()
{
    // Counts again before each Escape, so nothing is sent once the menus are gone, and six tries
    // bound the loop.
    for (int i = 0; i < 6 && menusShown() > 0; ++i)
        keys({"Escape"});
    ASSERT_TRUE(waitFor(0)) << "menus stayed open";
}

// Taken again when import fails (a loaded machine), and renamed into place
// whole: a test reads the picture right after.
void PekwmSession::screenshot(const std::string& name) const
{
    ::mkdir(PEKWM_SHOTS_DIR, 0755);
    RunOptions options;
    options.env["DISPLAY"] = mX.display();
    const std::string path = std::string(PEKWM_SHOTS_DIR) + "/pekwm-" + mVersion + "-" + name + ".png";
    // In the same folder as the final name, so that rename replaces the file in one step.
    const std::string partial = path + "." + std::to_string(::getpid()) + ".part.png";  // ours alone
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The order matters: identify must accept the picture before it takes the final name.
        if (run({"import", "-window", "root", partial}, options).status == 0 &&
            run({"identify", partial}).status == 0 && ::rename(partial.c_str(), path.c_str()) == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ::unlink(partial.c_str());
    ADD_FAILURE() << "no screenshot of " << mX.display() << " for " << path;
}

CallLog::CallLog(const TempDir& dir) : mScript(dir / "record-call"), mLog(dir / "calls.log")
{
    // The "x" keeps an empty argument visible, and hex keeps blanks and newlines from splitting
    // the log: "a b" and "" are logged as " x612062 x". od needs -v, or it would shorten repeated
    // rows to "*".
    write_file(mScript, "#!/bin/sh\n"
                        "line=\n"
                        "for a in \"$@\"; do\n"
                        "  line=\"$line x$(printf '%s' \"$a\" | od -An -v -tx1 | tr -d ' \\n')\"\n"
                        "done\n"
                        "printf '%s\\n' \"$line\" >> '" + mLog + "'\n");
    ::chmod(mScript.c_str(), 0755);
}

// After ten seconds it returns what is there, so the caller must check the size. It can also hold
// more than `calls`.
std::vector<std::vector<std::string>> CallLog::waitForCalls(std::size_t calls) const
{
    std::vector<std::vector<std::string>> out;
    poll_until([&] {
        // Each poll reads the log from its start, so the calls of the last poll must go. Until the
        // first call there is no log, and this stays empty.
        out.clear();
        std::ifstream in(mLog);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> args;
            std::istringstream words(line);
            // A lone "x" becomes an empty argument. A call without arguments leaves an empty line
            // and still counts, as an empty vector.
            for (std::string word; words >> word;)
                args.push_back(unhex(word.substr(1)));  // "x" and the bytes in hex
            out.push_back(args);
        }
        return out.size() >= calls;
    });
    return out;
}

std::string PekwmSession::rootText(const std::string& name) const
{
    Display* d = static_cast<Display*>(mDisplay);
    // True asks only for an existing atom: a name nobody has used gives None instead of being
    // created on the server.
    const Atom atom = XInternAtom(d, name.c_str(), True);
    if (atom == None)
        return "";
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length is in units of 32 bits, so at most 4096 bytes are read and longer text is cut.
    // With format 8, `items` is the number of bytes.
    if (XGetWindowProperty(d, DefaultRootWindow(d), atom, 0, 1024, False, XA_STRING, &type, &format, &items, &after,
                           &data) == Success &&
        type == XA_STRING && format == 8 && data != nullptr)
        text.assign(reinterpret_cast<const char*>(data), items);
    if (data != nullptr)
        XFree(data);
    return text;
}

// GoogleTest allows only letters, digits and underscores here: "0.4.x-d6b5a40" becomes
// "PekWM0_4_x_d6b5a40". Names must also stay unique, so two versions may not differ in punctuation
// alone.
std::string release_test_name(const testing::TestParamInfo<std::string>& info)
{
    std::string name = "PekWM" + info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// Needs a build whose `cfg` is not empty. The checks do not stop it, so `dump` is filled even when
// they fail.
std::vector<std::string> labels_read_by_pekwm_cfg(const PekwmBuild& build, const std::string& menu,
                                                  const std::string& home, std::string& dump)
{
    RunOptions options;
    options.env["HOME"] = home;
    RunResult r = run({build.cfg, "-j", menu}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "pekwm_cfg warned";
    std::vector<std::string> read;
    // The label starts 7 characters on, past `"Entry-`, and ends before `": {`. With a match at 10
    // and the closing quote at 19, it is the 2 characters from 17.
    for (std::size_t at = 0; (at = r.out.find("\"Entry-", at)) != std::string::npos; ++at)
        read.push_back(r.out.substr(at + 7, r.out.find("\": {\n", at) - at - 7));
    dump = r.out;
    return read;
}
