// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "pekwm_menu.hpp"

#include <cctype>
#include <cstring>
#include <stdexcept>

// Turns menu text into a tree of nodes, then works out what a given PekWM release would run and
// draw for them. parse_pekwm builds the tree, and all_entries hands out pointers into it, so the
// tree must outlive them and stay unchanged. For an entry, variables are expanded first and the
// result is split into actions afterwards, so a ";" that comes from a variable's value separates
// actions too. action_argv then gives the process for one action, and the version passed along
// selects the rules.
const PekNode* PekNode::child(const std::string& wanted) const
{
    for (const PekNode& node : children) {
        if (node.key == wanted)
            return &node;
    }
    return nullptr;
}

namespace {

// Recursive descent over one shared position, mPos: a method starts reading there and leaves it
// just past what it took. The text is held by reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const std::string& text) : mText(text) {}

    // `nested` says which ending is legal: "}" for a block, the end of the text for the outermost
    // list. For "A { B }", item() reads A and calls items(true), which reads B and takes the "}".
    std::vector<PekNode> items(bool nested)
    {
        std::vector<PekNode> nodes;
        for (;;) {
            skipBlanks();
            if (atEnd()) {
                if (nested)
                    fail("missing }");
                return nodes;
            }
            if (peek() == '}') {
                if (!nested)
                    fail("unexpected }");
                ++mPos;
                return nodes;
            }
            // The loop cannot stall here, because item() takes at least one character or throws
            // from word().
            nodes.push_back(item());
        }
    }

private:
    // Only the key is required; value, block and closing ";" may each be missing, and a missing
    // value stays "". A ";" where a key is due is an error, since word() finds nothing to take.
    PekNode item()
    {
        PekNode node;
        node.key = word();
        skipBlanks();
        if (!atEnd() && peek() == '=') {
            ++mPos;
            skipBlanks();
            // When the text ends after "=", this goes to word(), which reports the missing value.
            node.value = (!atEnd() && peek() == '"') ? quoted() : word();
            skipBlanks();
        }
        if (!atEnd() && peek() == '{') {
            ++mPos;
            node.children = items(true);
            skipBlanks();
        }
        if (!atEnd() && peek() == ';')
            ++mPos;
        return node;
    }

    // "#" does not end a word, so "a#b" is one word; it starts a comment only where skipBlanks
    // meets it.
    std::string word()
    {
        std::size_t start = mPos;
        while (!atEnd() && !std::isspace(static_cast<unsigned char>(peek())) && peek() != '=' && peek() != '{' &&
               peek() != '}' && peek() != ';' && peek() != '"')
            ++mPos;
        if (mPos == start)
            fail("expected a word");
        return mText.substr(start, mPos - start);
    }

    // A backslash escapes the next character; before a newline it is dropped.
    std::string quoted()
    {
        ++mPos;
        std::string value;
        for (;;) {
            if (atEnd())
                fail("unterminated string");
            char c = mText[mPos++];
            if (c == '"')
                return value;
            if (c == '\\') {
                // A backslash needs a character after it. This removes one layer of escapes: a\\;b
                // in the text becomes a\;b, whose remaining backslash is left for split_actions.
                if (atEnd())
                    fail("unterminated string");
                char next = mText[mPos++];
                if (next != '\n')
                    value += next;
                continue;
            }
            value += c;
        }
    }

    void skipBlanks()
    {
        while (!atEnd()) {
            if (std::isspace(static_cast<unsigned char>(peek()))) {
                ++mPos;
            } else if (peek() == '#') {
                while (!atEnd() && peek() != '\n')
                    ++mPos;
            } else {
                return;
            }
        }
    }

    bool atEnd() const { return mPos >= mText.size(); }
    // Callers test atEnd() first.
    char peek() const { return mText[mPos]; }
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("menu text: " + what + " at byte " + std::to_string(mPos));
    }

    const std::string& mText;
    std::size_t mPos = 0;
};

bool is_name_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A parent comes before its children, and the children of an Entry are searched as well.
void collect(const std::vector<PekNode>& items, std::vector<const PekNode*>& out)
{
    for (const PekNode& node : items) {
        if (node.key == "Entry")
            out.push_back(&node);
        collect(node.children, out);
    }
}

// PekWM's UTF-8 walk: the bytes of the character at `pos`, as many as its
// first byte says, cut at the end of the text.
std::string utf8_char(const std::string& text, std::size_t pos)
{
    auto first = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    // Bytes below 0xC0, and 0xFE and 0xFF, count as one. Following bytes are not checked: 0xE9
    // before "\;" gives length 3 and swallows both the backslash and the ";".
    if (first >= 0xC0 && first < 0xFE)
        length = first < 0xE0 ? 2 : first < 0xF0 ? 3 : first < 0xF8 ? 4 : first < 0xFC ? 5 : 6;
    return text.substr(pos, length);
}

