// Reads menu text the way PekWM does, for checking what it will show and run:
// the quoted-string layer, variable expansion, and the split into actions.
#pragma once
#include <map>
#include <string>
#include <vector>

struct PekNode {
    std::string key;    // Entry, Submenu, Icon, Actions, Dynamic, ...
    std::string value;  // the quoted value, unescaped
    std::vector<PekNode> children;

    // The first child with this key, or null.
    const PekNode* child(const std::string& key) const;
};

// The items of a menu text; throws std::runtime_error on a syntax error.
std::vector<PekNode> parse_pekwm(const std::string& text);

// PekWM's expansion of $_NAME (environment) and $NAME (its own variables,
// none here), not after a backslash.
std::string expand_variables(const std::string& value, const std::map<std::string, std::string>& env);

struct PekAction {
    std::string keyword;  // Exec, Dynamic, NO, ...
    std::string rest;     // what Exec and Dynamic hand to /bin/sh -c
};

// Splits an Actions value at each unescaped ';'; backslashes escape.
std::vector<PekAction> split_actions(const std::string& value);

// The actions of an entry as PekWM runs them: expansion, then the split.
std::vector<PekAction> entry_actions(const PekNode& entry, const std::map<std::string, std::string>& env);

// All Entry nodes below `items`, depth first, in order.
std::vector<const PekNode*> all_entries(const std::vector<PekNode>& items);
