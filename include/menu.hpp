// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The menu model shared by both programs and the printer of PekWM's menu text.
#pragma once
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pekwm_version.hpp"
#include "result.hpp"

// One selectable item: a label, an icon and one PekWM action.
class MenuEntry {
public:
    MenuEntry(std::string name, std::string action, std::string toexec, std::string path, bool fork,
              std::string icon);

    // The entry's `Entry = ...` line for PekWM `version`, without
    // indentation or line end.
    std::string getString(PekwmVersion version) const;
    // The longest that the line can be, and the line written at `dst`
    // (which has that much room); returns the end of what was written.
    std::size_t maxLength(PekwmVersion version) const;
    char* render(char* dst, PekwmVersion version) const;
    std::string getName() const;
    const std::string& getIcon() const { return mIcon; }
    void setIcon(std::string icon) { mIcon = std::move(icon); }

    // The entry line's template; %1% name, %2% icon, %3%..%6% action fields.
    static const std::string basicEntry;

protected:
    std::string mIcon;
    std::string mName;
    std::string mAction;
    std::string mExec;
    std::string mPath;
    std::string mFork;
};

class MenuWriter;

// One level of a menu, owning its entries and child menus by value.
class Menu {
public:
    Menu(std::string name, std::string icon);

    std::string getName() const;
    std::string getIcon() const;
    int getLevel() const;

    // The new child, valid until the next child is added to this menu.
    Menu* makeSubMenu(std::string name, std::string icon);
    // A child printed in an entry's place: after the entries added before
    // it, and before those added after; valid until the next such child is
    // added to this menu.
    Menu* makeEntrySubMenu(std::string name, std::string icon);
    // The first child named `name` (of makeSubMenu, then of
    // makeEntrySubMenu), or null.
    Menu* getSubMenu(std::string name);

    // `prio` true: a top entry, printed before the submenus.
    void addEntry(std::string name, std::string action, std::string toexec, std::string path, bool fork,
                  std::string icon, bool prio);
    void addExecEntry(std::string name, std::string toexec, std::string path, std::string icon, bool prio);
    void addDynamicEntry(std::string name, std::string toexec, std::string path, std::string icon, bool prio);
    void addNothingEntry(std::string name, std::string icon, bool prio);
    // Room for `count` more entries after the submenus, allocated at once.
    void reserveEntries(std::size_t count);

    // Every icon `from` of this menu and the menus in it becomes `to`.
    void replaceIcon(const std::string& from, const std::string& to);

    // Writes the menu text for PekWM `version` to standard output, in large
    // pieces: wrapped in "Dynamic {" .. "}" when `dynamic`, else the static
    // form (which lowers this menu's level). The reason when standard output
    // did not take it all.
    Result<void> printMenu(bool dynamic, PekwmVersion version);
    // The same to a stream. Inline, so that a program that never prints
    // to a stream links none of the stream library.
    void printMenu(bool dynamic, PekwmVersion version, std::ostream& out)
    {
        printTo(
            dynamic, version,
            [](void* stream, const char* text, std::size_t size) {
                static_cast<std::ostream*>(stream)->write(text, static_cast<std::streamsize>(size));
            },
            &out);
        out.flush();
    }

protected:
    Menu(std::string name, int level, std::string icon);

    std::string mIcon;
    std::string mName;
    int mLevel;
    std::vector<MenuEntry> mTopEntries;
    std::vector<MenuEntry> mEntries;
    std::vector<Menu> mSubMenus;
    std::vector<Menu> mEntryMenus;
    std::vector<std::size_t> mEntryMenuPlaces;  // how many entries come before each

private:
    // Takes each piece of the menu text.
    using TextSink = void (*)(void* to, const char* text, std::size_t size);
    void printTo(bool dynamic, PekwmVersion version, TextSink sink, void* to);
    void print(bool dynamic, MenuWriter& writer);
    void printItems(MenuWriter& out) const;
    void printSubMenu(MenuWriter& out, const Menu& child) const;
    std::size_t printEntryMenus(MenuWriter& out, std::size_t from, std::size_t place) const;
    void printDynamic(MenuWriter& out) const;
};
