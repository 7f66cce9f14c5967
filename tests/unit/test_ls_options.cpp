// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include "ls_options.hpp"

namespace {

void parse(std::vector<std::string> words)
{
    options = arguments{};
    words.insert(words.begin(), "quillfold");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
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
    EXPECT_FALSE(a.show_hidden || a.show_temp || a.as_command || a.show_icons || a.debug);
    EXPECT_EQ(a.folder_icon, "folder.png");
    EXPECT_EQ(a.file_icon, "file.png");
}

TEST(Options, ValueFormsAndOrder)
{
    for (auto words : std::vector<std::vector<std::string>>{
             {"-l", "3", "d"}, {"-l3", "d"}, {"--levels=3", "d"}, {"--levels", "3", "d"}, {"d", "-l", "3"}}) {
        parse(words);
        EXPECT_EQ(options.max_levels, 3);
        EXPECT_EQ(options.path, "d");
    }
}

TEST(Options, WholeNumbersWithinInt)
{
    parse({"--files", "+7", "--length", "2147483647", "-l", "-2147483648", "d"});
    EXPECT_EQ(options.max_files, 7);
    EXPECT_EQ(options.filename, 2147483647);
    EXPECT_EQ(options.max_levels, -2147483648);
    parse({"-l", "-2", "-f0", "-n", "007", "d"});
    EXPECT_EQ(options.max_levels, -2);
    EXPECT_EQ(options.max_files, 0);
    EXPECT_EQ(options.filename, 7);
}

TEST(Options, FlagsTextsAndRepeats)
{
    parse({"-htdci", "--debug", "--fman", "a", "--fman", "b", "-e", "x y", "--folder-icon=", "--file-icon", "f.png",
           "second"});
    EXPECT_TRUE(options.show_hidden && options.show_temp && options.as_command && options.show_icons &&
                options.debug);
    EXPECT_FALSE(options.make_dynamic);
    EXPECT_EQ(options.dirman, "b");
    EXPECT_EQ(options.execapp, "x y");
    EXPECT_EQ(options.folder_icon, "");
    EXPECT_EQ(options.file_icon, "f.png");
    EXPECT_EQ(options.path, "second");
}

TEST(Options, UsageErrorsEndWithStatus64)
{
    EXPECT_EXIT(parse({}), testing::ExitedWithCode(64), "Usage: quillfold");
    EXPECT_EXIT(parse({"a", "b", "c"}), testing::ExitedWithCode(64), "one DIRECTORY only; .b. is another");
    EXPECT_EXIT(parse({"--bogus", "d"}), testing::ExitedWithCode(64), "unrecognized option");
    EXPECT_EXIT(parse({"d", "-l"}), testing::ExitedWithCode(64), "requires an argument");
    EXPECT_EXIT(parse({"a", "b"}), testing::ExitedWithCode(64), "one DIRECTORY only; 'b' is another");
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
    for (const auto& [words, message] : bad)
        EXPECT_EXIT(parse(words), testing::ExitedWithCode(64), message) << words[1];
}

// A "#" inside a word, quoted or escaped, or a comment that a newline
// ends, leaves the path an argument.
TEST(Options, HashesThatAreNoTrailingComment)
{
    for (const char* text : {"foo#bar", "open '#' x", "open \"#\"", "open \\#x", "a$#", "x '#\n' y", "\"a\\\"#\"",
                             "#note\nopener", "open ${#x}", "a'b #c'"}) {
        parse({"-e", text, "d"});
        EXPECT_EQ(options.execapp, text);
    }
}

TEST(OptString, DefaultsAndEachSetting)
{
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
        std::vector<std::string> all = words;
        all.push_back("d");
        parse(all);
        EXPECT_EQ(getOptString(PekwmVersion::v0_1), text);
    }
}
