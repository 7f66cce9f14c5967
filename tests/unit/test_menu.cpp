// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <sstream>

#include "menu.hpp"

namespace {

// Takes the menu by non-const reference, as printing can change its level: the worked example's
// root reports 0 after a dynamic print and -1 after a static one. Tests that compare both forms
// therefore build a new menu for each.
std::string print(Menu& menu, bool dynamic)
{
    std::ostringstream out;
    menu.printMenu(dynamic, PekwmVersion::v0_1, out);
    return out.str();
}

// Builds one menu with the three kinds of entry and a submenu. The last argument of the add calls
// picks the group: true puts an entry ahead of the submenus, false after them. So "Open folder"
// comes first, then Photos, then Music and "Nothing here" in the order added.
Menu workedExample()
{
    Menu root("Docs", "");
    root.addExecEntry("Open folder", "filer", "/home/u/Docs", "folder.png", true);
    Menu* photos = root.makeSubMenu("Photos", "folder.png");
    photos->addExecEntry("a.jpg", "viewer", "/home/u/Docs/Photos/a.jpg", "file.png", false);
    root.addDynamicEntry("Music", "/usr/bin/lister -l 2", "/home/u/Docs/Music", "folder.png", false);
    root.addNothingEntry("Nothing here", "", false);
    return root;
}

} // namespace

// The dynamic form wraps the items in a Dynamic block and indents by four spaces per level. Exec
// entries end with "&", while a Dynamic entry ends with the space before the place where it would
// stand.
TEST(MenuPrinter, WorkedExampleDynamic)
{
    Menu root = workedExample();
    EXPECT_EQ(print(root, true),
              "Dynamic {\n"
              "    Entry = \"Open folder\" { Icon = \"folder.png\"; Actions = \"Exec filer /home/u/Docs &\" }\n"
              "    Submenu = \"Photos\" {\n"
              "        Icon = \"folder.png\";\n"
              "        Entry = \"a.jpg\" { Icon = \"file.png\"; Actions = \"Exec viewer /home/u/Docs/Photos/a.jpg &\" }\n"
              "    }\n"
              "    Entry = \"Music\" { Icon = \"folder.png\"; Actions = \"Dynamic /usr/bin/lister -l 2 /home/u/Docs/Music \" }\n"
              "    Entry = \"Nothing here\" { Icon = \"\"; Actions = \"NO   \" }\n"
              "}\n");
    EXPECT_EQ(root.getLevel(), 0);
}

// Without the Dynamic block, the root's items start at column 0, and so does the brace that closes
// Photos. The lines inside Photos keep the eight spaces that they have in the dynamic form.
TEST(MenuPrinter, WorkedExampleStatic)
{
    Menu root = workedExample();
    EXPECT_EQ(print(root, false),
              "Entry = \"Open folder\" { Icon = \"folder.png\"; Actions = \"Exec filer /home/u/Docs &\" }\n"
              "Submenu = \"Photos\" {\n"
              "        Icon = \"folder.png\";\n"
              "        Entry = \"a.jpg\" { Icon = \"file.png\"; Actions = \"Exec viewer /home/u/Docs/Photos/a.jpg &\" }\n"
              "}\n"
              "Entry = \"Music\" { Icon = \"folder.png\"; Actions = \"Dynamic /usr/bin/lister -l 2 /home/u/Docs/Music \" }\n"
              "Entry = \"Nothing here\" { Icon = \"\"; Actions = \"NO   \" }\n");
    EXPECT_EQ(root.getLevel(), -1);
}

struct EntryCase {
    const char* what;
    MenuEntry entry;
    const char* line;
};

TEST(MenuEntry, LineForEachKindOfField)
{
    // The constructor takes label, action, command, path, fork flag and icon, though the icon is
    // printed before the action. The action's parts are joined by single spaces even when empty,
    // which gives "NO" three trailing spaces and "Exec" three before its "&". Text such as %1%
    // must come out as it went in. Actions are escaped twice: ";" and "$" gain a backslash that
    // the string layer doubles, and a backslash ends up as four. Labels and icons get the string
    // layer alone, so there "$" and ";" stay bare.
    const EntryCase cases[] = {
        {"all empty", MenuEntry("", "", "", "", false, ""), "Entry = \"\" { Icon = \"\"; Actions = \"   \" }"},
        {"fork alone", MenuEntry("x", "Exec", "", "", true, ""), "Entry = \"x\" { Icon = \"\"; Actions = \"Exec   &\" }"},
        {"placeholder text", MenuEntry("%1% and %6%", "NO", "%2%", "", false, "%3%"),
         "Entry = \"%1% and %6%\" { Icon = \"%3%\"; Actions = \"NO %2%  \" }"},
        {"quote and backslash in the label", MenuEntry("say \"hi\" \\o/", "NO", "", "", false, "a\"b"),
         "Entry = \"say \\\"hi\\\" \\\\o/\" { Icon = \"a\\\"b\"; Actions = \"NO   \" }"},
        {"dollar and semicolon in the label stay",
         MenuEntry("$_HOME; x", "NO", "", "", false, "$i"),
         "Entry = \"$_HOME; x\" { Icon = \"$i\"; Actions = \"NO   \" }"},
        {"action layer escapes", MenuEntry("f", "Exec", "open", "'a;b$c\\d\"e'", true, ""),
         "Entry = \"f\" { Icon = \"\"; Actions = \"Exec open 'a\\\\;b\\\\$c\\\\\\\\d\\\"e' &\" }"},
    };
    for (const EntryCase& c : cases) {
        EXPECT_EQ(c.entry.getString(PekwmVersion::v0_1), c.line) << c.what;
        // A copied entry must print the same line as its source.
        MenuEntry copy = c.entry;
        EXPECT_EQ(copy.getString(PekwmVersion::v0_1), c.entry.getString(PekwmVersion::v0_1)) << c.what;
    }
}

