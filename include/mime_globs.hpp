// A file's MIME type from its name alone, by the shared MIME database's
// globs2 files (freedesktop shared-mime-info): never by its contents.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class MimeGlobs {
public:
    // Adds the globs of one globs2 file ("WEIGHT:TYPE:PATTERN[:FLAGS]"
    // lines), read in the order of the data folders, the user's first: a
    // type's "__NOGLOBS__" in a file drops its globs from the files read
    // after it. False, with `error`, when the file cannot be read; a
    // missing file is no error.
    bool addFile(const std::string& path, std::string& error);
    // The same for the text of such a file.
    void addText(std::string_view text);

    // The type of the file named `name`, "" when no glob matches: a literal
    // name first, then the highest weight, then a glob that matched with
    // its case, then the longest pattern. Patterns match without regard to
    // ASCII case unless flagged "cs".
    std::string typeOf(std::string_view name) const;

private:
    struct Glob {
        int weight;
        std::string type;
        std::string pattern;
        bool caseSensitive;
    };

    void add(Glob glob);
    static bool better(const Glob& a, const Glob& b);

    std::unordered_map<std::string, std::vector<Glob>> mLiterals;  // by the name, in lower case
    std::unordered_map<std::string, std::vector<Glob>> mSuffixes;  // "*.tar.gz", by "gz" in lower case
    std::vector<Glob> mOthers;                                      // globs of any other shape
    std::unordered_set<std::string> mNoGlobs;                        // types whose globs were dropped
};
