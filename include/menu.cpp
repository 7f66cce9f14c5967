#include "menu.hpp"

#include <iostream>
#include <utility>

#include "positional.hpp"
#include "quote.hpp"

const std::string MenuEntry::basicEntry =
    "Entry = \"%1%\" { Icon = \"%2%\"; Actions = \"%3% %4% %5% %6%\" }";

MenuEntry::MenuEntry(std::string name, std::string action, std::string toexec, std::string path, bool fork,
                     std::string icon)
    : mIcon(std::move(icon)),
      mName(std::move(name)),
      mAction(std::move(action)),
      mExec(std::move(toexec)),
      mPath(std::move(path)),
      mFork(fork ? "&" : "")
{
}

std::string MenuEntry::getString() const
{
    return fill_positional(basicEntry, {quote_label(mName), quote_label(mIcon), quote_action(mAction),
                                        quote_action(mExec), quote_action(mPath), quote_action(mFork)});
}

std::string MenuEntry::getName() const
{
    return mName;
}

Menu::Menu(std::string name, std::string icon) : Menu(std::move(name), 0, std::move(icon)) {}

Menu::Menu(std::string name, int level, std::string icon)
    : mIcon(std::move(icon)), mName(std::move(name)), mLevel(level)
{
}

std::string Menu::getName() const
{
    return mName;
}

std::string Menu::getIcon() const
{
    return mIcon;
}

int Menu::getLevel() const
{
    return mLevel;
}

Menu* Menu::makeSubMenu(std::string name, std::string icon)
{
    mSubMenus.push_back(Menu(std::move(name), mLevel + 1, std::move(icon)));
    return &mSubMenus.back();
}

Menu* Menu::getSubMenu(std::string name)
{
    for (Menu& child : mSubMenus) {
        if (child.mName == name)
            return &child;
    }
    return nullptr;
}

void Menu::addEntry(std::string name, std::string action, std::string toexec, std::string path, bool fork,
                    std::string icon, bool prio)
{
    (prio ? mTopEntries : mEntries)
        .emplace_back(std::move(name), std::move(action), std::move(toexec), std::move(path), fork,
                      std::move(icon));
}

void Menu::addExecEntry(std::string name, std::string toexec, std::string path, std::string icon, bool prio)
{
    addEntry(std::move(name), "Exec", std::move(toexec), std::move(path), true, std::move(icon), prio);
}

void Menu::addDynamicEntry(std::string name, std::string toexec, std::string path, std::string icon, bool prio)
{
    addEntry(std::move(name), "Dynamic", std::move(toexec), std::move(path), false, std::move(icon), prio);
}

void Menu::addNothingEntry(std::string name, std::string icon, bool prio)
{
    addEntry(std::move(name), "NO", "", "", false, std::move(icon), prio);
}

namespace {

// Four spaces per level, plus four; a level below -1 gets none.
void writeLine(std::ostream& out, int level, const std::string& text)
{
    int spaces = 4 * level + 4;
    if (spaces > 0)
        out << std::string(static_cast<std::size_t>(spaces), ' ');
    out << text << '\n' << std::flush;
}

} // namespace

void Menu::printMenu(bool dynamic)
{
    printMenu(dynamic, std::cout);
}

void Menu::printMenu(bool dynamic, std::ostream& out)
{
    if (dynamic) {
        printDynamic(out);
    } else {
        --mLevel;
        printItems(out);
    }
}

// The dynamic form, also used for every child: wrapped only at level 0.
void Menu::printDynamic(std::ostream& out) const
{
    bool wrap = mLevel == 0;
    if (wrap)
        writeLine(out, -1, "Dynamic {");
    printItems(out);
    if (wrap)
        writeLine(out, -1, "}");
}

void Menu::printItems(std::ostream& out) const
{
    for (const MenuEntry& entry : mTopEntries)
        writeLine(out, mLevel, entry.getString());
    for (const Menu& child : mSubMenus) {
        writeLine(out, mLevel, "Submenu = \"" + quote_label(child.mName) + "\" {");
        writeLine(out, child.mLevel, "Icon = \"" + quote_label(child.mIcon) + "\";");
        child.printDynamic(out);
        writeLine(out, mLevel, "}");
    }
    for (const MenuEntry& entry : mEntries)
        writeLine(out, mLevel, entry.getString());
}
