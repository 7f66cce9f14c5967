// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "menu.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>

#include "pekwm_text.hpp"
#include "positional.hpp"
#include "quote.hpp"
#include "say.hpp"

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

std::string MenuEntry::getString(PekwmVersion version) const
{
    std::string line(maxLength(version), '\0');
    line.resize(static_cast<std::size_t>(render(line.data(), version) - line.data()));
    return line;
}

std::size_t MenuEntry::maxLength(PekwmVersion version) const
{
    return basicEntry.size() + label_room(mName.size()) + 2 * mIcon.size() +
           4 * action_keyword(mAction, version).size() + shell_text_room(mExec, version) +
           shell_text_room(mPath, version) + shell_text_room(mFork, version);
}

namespace {

char* putPiece(char* dst, const std::string& piece)
{
    return std::copy(piece.begin(), piece.end(), dst);
}

// The command of an entry as shell text. A menu's entries mostly share
// one command (the launcher, tintswap -s): it is written out once, and
// copied for the others.
char* putCommand(char* dst, const std::string& command, PekwmVersion version)
{
    // A cache: the last command and its text for `version`.
    static bool known = false;
    static std::string last;
    static PekwmVersion lastVersion = PekwmVersion::v0_1;
    static std::string written;
    if (!known || command != last || version != lastVersion) {
        known = true;
        written.assign(shell_text_room(command, version), '\0');
        written.resize(static_cast<std::size_t>(put_shell_text(written.data(), command, version) - written.data()));
        last = command;
        lastVersion = version;
    }
    return std::copy(written.begin(), written.end(), dst);
}

} // namespace

