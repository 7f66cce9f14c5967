#include <gtest/gtest.h>

#include <sstream>

#include "gtkrc.hpp"

namespace {

const std::string kMarker = "\n###-- Added by tintswap don't change anything before this line";

struct Switch {
    std::string file;
    std::string trace;
};

Switch switch_to(const std::string& dir, const std::string& old)
{
    std::ostringstream trace;
    std::string file = new_rc(dir, clean_rc(old, &trace));
    return {file, trace.str()};
}

} // namespace

TEST(Gtkrc, MarkerText)
{
    EXPECT_EQ(std::string(Warning), kMarker);
    EXPECT_EQ(sizeof Warning, 64u);
}

TEST(Gtkrc, WorkedExampleFooThenBarThenBar)
{
    const std::string original = "gtk-font-name = \"Sans 10\"\n"
                                 "include \"/usr/share/themes/Old/gtk-2.0/gtkrc\"\n"
                                 "gtk-toolbar-style = GTK_TOOLBAR_ICONS\n";
    const std::string kept = "gtk-font-name = \"Sans 10\"\n"
                             "#include \"/usr/share/themes/Old/gtk-2.0/gtkrc\"\n"
                             "gtk-toolbar-style = GTK_TOOLBAR_ICONS\n";
    Switch foo = switch_to("/home/user/.themes/Foo", original);
    EXPECT_EQ(foo.file, "include \"/home/user/.themes/Foo/gtk-2.0/gtkrc\"" + kMarker + "\n\n" + kept);
    EXPECT_EQ(foo.trace, "Comment out 'includes' [.]\n -*- Deleting inital newlines and spaces []\n");

    Switch bar = switch_to("/usr/share/themes/Bar", foo.file);
    EXPECT_EQ(bar.file, "include \"/usr/share/themes/Bar/gtk-2.0/gtkrc\"" + kMarker + "\n\n" + kept);
    EXPECT_EQ(bar.trace, "Comment out 'includes' []\n -*- Deleting inital newlines and spaces [..]\n");

    EXPECT_EQ(switch_to("/usr/share/themes/Bar", bar.file).file, bar.file);
}

TEST(Gtkrc, CleaningRules)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"include \"a\"\ninclude \"b\"\n", "#include \"a\"\n#include \"b\"\n"},
        {"x\n#include \"old\"\n", "x\n#include \"old\"\n"},           // commented once only
        {"x\n  include \"a\"\n\tinclude \"b\"\n", "x\n  include \"a\"\n\tinclude \"b\"\n"},  // indented stay
        {"x\nincludes = 1\n", "x\n#includes = 1\n"},                  // any word starting so
        {"  include \"a\"\n", "include \"a\"\n"},                    // blanks go after commenting
        {"\n \n\tx", "\tx"},                                          // tabs stop the removal
        {"\r\nx", "\r\nx"},
        {"###-- Added by tintswap don't change anything before this line\nkeep", // no newline before it
         "###-- Added by tintswap don't change anything before this line\nkeep"},
        {"head" + kMarker + "\nmid" + kMarker + "\ntail", "mid" + kMarker + "\ntail"},  // first marker only
        {"include \"t\"" + kMarker + "\n\n \n\n", ""},
        {"a" + kMarker + "include x", "#include x"},
    };
    for (const auto& [old, cleaned] : cases)
        EXPECT_EQ(clean_rc(old, nullptr), cleaned) << old;
}

TEST(Gtkrc, EmptyFileGivesTheSameAsNone)
{
    std::ostringstream trace;
    EXPECT_EQ(new_rc("/t", clean_rc("", &trace)), "include \"/t/gtk-2.0/gtkrc\"" + kMarker + "\n\n");
    EXPECT_EQ(trace.str(), "Comment out 'includes' []\n -*- Deleting inital newlines and spaces []\n");
}

TEST(Gtkrc, QuotesAndBackslashesInTheThemeDirectory)
{
    EXPECT_EQ(new_rc("/t/a \"b\" \\c", ""), "include \"/t/a \\\"b\\\" \\\\c/gtk-2.0/gtkrc\"" + kMarker + "\n\n");
    EXPECT_EQ(new_rc("/t/%1%", "%2%"), "include \"/t/%1%/gtk-2.0/gtkrc\"" + kMarker + "\n\n%2%");
}