// What a lookup gives, or a warning.
bool look_up(const std::string& name, const Env& env, std::string& value, std::vector<std::string>* warnings)
{
    // Only names with "_" and something after it can be found: "_HOME" looks up "HOME". A variable
    // set to "" counts as found; on failure `value` is left alone.
    if (name.size() >= 2 && name[0] == '_') {
        auto it = env.find(name.substr(1));
        if (it != env.end()) {
            value = it->second;
            return true;
        }
    }
    if (warnings)
        warnings->push_back("\"" + name + "\" not set");
    return false;
}

// 0.1 and 0.2: a "$" right after a "\" is skipped; a name is letters,
// digits and "_"; the "$" alone is looked up as "$".
std::string expand_old(std::string var, const Env& env, std::vector<std::string>* warnings)
{
    // Passes repeat until one replaces nothing, so a variable inside a value is expanded by the
    // next pass. A name that stays unknown adds its warning again in each pass.
    bool did_expand;
    do {
        did_expand = false;
        std::size_t begin, end = 0;
        while ((begin = var.find('$', end)) != std::string::npos) {
            end = begin + 1;
            // Only the one character before counts, so "\\$_HOME" with two backslashes is skipped
            // too. The backslash stays in the text for the later split.
            if (begin > 0 && var[begin - 1] == '\\')
                continue;
            while (end != var.size() && is_name_char(var[end]))
                ++end;
            std::string name = var.substr(begin + 1, end - begin - 1);
            std::string value;
            if (look_up(name.empty() ? "$" : name, env, value, warnings)) {
                var.replace(begin, end - begin, value);
                // Go on behind the inserted value; what it contains waits for the next pass.
                end = begin + value.size();
                did_expand = true;
            }
        }
    } while (did_expand);
    return var;
}

// 0.3 on: CfgParser::parseVarName, where a "\" escapes any character.
bool parse_var_name(const std::string& line, std::size_t& begin, std::size_t& end, std::string& name)
{
    // `begin` is where to search on entry and becomes the position of the "$". On success [begin,
    // end) covers the whole reference, braces included. `name` is appended to, so it must come in
    // empty.
    bool in_escape = false, in_var = false, in_curly = false;
    for (std::size_t pos = begin; pos < line.size(); ++pos) {
        char c = line[pos];
        // Outside a name an escaped "$" is passed over, while after two backslashes the "$" is
        // live, unlike in expand_old. Inside a name the escaped character joins it: "$a\-b" is
        // named "a-b".
        if (in_escape) {
            if (in_var)
                name += c;
            in_escape = false;
        } else if (c == '\\') {
            in_escape = true;
        } else if (in_var) {
            if (pos == begin + 1 && c == '{') {
                in_curly = true;
            } else if (in_curly) {
                if (c == '}') {
                    end = pos + 1;
                    return true;
                }
                name += c;
            } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
                       (pos == begin + 1 && (c == '@' || c == '&'))) {
                name += c;
            } else {
                // The character that ends a plain name is not part of the reference, so in
                // "$_A$_B" the second "$" can start the next one.
                end = pos;
                return true;
            }
        } else if (c == '$') {
            in_var = true;
            begin = pos;
        }
    }
    // The end of the text closes a plain name, but an open "${" or a trailing backslash means that
    // there is no variable.
    if (in_var && !in_curly && !in_escape) {
        end = line.size();
        return true;
    }
    name.clear();
    return false;
}

std::string expand_new(std::string line, const Env& env, std::vector<std::string>* warnings)
{
    bool did_expand;
    do {
        did_expand = false;
        std::string name;
        for (std::size_t begin = 0, end = 0; parse_var_name(line, begin, end, name); name.clear()) {
            std::string value;
            if (look_up(name, env, value, warnings)) {
                line.replace(begin, end - begin, value);
                end = begin + value.size();
                did_expand = true;
            }
            // An unknown variable stays in the text and is stepped over.
            begin = end;
        }
    } while (did_expand);
    return line;
}

