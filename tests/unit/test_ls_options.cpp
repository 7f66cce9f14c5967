// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "ls_options.hpp"
#include "pekwm_version.hpp"

namespace {

// Runs the option parser as a program start would. It takes the words by value because it edits
// the list, and the argv pointers refer into those strings, so the list has to outlive the
// parse_opt call. The outcome is read from the global options.
void parse(std::vector<std::string> words)
{
    // Without the reset, a second parse in the same test would start from the settings of the one
    // before, and a value left over from it could hide an option that was not read.
    options = arguments{};
    // Goes in before any pointer is taken, since inserting moves the strings and would leave
    // earlier data() pointers dangling. It becomes argv[0], the name that the usage text shows.
    words.insert(words.begin(), "quillfold");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    // argv[argc] has to be null, as for main. The null is left out of the count, which comes from
    // words.size().
    argv.push_back(nullptr);
    parse_opt(static_cast<int>(words.size()), argv.data());
}

} // namespace

TEST(Options, Defaults)
{
    arguments a;
    EXPECT_EQ(a.max_levels, 1);
    EXPECT_EQ(a.max_files, 15);
    EXPECT_EQ(a.filename, 32);
    EXPECT_EQ(a.dirman, "rox");
    EXPECT_EQ(a.execapp, "thunar");
    EXPECT_TRUE(a.make_dynamic);
    // One check for five flags: it fails if any of them is true, without telling which.
    EXPECT_FALSE(a.show_hidden || a.show_temp || a.as_command || a.show_icons || a.debug);
    EXPECT_EQ(a.folder_icon, "folder.png");
    EXPECT_EQ(a.file_icon, "file.png");
}

TEST(Options, ValueFormsAndOrder)
{
    // The value may be the next word or be attached, for the short and the long name alike. The
    // last form has the option after the DIRECTORY, so parsing must not stop at the first plain
    // word.
    for (auto words : std::vector<std::vector<std::string>>{
             {"-l", "3", "d"}, {"-l3", "d"}, {"--levels=3", "d"}, {"--levels", "3", "d"}, {"d", "-l", "3"}}) {
        parse(words);
        EXPECT_EQ(options.max_levels, 3);
        EXPECT_EQ(options.path, "d");
    }
}

TEST(Options, WholeNumbersWithinInt)
{
    // Both ends of a 32-bit int are accepted, as is a plus sign. The word after -l is its value
    // even though it begins with a dash, so -2147483648 is not taken for a cluster of short
    // options.
    parse({"--files", "+7", "--length", "2147483647", "-l", "-2147483648", "d"});
    EXPECT_EQ(options.max_files, 7);
    EXPECT_EQ(options.filename, 2147483647);
    // The literal 2147483648 does not fit an int, so the right side has a wider signed type; the
    // comparison is still by value.
    EXPECT_EQ(options.max_levels, -2147483648);
    parse({"-l", "-2", "-f0", "-n", "007", "d"});
    EXPECT_EQ(options.max_levels, -2);
    EXPECT_EQ(options.max_files, 0);
    EXPECT_EQ(options.filename, 7);
}

TEST(Options, FlagsTextsAndRepeats)
{
    // Five short flags share one word, which works because none of them takes a value. --fman is
    // given twice to show that the later one wins, and "second" is the only word left to be the
    // DIRECTORY.
    parse({"-htdci", "--debug", "--fman", "a", "--fman", "b", "-e", "x y", "--folder-icon=", "--file-icon", "f.png",
           "second"});
    EXPECT_TRUE(options.show_hidden && options.show_temp && options.as_command && options.show_icons &&
                options.debug);
    // -d works the other way round from the other flags: make_dynamic starts true and the option
    // clears it.
    EXPECT_FALSE(options.make_dynamic);
    EXPECT_EQ(options.dirman, "b");
    EXPECT_EQ(options.execapp, "x y");
    // An icon may be set to nothing, unlike a command: --exec with an empty value is a usage
    // error.
    EXPECT_EQ(options.folder_icon, "");
    EXPECT_EQ(options.file_icon, "f.png");
    EXPECT_EQ(options.path, "second");
}