TEST(MenuPrinter, EmptyRootAndEmptyChild)
{
    // The root's own icon "i" is not printed, in contrast to a submenu, which has its Icon line
    // even when that is empty.
    Menu root("r", "i");
    EXPECT_EQ(print(root, true), "Dynamic {\n}\n");
    // A new menu, since the print above may have changed the level of the first.
    Menu fresh("r", "i");
    EXPECT_EQ(print(fresh, false), "");

    Menu parent("r", "");
    parent.makeSubMenu("empty", "");
    EXPECT_EQ(print(parent, true), "Dynamic {\n    Submenu = \"empty\" {\n        Icon = \"\";\n    }\n}\n");
}

TEST(MenuPrinter, GroupsInOrderAndGrandchildIndentation)
{
    // The calls are deliberately out of printing order: "late entry" is added first and printed
    // last, "top" is added last and printed first. Within the submenus the order of the calls
    // holds.
    Menu root("r", "");
    root.addNothingEntry("late entry", "", false);
    Menu* child = root.makeSubMenu("child", "c.png");
    // makeSubMenu returns the new child, so the chained call fills the grandchild. Its quoted name
    // shows that submenu labels are escaped like entry labels.
    child->makeSubMenu("grand \"child\"", "g.png")->addNothingEntry("deep", "", false);
    root.makeSubMenu("child", "");  // same name: both printed
    root.addNothingEntry("top", "", true);
    EXPECT_EQ(print(root, true),
              "Dynamic {\n"
              "    Entry = \"top\" { Icon = \"\"; Actions = \"NO   \" }\n"
              "    Submenu = \"child\" {\n"
              "        Icon = \"c.png\";\n"
              "        Submenu = \"grand \\\"child\\\"\" {\n"
              "            Icon = \"g.png\";\n"
              "            Entry = \"deep\" { Icon = \"\"; Actions = \"NO   \" }\n"
              "        }\n"
              "    }\n"
              "    Submenu = \"child\" {\n"
              "        Icon = \"\";\n"
              "    }\n"
              "    Entry = \"late entry\" { Icon = \"\"; Actions = \"NO   \" }\n"
              "}\n");
}

// Entry submenus go where entries would, the others before every entry;
// an icon replaced reaches into them.
TEST(MenuPrinter, EntrySubMenusInTheirEntrysPlace)
{
    // "first" precedes "one", "second" and "third" stand between "one" and "two", and "last" ends
    // the list, just as they were added. "sub" is an ordinary submenu, so it moves ahead of them
    // all, behind only "top".
    Menu root("r", "");
    root.makeEntrySubMenu("first", "x.png")->addNothingEntry("in first", "", false);
    root.addNothingEntry("one", "", false);
    root.makeEntrySubMenu("second", "")->makeEntrySubMenu("deep", "x.png");
    root.makeEntrySubMenu("third", "");
    root.addNothingEntry("two", "", false);
    root.makeSubMenu("sub", "");
    root.makeEntrySubMenu("last", "");
    root.addNothingEntry("top", "", true);
    // x.png is used by "first" and by "deep", one level further down, and both must change. The
    // empty icons stay empty.
    root.replaceIcon("x.png", "y.png");
    EXPECT_EQ(print(root, true),
              "Dynamic {\n"
              "    Entry = \"top\" { Icon = \"\"; Actions = \"NO   \" }\n"
              "    Submenu = \"sub\" {\n"
              "        Icon = \"\";\n"
              "    }\n"
              "    Submenu = \"first\" {\n"
              "        Icon = \"y.png\";\n"
              "        Entry = \"in first\" { Icon = \"\"; Actions = \"NO   \" }\n"
              "    }\n"
              "    Entry = \"one\" { Icon = \"\"; Actions = \"NO   \" }\n"
              "    Submenu = \"second\" {\n"
              "        Icon = \"\";\n"
              "        Submenu = \"deep\" {\n"
              "            Icon = \"y.png\";\n"
              "        }\n"
              "    }\n"
              "    Submenu = \"third\" {\n"
              "        Icon = \"\";\n"
              "    }\n"
              "    Entry = \"two\" { Icon = \"\"; Actions = \"NO   \" }\n"
              "    Submenu = \"last\" {\n"
              "        Icon = \"\";\n"
              "    }\n"
              "}\n");
    // Lookup by name finds entry submenus too. ASSERT stops the test here on null, before the next
    // line would dereference it.
    ASSERT_NE(root.getSubMenu("third"), nullptr);
    EXPECT_EQ(root.getSubMenu("third")->getLevel(), 1);
}

// A submenu's level is its parent's plus one: 1 for "a" under the root, 2 for "b" inside it. With
// two submenus named "a", the lookup returns the first, so the icon is "" and not "second"; an
// unknown name gives null.
TEST(Menu, SubMenuLookupAndLevels)
{
    Menu root("r", "");
    Menu* a = root.makeSubMenu("a", "");
    EXPECT_EQ(a->getLevel(), 1);
    EXPECT_EQ(a->makeSubMenu("b", "")->getLevel(), 2);
    root.makeSubMenu("a", "second");
    ASSERT_NE(root.getSubMenu("a"), nullptr);
    EXPECT_EQ(root.getSubMenu("a")->getIcon(), "");
    EXPECT_EQ(root.getSubMenu("missing"), nullptr);
    EXPECT_EQ(root.getName(), "r");
}
