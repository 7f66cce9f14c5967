#include "pekwm_menu.hpp"

#include <cctype>
#include <stdexcept>

const PekNode* PekNode::child(const std::string& wanted) const
{
    for (const PekNode& node : children) {
        if (node.key == wanted)
            return &node;
    }
    return nullptr;
}

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : mText(text) {}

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
            nodes.push_back(item());
        }
    }

private:
    PekNode item()
    {
        PekNode node;
        node.key = word();
        skipBlanks();
        if (!atEnd() && peek() == '=') {
            ++mPos;
            skipBlanks();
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

void collect(const std::vector<PekNode>& items, std::vector<const PekNode*>& out)
{
    for (const PekNode& node : items) {
        if (node.key == "Entry")
            out.push_back(&node);
        collect(node.children, out);
    }
}

} // namespace

std::vector<PekNode> parse_pekwm(const std::string& text)
{
    return Parser(text).items(false);
}

std::string expand_variables(const std::string& value, const std::map<std::string, std::string>& env)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        bool escaped = i > 0 && value[i - 1] == '\\';
        if (c != '$' || escaped || i + 1 >= value.size() || !is_name_char(value[i + 1])) {
            out += c;
            continue;
        }
        std::size_t end = i + 1;
        while (end < value.size() && is_name_char(value[end]))
            ++end;
        std::string name = value.substr(i + 1, end - i - 1);
        if (name[0] == '_') {
            auto it = env.find(name.substr(1));
            if (it != env.end())
                out += it->second;
        }
        i = end - 1;
    }
    return out;
}

std::vector<PekAction> split_actions(const std::string& value)
{
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            pieces.back() += value[++i];
        else if (value[i] == ';')
            pieces.emplace_back();
        else
            pieces.back() += value[i];
    }
    std::vector<PekAction> actions;
    for (const std::string& piece : pieces) {
        std::size_t start = piece.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        std::size_t blank = piece.find_first_of(" \t", start);
        PekAction action;
        action.keyword = piece.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (blank != std::string::npos) {
            std::size_t rest = piece.find_first_not_of(" \t", blank);
            if (rest != std::string::npos)
                action.rest = piece.substr(rest);
        }
        actions.push_back(action);
    }
    return actions;
}

std::vector<PekAction> entry_actions(const PekNode& entry, const std::map<std::string, std::string>& env)
{
    const PekNode* actions = entry.child("Actions");
    if (actions == nullptr)
        return {};
    return split_actions(expand_variables(actions->value, env));
}

std::vector<const PekNode*> all_entries(const std::vector<PekNode>& items)
{
    std::vector<const PekNode*> out;
    collect(items, out);
    return out;
}