// parse ends the process on a usage error, so EXPECT_EXIT runs it in a child process and checks
// the status and standard error there. The child's changes to options do not reach this process.
TEST(Options, UsageErrorsEndWithStatus64)
{
    EXPECT_EXIT(parse({}), testing::ExitedWithCode(64), "Usage: quillfold");
    // The expected text is a regular expression, so the dots stand for the quotes around b. With
    // three plain words, the message names the second one.
    EXPECT_EXIT(parse({"a", "b", "c"}), testing::ExitedWithCode(64), "one DIRECTORY only; .b. is another");
    EXPECT_EXIT(parse({"--bogus", "d"}), testing::ExitedWithCode(64), "unrecognized option");
    EXPECT_EXIT(parse({"d", "-l"}), testing::ExitedWithCode(64), "requires an argument");
    EXPECT_EXIT(parse({"a", "b"}), testing::ExitedWithCode(64), "one DIRECTORY only; 'b' is another");
    // Each row holds the words and a pattern to be found somewhere in standard error, so the start
    // of a message is enough. The numbers just outside the range are here, 2147483648 and
    // -2147483649, as are forms that strtol could accept in part or whole: "5x", " 3" and 0x10.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"-f", "abc", "d"}, "--files: 'abc' is not a whole number"},
        {{"-n", "5x", "d"}, "--length: '5x' is not a whole number"},
        {{"-f", "2147483648", "d"}, "--files: '2147483648' is not a whole number"},
        {{"-l", "-2147483649", "d"}, "--levels: '-2147483649' is not a whole number"},
        {{"-l", " 3", "d"}, "--levels: ' 3' is not a whole number"},
        {{"-l", "", "d"}, "--levels: '' is not a whole number"},
        {{"-l", "-", "d"}, "--levels: '-' is not a whole number"},
        {{"--levels=0x10", "d"}, "--levels: '0x10' is not a whole number"},
        {{"-e", "", "d"}, "--exec: the command is empty"},
        {{"-m", " \t", "d"}, "--fman: the command is empty"},
        {{"--sort=size", "d"}, "--sort: 'size' is not a key: none, name, natural or time"},
        {{"--sort", "", "d"}, "--sort: '' is not a key"},
        {{"--terminal=", "d"}, "--terminal: the command is empty"},
        {{"--places", "d"}, "--places lists the places; 'd' is a DIRECTORY too"},
        // The path put after the command must stay its argument.
        {{"-e", "opener &", "d"}, "--exec: 'opener &' ends with '&', so the path put after it would run"},
        {{"-e", "opener && ", "d"}, "--exec: 'opener && ' ends with '&'"},
        {{"-m", "fm;", "d"}, "--fman: 'fm;' ends with ';'"},
        {{"-e", "cat |", "d"}, "--exec: 'cat |' ends with '|'"},
        {{"-e", "xdg-open\n", "d"}, "--exec: 'xdg-open\n' ends with a newline"},
        {{"--terminal=xterm &", "d"}, "--terminal: 'xterm &' ends with '&'"},
        // A comment that runs to the end would take the path in.
        {{"-e", "opener #note", "d"}, "--exec: 'opener #note' ends with the comment '#note', so the path put after it"},
        {{"-m", "#fm", "d"}, "--fman: '#fm' ends with the comment '#fm'"},
        {{"--terminal=xterm;#x y", "d"}, "--terminal: 'xterm;#x y' ends with the comment '#x y'"},
        {{"-e", "a \"b\" 'c'\t#", "d"}, "ends with the comment '#'"},
        {{"-e", "#one\nopen #two", "d"}, "ends with the comment '#two'"},
        {{"-e", "open \\\n#x", "d"}, "ends with the comment '#x'"},
        {{"-e", "a|#x", "d"}, "ends with the comment '#x'"},
        // Options that argp hides are none of ours (--HANG sleeps an hour).
        {{"--H", "d"}, "unrecognized option '--H'"},
        {{"--HANG", "d"}, "unrecognized option '--HANG'"},
        {{"--program-name=x", "d"}, "unrecognized option '--program-name=x'"},
    };
    // The label is the second word, so a row needs at least two. For {"-f", "abc", "d"} it is the
    // bad value "abc"; for {"--sort=size", "d"} it is just "d".
    for (const auto& [words, message] : bad)
        EXPECT_EXIT(parse(words), testing::ExitedWithCode(64), message) << words[1];
}

// A "#" inside a word, quoted or escaped, or a comment that a newline
// ends, leaves the path an argument.
TEST(Options, HashesThatAreNoTrailingComment)
{
    // A shell starts a comment at "#" only where a new word could begin. In "a$#" and "${#x}" it
    // belongs to a parameter expansion, and in "\"a\\\"#\"" the escaped quote leaves the double
    // quotes open around it.
    for (const char* text : {"foo#bar", "open '#' x", "open \"#\"", "open \\#x", "a$#", "x '#\n' y", "\"a\\\"#\"",
                             "#note\nopener", "open ${#x}", "a'b #c'"}) {
        // Runs in this process, so a text that is wrongly refused ends the whole test program
        // instead of failing one check.
        parse({"-e", text, "d"});
        EXPECT_EQ(options.execapp, text);
    }
}