// basicEntry with each mark replaced by its field, written for the target
// PekWM: the label as it shows it, the icon as a quoted string, the action
// keyword as it names it, and the command, path and fork as shell text.
char* MenuEntry::render(char* dst, PekwmVersion version) const
{
    // A cache: basicEntry cut at its marks once, not for every entry.
    static const CutTemplate cut = cut_positional(basicEntry, 6);
    for (std::size_t i = 0; i < cut.marks.size(); ++i) {
        dst = putPiece(dst, cut.pieces[i]);
        switch (cut.marks[i]) {
        case 0: dst = put_shown_label(dst, mName, version); break;
        case 1: dst = put_label(dst, mIcon); break;
        case 2: dst = put_action(dst, action_keyword(mAction, version)); break;
        case 3: dst = putCommand(dst, mExec, version); break;
        case 4: dst = put_shell_text(dst, mPath, version); break;
        default: dst = put_shell_text(dst, mFork, version); break;
        }
    }
    return putPiece(dst, cut.pieces.back());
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

Menu* Menu::makeEntrySubMenu(std::string name, std::string icon)
{
    mEntryMenuPlaces.push_back(mEntries.size());
    mEntryMenus.push_back(Menu(std::move(name), mLevel + 1, std::move(icon)));
    return &mEntryMenus.back();
}

Menu* Menu::getSubMenu(std::string name)
{
    for (std::vector<Menu>* children : {&mSubMenus, &mEntryMenus}) {
        for (Menu& child : *children) {
            if (child.mName == name)
                return &child;
        }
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

void Menu::reserveEntries(std::size_t count)
{
    mEntries.reserve(mEntries.size() + count);
}

void Menu::replaceIcon(const std::string& from, const std::string& to)
{
    if (mIcon == from)
        mIcon = to;
    for (std::vector<MenuEntry>* entries : {&mTopEntries, &mEntries}) {
        for (MenuEntry& entry : *entries) {
            if (entry.getIcon() == from)
                entry.setIcon(to);
        }
    }
    for (std::vector<Menu>* children : {&mSubMenus, &mEntryMenus}) {
        for (Menu& child : *children)
            child.replaceIcon(from, to);
    }
}

void Menu::addNothingEntry(std::string name, std::string icon, bool prio)
{
    addEntry(std::move(name), "NO", "", "", false, std::move(icon), prio);
}

// Collects the menu text and hands it to the sink, or the file
// descriptor, in large pieces: a flush per line cost a third of a large
// listing's time.
class MenuWriter {
public:
    using Sink = void (*)(void* to, const char* text, std::size_t size);
    MenuWriter(Sink sink, void* to, PekwmVersion version)
        : mSink(sink), mSinkTo(to), mVersion(version), mBuffer(new char[kPiece]), mSize(kPiece)
    {
    }
    MenuWriter(int fd, PekwmVersion version) : mFd(fd), mVersion(version), mBuffer(new char[kPiece]), mSize(kPiece)
    {
    }

    // The PekWM that the text is written for.
    PekwmVersion version() const { return mVersion; }

    // Sends what is left; the reason when anything could not be written to
    // the file descriptor.
    Result<void> finish()
    {
        send();
        if (mError != 0)
            return Result<void>::failure(system_reason(mError));
        return {};
    }

    // Room for `size` more bytes, then for the line's end.
    char* room(std::size_t size)
    {
        if (mLength + size + 1 > mSize) {
            send();
            if (size + 1 > mSize) {
                mSize = size + 1;
                mBuffer.reset(new char[mSize]);
            }
        }
        return mBuffer.get() + mLength;
    }

    // Four spaces per level, plus four (none below level -1), then room.
    char* indent(int level, std::size_t size)
    {
        std::size_t spaces = level >= -1 ? static_cast<std::size_t>(4 * level + 4) : 0;
        char* dst = room(spaces + size);
        return std::fill_n(dst, spaces, ' ');
    }

    // Ends the line that stops at `end`.
    void endLine(char* end)
    {
        *end++ = '\n';
        mLength = static_cast<std::size_t>(end - mBuffer.get());
    }

    void line(int level, const char* text)
    {
        std::size_t size = std::strlen(text);
        endLine(std::copy_n(text, size, indent(level, size)));
    }

private:
    static constexpr std::size_t kPiece = std::size_t{64} * 1024;

    void send()
    {
        if (mSink != nullptr)
            mSink(mSinkTo, mBuffer.get(), mLength);
        else if (mError == 0 && !write_all(mFd, std::string_view(mBuffer.get(), mLength)))
            mError = errno;
        mLength = 0;
    }

    Sink mSink = nullptr;
    void* mSinkTo = nullptr;
    int mFd = -1;
    PekwmVersion mVersion;
    int mError = 0;  // errno of the first write that failed
    std::unique_ptr<char[]> mBuffer;  // not cleared: only what is written is touched
    std::size_t mSize;
    std::size_t mLength = 0;
};

Result<void> Menu::printMenu(bool dynamic, PekwmVersion version)
{
    MenuWriter writer(STDOUT_FILENO, version);
    print(dynamic, writer);
    return writer.finish();
}

void Menu::printTo(bool dynamic, PekwmVersion version, TextSink sink, void* to)
{
    MenuWriter writer(sink, to, version);
    print(dynamic, writer);
    writer.finish();
}

void Menu::print(bool dynamic, MenuWriter& writer)
{
    if (dynamic) {
        printDynamic(writer);
    } else {
        --mLevel;
        printItems(writer);
    }
}

// The dynamic form, also used for every child: wrapped only at level 0.
void Menu::printDynamic(MenuWriter& out) const
{
    bool wrap = mLevel == 0;
    if (wrap)
        out.line(-1, "Dynamic {");
    printItems(out);
    if (wrap)
        out.line(-1, "}");
}

namespace {

// A line made of `before`, `text` and `after`; `text` is a label shown
// by PekWM, or else a quoted string such as an icon.
void textLine(MenuWriter& out, int level, const char* before, const std::string& text, bool shown,
              const char* after, PekwmVersion version)
{
    std::size_t b = std::strlen(before), a = std::strlen(after);
    char* dst = std::copy_n(before, b, out.indent(level, b + label_room(text.size()) + a));
    dst = shown ? put_shown_label(dst, text, version) : put_label(dst, text);
    out.endLine(std::copy_n(after, a, dst));
}

void entryLine(MenuWriter& out, int level, const MenuEntry& entry, PekwmVersion version)
{
    out.endLine(entry.render(out.indent(level, entry.maxLength(version)), version));
}

} // namespace

void Menu::printItems(MenuWriter& out) const
{
    const PekwmVersion version = out.version();
    for (const MenuEntry& entry : mTopEntries)
        entryLine(out, mLevel, entry, version);
    for (const Menu& child : mSubMenus)
        printSubMenu(out, child);
    std::size_t placed = 0;
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        placed = printEntryMenus(out, placed, i);
        entryLine(out, mLevel, mEntries[i], version);
    }
    printEntryMenus(out, placed, mEntries.size());
}

void Menu::printSubMenu(MenuWriter& out, const Menu& child) const
{
    const PekwmVersion version = out.version();
    textLine(out, mLevel, "Submenu = \"", child.mName, true, "\" {", version);
    textLine(out, child.mLevel, "Icon = \"", child.mIcon, false, "\";", version);
    child.printDynamic(out);
    out.line(mLevel, "}");
}

// The entry submenus from the `from`th on that come before entry `place`;
// the index of the first one left.
std::size_t Menu::printEntryMenus(MenuWriter& out, std::size_t from, std::size_t place) const
{
    for (; from < mEntryMenus.size() && mEntryMenuPlaces[from] <= place; ++from)
        printSubMenu(out, mEntryMenus[from]);
    return from;
}