// Util::splitString: pieces between separators, empty ones dropped; an
// escape takes the next character as it is; with `max`, the rest of the
// text after max - 1 pieces is the last piece.
std::vector<std::string> split_string(const std::string& text, const char* separators, std::size_t max,
                                      char escape, bool by_character)
{
    std::vector<std::string> pieces;
    // Blanks are skipped only at the start of the text. Splitting "Exec a; Exec b" at ";" leaves "
    // Exec b", whose blank goes when that piece is split into words.
    std::size_t pos = text.find_first_not_of(" \t\n");
    if (pos == std::string::npos)
        return pieces;
    std::string piece;
    bool in_escape = false;
    // With max 2 the loop stops after the first piece, so "Exec a b" gives "Exec" and "a b", with
    // the rest untouched by separators or escapes.
    while (pos < text.size() && (max == 0 || pieces.size() + 1 < max)) {
        std::string c = by_character ? utf8_char(text, pos) : text.substr(pos, 1);
        pos += c.size();
        // A separator or escape counts only as a character of its own, not when a lead byte has
        // taken it along.
        bool single = c.size() == 1;
        if (in_escape) {
            piece += c;
            in_escape = false;
        } else if (single && escape != '\0' && c[0] == escape) {
            in_escape = true;
        } else if (single && std::strchr(separators, c[0]) != nullptr) {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (pos < text.size())
        piece += text.substr(pos);
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

} // namespace

std::vector<PekNode> parse_pekwm(const std::string& text)
{
    return Parser(text).items(false);
}

std::string expand_variables(const std::string& value, const Env& env, PekwmVersion version,
                             std::vector<std::string>* warnings)
{
    return version >= PekwmVersion::v0_3 ? expand_new(value, env, warnings) : expand_old(value, env, warnings);
}

// "ShellExec echo a\;b; NO" gives {"ShellExec", "echo a;b"} and {"NO", ""}. The split into words
// has no escape character, as the first split has already used up the backslashes.
std::vector<PekAction> split_actions(const std::string& value, PekwmVersion version)
{
    std::vector<PekAction> actions;
    const bool by_character = version >= PekwmVersion::v0_2;
    for (const std::string& text : split_string(value, ";", 0, '\\', by_character)) {
        std::vector<std::string> words = split_string(text, " \t", 2, '\0', by_character);
        if (words.empty())
            continue;
        actions.push_back({words[0], words.size() > 1 ? words[1] : ""});
    }
    return actions;
}

std::vector<PekAction> entry_actions(const PekNode& entry, const Env& env, PekwmVersion version,
                                     std::vector<std::string>* warnings)
{
    const PekNode* actions = entry.child("Actions");
    if (actions == nullptr)
        return {};
    return split_actions(expand_variables(actions->value, env, version, warnings), version);
}

std::vector<std::string> pekwm_shell_split(const std::string& text)
{
    bool in_tok = false, in_escape = false;
    char in_quote = 0;
    std::vector<std::string> toks;
    std::string tok;
    for (std::size_t pos = 0; pos < text.size();) {
        std::string c = utf8_char(text, pos);
        pos += c.size();
        // Blanks between words are dropped; a quote also starts a word, which lets "" produce an
        // empty one.
        if (!in_tok && !std::isspace(static_cast<unsigned char>(c[0])))
            in_tok = true;
        if (!in_tok)
            continue;
        // Escapes work inside both kinds of quotes. The tests look at the first byte only, so a
        // quote swallowed by a lead byte does not close anything.
        if (in_escape) {
            tok += c;
            in_escape = false;
        } else if (c[0] == in_quote) {  // the closing quote ends the word
            // Text right after the quote begins a new word: "a"b gives a and b.
            in_quote = 0;
            toks.push_back(tok);
            tok.clear();
            in_tok = false;
        } else if (c[0] == '\\') {
            in_escape = true;
        } else if (in_quote) {
            tok += c;
        } else if (c[0] == '"' || c[0] == '\'') {
            in_quote = c[0];
        } else if (std::isspace(static_cast<unsigned char>(c[0]))) {
            toks.push_back(tok);
            tok.clear();
            in_tok = false;
        } else {
            tok += c;
        }
    }
    // An unclosed quote still yields its text, but nothing when it is empty.
    if (in_tok && !tok.empty())
        toks.push_back(tok);
    return toks;
}

std::vector<std::string> action_argv(const PekAction& action, PekwmVersion version)
{
    // Exec goes through the shell in 0.1 and through the word splitter later; ShellExec in 0.1
    // starts nothing.
    const bool shell_exec = version >= PekwmVersion::v0_2 && action.keyword == "ShellExec";
    if (action.keyword == "Dynamic" || shell_exec || (action.keyword == "Exec" && version == PekwmVersion::v0_1))
        return {"/bin/sh", "-c", action.rest};
    if (action.keyword == "Exec")
        return pekwm_shell_split(action.rest);
    return {};
}

std::string drawn_label(const std::string& value, const Env& env, PekwmVersion version,
                        std::vector<std::string>* warnings)
{
    if (version < PekwmVersion::v0_3)
        return value;
    // Expansion comes before the mark is removed; otherwise the "_" of "$_HOME" would be taken for
    // the mark.
    std::string label = expand_variables(value, env, version, warnings);
    if (version >= PekwmVersion::v0_4)
        label = without_shortcut_mark(label);
    label = label.substr(0, label.find('\n'));
    for (char& c : label) {
        if (c == '\t')
            c = ' ';
    }
    return label;
}

std::string without_shortcut_mark(const std::string& label)
{
    // Stepping by characters leaves a "_" that a lead byte has swallowed. Only the first match
    // goes: "a__b" becomes "a_b".
    for (std::size_t pos = 0; pos < label.size(); pos += utf8_char(label, pos).size()) {
        if (label[pos] == '_')
            return label.substr(0, pos) + label.substr(pos + 1);
    }
    return label;
}

std::vector<const PekNode*> all_entries(const std::vector<PekNode>& items)
{
    std::vector<const PekNode*> out;
    collect(items, out);
    return out;
}

const std::vector<PekwmVersion>& all_pekwm_versions()
{
    static const std::vector<PekwmVersion> versions = {PekwmVersion::v0_1, PekwmVersion::v0_2, PekwmVersion::v0_3,
                                                       PekwmVersion::v0_4};
    return versions;
}

// googletest finds this overload through the argument's type when it prints a version.
void PrintTo(PekwmVersion version, std::ostream* out)
{
    *out << pekwm_version_name(version);
}