TEST(OptString, DefaultsAndEachSetting)
{
    // The text starts with a space and lists -l, -f, -m, -e and -n even at their defaults; other
    // settings appear only when changed. A plain value is attached, as in -mx, while one that
    // needs quotes becomes a word of its own. An apostrophe closes the quotes, is escaped and
    // reopens them: it's gives 'it'\''s'. An empty file icon is written as '' because leaving it
    // out would mean file.png.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, " -l1 -f15 -mrox -ethunar -n32"},
        {{"-l", "-3", "-f", "0", "-n", "7"}, " -l-3 -f0 -mrox -ethunar -n7"},
        {{"--folder-icon=folder.png", "--file-icon=file.png"}, " -l1 -f15 -mrox -ethunar -n32"},
        {{"--folder-icon=dir.png", "--file-icon="}, " -l1 -f15 -mrox -ethunar -n32 --folder-icon=dir.png --file-icon=''"},
        {{"--folder-icon=my icon.png"}, " -l1 -f15 -mrox -ethunar -n32 --folder-icon='my icon.png'"},
        {{"-t", "-h", "-d", "-i", "-c", "--debug"}, " -l1 -f15 -mrox -ethunar -n32 -t -h -d -i"},
        {{"-m", "pcmanfm --new-win", "-e", "it's"}, " -l1 -f15 -m 'pcmanfm --new-win' -e 'it'\\''s' -n32"},
        {{"-m", "x", "-e", "/usr/bin/xdg-open"}, " -l1 -f15 -mx -e/usr/bin/xdg-open -n32"},
        {{"-m", "$HOME/bin/fm"}, " -l1 -f15 -m '$HOME/bin/fm' -ethunar -n32"},
        {{"--sort=none", "--title=T"}, " -l1 -f15 -mrox -ethunar -n32"},
        {{"--sort", "natural", "--terminal", "xterm -e \"$SHELL\""},
         " -l1 -f15 -mrox -ethunar -n32 --sort=natural --terminal='xterm -e \"$SHELL\"'"},
        {{"--terminal=urxvt"}, " -l1 -f15 -mrox -ethunar -n32 --terminal=urxvt"},
    };
    for (const auto& [words, text] : cases) {
        // A copy, since the table is const and the parser wants a DIRECTORY after the options.
        std::vector<std::string> all = words;
        all.push_back("d");
        parse(all);
        EXPECT_EQ(getOptString(PekwmVersion::v0_1), text);
    }
}

namespace {

// The words that a POSIX shell makes of `text`.
std::vector<std::string> shell_words(const std::string& text)
{
    // printf repeats its format for each argument, so every word comes out followed by a NUL, a
    // byte that no shell word can contain. The text must begin with a space, or its first word
    // would join the format. For " -l1 -m 'my fm'" the output is -l1, -m and my fm, each with its
    // NUL.
    FILE* pipe = ::popen(("printf '%s\\0'" + text).c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // pclose also waits for the shell and gives its status, so a text with unbalanced quotes fails
    // here. The null test comes first because pclose must not get a null pipe.
    EXPECT_TRUE(pipe != nullptr && ::pclose(pipe) == 0) << text;
    std::vector<std::string> words;
    // Cuts at each NUL: in "-l1\0-m\0" the words are at 0 to 3 and 4 to 6, and the search from 7
    // finds nothing and ends the loop.
    for (std::size_t start = 0, nul; (nul = out.find('\0', start)) != std::string::npos; start = nul + 1)
        words.push_back(out.substr(start, nul - start));
    return words;
}

// The settings that nested runs get.
bool same_handed_on(const arguments& a, const arguments& b)
{
    // A new setting has to join this comparison or the next one, or the round trip would not
    // notice its loss. The path is in neither, as a nested run gets its own.
    return a.max_levels == b.max_levels && a.max_files == b.max_files && a.filename == b.filename &&
           a.dirman == b.dirman && a.execapp == b.execapp && a.show_hidden == b.show_hidden &&
           a.show_temp == b.show_temp && a.make_dynamic == b.make_dynamic && a.folder_icon == b.folder_icon &&
           a.file_icon == b.file_icon && a.show_icons == b.show_icons && a.pekwm == b.pekwm && a.sort == b.sort &&
           a.terminal == b.terminal && a.type_icons == b.type_icons && a.icon_theme == b.icon_theme &&
           a.icon_size == b.icon_size && a.apps == b.apps && a.open_with == b.open_with;
}

// Those that they do not, each for its reason: -c makes the first menu a
// static one, and a nested run is a Dynamic menu; --debug writes to the
// first run's standard error, a nested run's goes to PekWM; --places,
// --recent and --title choose the first menu, and a nested run lists a
// folder of its own under its own name (the places menu gives each of its
// folders a --title, and its recent files --recent, itself).
bool same_not_handed_on(const arguments& a, const arguments& b)
{
    return a.as_command == b.as_command && a.debug == b.debug && a.places == b.places && a.recent == b.recent &&
           a.title == b.title;
}

// Long option names as option_name gives them. They must agree with the fields compared just
// above: the round trip expects these options to leave the option text at its default.
const std::set<std::string> kNotHandedOn = {"as-command", "debug", "places", "recent", "title"};

// The option text of a run's nested entries, for the PekWM it writes for.
std::string nested_option_text()
{
    // With no --pekwm given, the text is written for v0_1. Otherwise the stored version must be
    // one that parse_pekwm_version knows, as there is no fallback.
    return getOptString(options.pekwm.empty() ? PekwmVersion::v0_1 : parse_pekwm_version(options.pekwm).value());
}

} // namespace

// Each option of the table, set to other than its default: the option
// text that the run hands to its nested entries, read by the shell and
// parsed again, gives back the same settings, and the same text.
TEST(OptString, EveryOptionReadsBackTheSameInANestedRun)
{
    struct Case {
        const char* option;
        std::vector<std::string> words;  // a DIRECTORY follows unless --places or --recent
    };
    // Several values hold spaces, quotes or a dollar sign, so that they come back intact only if
    // the quoting is right. The last row's name is a label and matches no option.
    const Case cases[] = {
        {"levels", {"-l", "-3"}},
        {"files", {"--files=7"}},
        {"length", {"-n", "9"}},
        {"fman", {"-m", "my fm --new"}},
        {"exec", {"-e", "it's \"$HOME\"/bin/open"}},
        {"hidden", {"-h"}},
        {"temp", {"--temp"}},
        {"no-dynamic", {"-d"}},
        {"folder-icon", {"--folder-icon=a b.png"}},
        {"file-icon", {"--file-icon="}},
        {"as-command", {"-c"}},
        {"use-icons", {"-i"}},
        {"debug", {"--debug"}},
        {"pekwm", {"--pekwm=0.3"}},
        {"sort", {"--sort", "natural"}},
        {"terminal", {"--terminal=xterm -e 'a b'"}},
        {"places", {"--places"}},
        {"title", {"--title=My folder"}},
        {"type-icons", {"--type-icons"}},
        {"icon-theme", {"--type-icons", "--icon-theme=hi'color"}},
        {"icon-size", {"--type-icons", "--icon-size=32"}},
        {"recent", {"--recent"}},
        {"apps", {"--apps"}},
        {"open-with", {"--open-with"}},
        {"every one handed on at once",
         {"-l2", "-f3", "-n20", "-m", "fm", "-e", "x y", "-h", "-t", "-d", "--folder-icon=d.png", "--file-icon=f",
          "-i", "--pekwm=0.4", "--sort=time", "--terminal=urxvt", "--type-icons", "--icon-theme=Papirus",
          "--icon-size=48", "--apps", "--open-with"}},
    };
    std::set<std::string> tried;
    for (const Case& c : cases)
        tried.insert(c.option);
    // Makes a new option without a case fail the test. The loop relies on option_name returning
    // null after the last row.
    for (std::size_t row = 0; option_name(row) != nullptr; ++row)
        EXPECT_EQ(tried.count(option_name(row)), 1U) << "no case for --" << option_name(row);

    parse({"d"});
    const std::string defaultText = nested_option_text();
    for (const Case& c : cases) {
        std::vector<std::string> words = c.words;
        // These two choose the menu without a DIRECTORY; --places together with one is a usage
        // error.
        if (c.words[0] != "--places" && c.words[0] != "--recent")
            words.push_back("d");
        parse(words);
        // A copy, because the second parse below resets the global.
        const arguments first = options;
        // Guards the case itself: if its words left everything at the defaults, the round trip
        // would prove nothing.
        EXPECT_FALSE(same_handed_on(first, arguments{}) && same_not_handed_on(first, arguments{})) << c.option;
        const std::string text = nested_option_text();
        // Checks both directions. For --debug the text equals the default and the name is in the
        // set; for -h the text differs and the name is not. A setting dropped by mistake fails,
        // and so does one passed on by mistake.
        EXPECT_EQ(text == defaultText, kNotHandedOn.count(c.option) == 1) << c.option << ": " << text;

        std::vector<std::string> again = shell_words(text);
        again.push_back("d");
        parse(again);
        EXPECT_TRUE(same_handed_on(options, first)) << c.option << ": " << text;
        // Compared with the defaults, not with the first run: after -c or --title the nested run
        // must be back at the default.
        EXPECT_TRUE(same_not_handed_on(options, arguments{})) << c.option << ": " << text;
        EXPECT_EQ(options.path, "d");
        // A nested run writes the same text again, so settings do not drift from one level of
        // nesting to the next.
        EXPECT_EQ(nested_option_text(), text) << c.option;
    }
}
