// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "app_lookup.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>

#include "cache_file.hpp"
#include "desktop_entry.hpp"
#include "fspath.hpp"
#include "helpers.hpp"
#include "mime_apps.hpp"
#include "mime_globs.hpp"
#include "run_context.hpp"
#include "xdg_dirs.hpp"

namespace {

// The largest desktop file or list read: larger ones are not read.
constexpr std::size_t kMostRead = 4u << 20;

// Unset and empty variables come out alike, as "".
std::string env_value(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Only A to Z change, whatever the locale is; bytes of UTF-8 characters pass through untouched.
std::string lower_ascii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::vector<std::string> xdg_config_dirs()
{
    std::vector<std::string> dirs;
    const std::string value = env_value("XDG_CONFIG_DIRS");
    // An unset or empty setting means /etc/xdg. Empty pieces are gone after split_list, so front()
    // has a character to look at; relative folders are dropped.
    for (std::string& dir : split_list(value.empty() ? "/etc/xdg" : value)) {
        if (dir.front() == '/')
            dirs.push_back(std::move(dir));
    }
    return dirs;
}

// The index's text of fields: tabs between them, a line a record.
std::string field(std::string_view text)
{
    // Most fields hold nothing to escape and are copied whole. The backslash is escaped along with
    // the two separators, since otherwise a name holding a real "\t" in two characters would come
    // back as a tab.
    if (text.find_first_of("\\\t\n") == std::string_view::npos)
        return std::string(text);
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Undoes record() for one line given without its newline. Splitting and unescaping happen in one
// pass, so an escaped tab never counts as a separator.
std::vector<std::string> fields_of(std::string_view line)
{
    // There is one field from the start, so an empty line gives one empty field, and a tab at the
    // very end gives an empty last field.
    std::vector<std::string> fields(1);
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t stop = at;
        while (stop < line.size() && line[stop] != '\t' && line[stop] != '\\')
            ++stop;
        fields.back().append(line.data() + at, stop - at);
        if (stop == line.size())
            break;
        if (line[stop] == '\t') {
            fields.emplace_back();
            at = stop + 1;
        } else if (stop + 1 < line.size()) {
            const char c = line[stop + 1];
            // Any other escaped character stands for itself, which is how a doubled backslash
            // becomes a single one.
            fields.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c;
            at = stop + 2;
        } else {
            // A backslash with nothing after it, which field() never writes, is kept as it is.
            fields.back() += '\\';
            at = stop + 1;
        }
    }
    return fields;
}

std::string record(const std::vector<std::string>& fields)
{
    std::string line;
    // The address decides which field is the first. An empty `line` alone would not do: with an
    // empty first field it is still empty at the second one, and the tab between them would be
    // lost.
    for (const std::string& each : fields)
        line += (line.empty() && &each == &fields.front() ? "" : "\t") + field(each);
    return line + "\n";
}

// The desktop files under an applications folder by their desktop IDs
// ("kde/foo.desktop" is "kde-foo.desktop"), sorted, and its subfolders.
void find_desktop_files(const std::string& folder, const std::string& prefix,
                        std::vector<std::pair<std::string, std::string>>& files, std::vector<std::string>& subfolders,
                        int depth)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    // The names are gathered and the folder closed before any subfolder is entered, so the
    // recursion holds one open folder at a time, however deep it goes.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir gives names in no fixed order; sorting makes the result the same from run to run. It
    // matters where two paths give one ID, because build() keeps the first.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = path_join(folder, name);
        struct stat st;
        // stat follows links, so a link to a desktop file or a folder counts as what it points to,
        // and a dangling link is left out. Links can also form a loop, which the depth limit below
        // ends.
        if (::stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode) && depth < 16) {
            subfolders.push_back(path);
            // Each level adds its name and a dash: in "kde" the prefix is "kde-", in "kde/games"
            // it is "kde-games-", so a.desktop there has the ID "kde-games-a.desktop".
            find_desktop_files(path, prefix + name + "-", files, subfolders, depth + 1);
        } else if (S_ISREG(st.st_mode) && name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0) {
            files.emplace_back(prefix + name, path);
        }
    }
}

} // namespace

// Works in two stages. setUp() finds the folders and either loads the index or has make() build
// it; from then on lookups read the index's text alone, through records(), and remember their
// answers. `family` and `associations` are filled only while building, and `apps` is emptied after
// it to serve as the lookups' memory. A loaded index and a fresh one thus answer through the same
// code.
struct AppLookup::State {
    bool debug = false;
    std::vector<std::string> notes;
    EntryContext context;
    std::string home, key, indexPath;
    // Stays false without a home folder or a trusted cache folder; finish() then writes nothing.
    bool cacheTrusted = false;
    std::vector<std::string> configFolders, appFolders, mimeFolders;

    CacheFile index;
    std::optional<CompiledGlobs> globs;
    MimeFamily family;
    Associations associations;
    std::unordered_map<std::string, DesktopApp> apps;  // the usable ones named by the lists
    std::size_t folderCount = 0;
    // These pointers lead into `apps`. An unordered_map does not move its elements when it grows,
    // so they hold as long as nothing is erased, and nothing is once make() is done. Null is an
    // answer too and is kept.
    std::unordered_map<std::string, const DesktopApp*> defaults;  // defaultFor's answers so far
    std::unordered_map<std::string, Associations> typeAssociations;  // associationsOf's answers so far
    // Both are views into the text `index` owns, so they have to be set again by viewBody()
    // whenever that text is replaced.
    std::string_view modelText, globsText;  // the index's body: the model, then the globs

    void note(const std::string& line)
    {
        if (debug)
            notes.push_back("# apps: " + line);
    }

    // The desktops' own lists come before the common one, in the order of `desktops`: with "GNOME"
    // alone, gnome-mimeapps.list, then mimeapps.list. readList() adds them to the folder in that
    // order.
    std::vector<std::string> listNames() const
    {
        std::vector<std::string> names;
        for (const std::string& desktop : context.desktops)
            names.push_back(lower_ascii(desktop) + "-mimeapps.list");
        names.push_back("mimeapps.list");
        return names;
    }

    // Reads the list at `path` into `folder`; its path becomes a source. A
    // desktop's own list gives defaults alone.
    void readList(const std::string& path, AssociationFolder& folder, bool cache, std::vector<std::string>& sources)
    {
        const bool associations = cache || path_last_element(path) == "mimeapps.list";
        // Named before the read, so that a list which is absent or cannot be parsed is a source as
        // well.
        sources.push_back(path);
        const std::string text = read_regular_file(path, kMostRead);
        if (text.empty())
            return;
        const Result<MimeListGroups> groups = parse_mime_list(text);
        if (!groups) {
            note(path + ": not read: " + groups.reason());
            return;
        }
        folder.addList(groups.value(), family, associations, cache);
    }

    // Everything from the files, and what it was made from.
    std::string build(std::vector<std::string>& sources)
    {
        // Order matters here: `family` gets its aliases first, because the lists and the MimeType
        // keys read further down are filed with its help.
        MimeGlobs mimeGlobs;
        for (const std::string& folder : mimeFolders) {
            sources.push_back(folder);
            for (const char* name : {"aliases", "subclasses", "globs2"})
                sources.push_back(path_join(folder, name));
            family.addAliases(read_regular_file(path_join(folder, "aliases"), kMostRead));
            family.addSubclasses(read_regular_file(path_join(folder, "subclasses"), kMostRead));
            const Result<bool> read = mimeGlobs.addFile(path_join(folder, "globs2"));
            if (!read)
                note(read.reason());
        }
        for (const std::string& path : configFolders) {
            sources.push_back(path);
            // A folder's place in `associations.folders` is its number throughout the model: the
            // configuration folders first, then the applications folders, in the order setUp()
            // listed them.
            associations.folders.push_back({path, {}});
            for (const std::string& name : listNames())
                readList(path_join(path, name), associations.folders.back(), false, sources);
        }
        // Each applications folder: its desktop files (the first folder
        // holding an ID wins), its lists, its mimeinfo.cache.
        std::vector<std::pair<std::string, std::string>> toRead;  // ID, file
        std::vector<std::size_t> uncached;
        std::vector<std::vector<std::pair<std::string, std::string>>> filesOf;
        for (const std::string& path : appFolders) {
            const std::size_t index = associations.folders.size();
            sources.push_back(path);
            std::vector<std::pair<std::string, std::string>> files;
            std::vector<std::string> subfolders;
            find_desktop_files(path, "", files, subfolders, 0);
            sources.insert(sources.end(), subfolders.begin(), subfolders.end());
            // emplace leaves an ID that is already there alone, which is what makes the earlier
            // folder win.
            for (const auto& [id, file] : files)
                associations.idFolder.emplace(id, index);
            associations.folders.push_back({path, {}});
            for (const std::string& name : listNames())
                readList(path_join(path, name), associations.folders.back(), false, sources);
            const std::string cache = path_join(path, "mimeinfo.cache");
            struct stat st;
            if (::stat(cache.c_str(), &st) == 0)
                readList(cache, associations.folders.back(), true, sources);
            else
                uncached.push_back(index);
            // Named even when it is absent. When it was read, readList() has named it already;
            // make() drops the duplicate.
            sources.push_back(cache);
            filesOf.push_back(std::move(files));
        }
        // The desktop files that count: those the lists name, and in a
        // folder without mimeinfo.cache every one (its MimeType is read).
        const std::size_t firstApps = configFolders.size();
        // Defaults and added associations can lead to an application, so their IDs count. An ID
        // that is merely removed somewhere needs no desktop file read.
        std::unordered_map<std::string, bool> named;
        for (const AssociationFolder& folder : associations.folders) {
            for (const auto& [type, tweaks] : folder.tweaks) {
                for (const auto* list : {&tweaks.defaults, &tweaks.added})
                    for (const std::string& id : *list)
                        named[id] = true;
            }
        }
        for (std::size_t k = 0; k < filesOf.size(); ++k) {
            // filesOf has one element for each applications folder, and those are numbered after
            // the configuration folders: with two of the latter, k = 1 is folder 3.
            const std::size_t index = firstApps + k;
            const bool readAll = std::find(uncached.begin(), uncached.end(), index) != uncached.end();
            for (const auto& [id, file] : filesOf[k]) {
                // A file is read only from the folder that won its ID. If that file turns out
                // hidden or unusable, the same ID in a later folder does not step in for it.
                if (associations.idFolder[id] == index && (readAll || named.count(id) != 0))
                    readEntry(id, file, index, readAll, sources);
            }
        }
        // Only the IDs the lists name need their folder kept.
        for (auto it = associations.idFolder.begin(); it != associations.idFolder.end();) {
            bool listed = false;
            for (const AssociationFolder& folder : associations.folders) {
                for (const auto& [type, tweaks] : folder.tweaks)
                    listed = listed || std::find(tweaks.added.begin(), tweaks.added.end(), it->first) != tweaks.added.end();
            }
            it = listed ? std::next(it) : associations.idFolder.erase(it);
        }
        return mimeGlobs.compile();
    }

    // A desktop file in a folder with mimeinfo.cache changes with its
    // folder (a package's rename) or its cache: only the others' own
    // files are sources.
    void readEntry(const std::string& id, const std::string& file, std::size_t index, bool mimeTypes,
                   std::vector<std::string>& sources)
    {
        // Named before parsing, so a file that is skipped as faulty is a source too.
        if (mimeTypes)
            sources.push_back(file);
        const std::string text = read_regular_file(file, kMostRead);
        Result<DesktopEntry> read = parse_desktop_entry(text, id, file, context);
        if (!read) {
            note(file + ": skipped: " + read.reason());
            return;
        }
        DesktopEntry& entry = read.value();
        if (!entry.application || entry.hidden)
            return;
        // TryExec's program is a source (it says when the entry counts), and
        // PATH's folders where a program is not found. Exec's program found
        // is not: it goes with its package, which takes its desktop file.
        if (!entry.tryExecFile.empty())
            sources.push_back(entry.tryExecFile);
        // Comes before the checks that leave the entry out, so that an application skipped for
        // want of its program still has PATH's folders among the sources.
        if ((!entry.tryExec.empty() && entry.tryExecFile.empty()) || entry.execFile.empty())
            sources.insert(sources.end(), context.path.begin(), context.path.end());
        if (!entry.tryExecFound) {
            note(file + ": skipped: TryExec " + entry.tryExec + " is not there");
            return;
        }
        if (entry.execFile.empty()) {
            note(file + ": skipped: its program " + entry.app.exec.front() + " is not there");
            return;
        }
        if (!entry.shown)
            return;
        if (mimeTypes) {
            AssociationFolder& folder = associations.folders[index];
            for (const std::string& type : entry.mimeTypes) {
                // The type is filed under its canonical name, as the lookups ask for it. The
                // folder's lists were read earlier and come first: an ID they remove is not added
                // back, and one they already added keeps its place.
                MimeTweaks& tweaks = folder.tweaks[family.canonical(type)];
                if (std::find(tweaks.removed.begin(), tweaks.removed.end(), id) == tweaks.removed.end() &&
                    std::find(tweaks.added.begin(), tweaks.added.end(), id) == tweaks.added.end())
                    tweaks.added.push_back(id);
            }
        }
        // The last step, because it moves `app` out of the entry. An application that gets here
        // can still be missing from every type's list.
        apps.emplace(id, std::move(entry.app));
    }

    // The model as the index keeps it: one sorted line a record, "KIND\tKEY\t..."
    // (L an alias, P a type's parents, T a folder's list of a type, I the
    // folder of a desktop ID, A an application), looked up in place.
    std::string model() const
    {
        std::vector<std::string> lines;
        for (const auto& [alias, type] : family.aliases)
            lines.push_back(record({"L", alias, type}));
        for (const auto& [type, parents] : family.parents) {
            std::vector<std::string> line = {"P", type};
            line.insert(line.end(), parents.begin(), parents.end());
            lines.push_back(record(line));
        }
        for (std::size_t index = 0; index < associations.folders.size(); ++index) {
            for (const auto& [type, tweaks] : associations.folders[index].tweaks) {
                for (auto [kind, list] : {std::make_pair("D", &tweaks.defaults), std::make_pair("A", &tweaks.added),
                                          std::make_pair("R", &tweaks.removed)}) {
                    // A list without IDs gets no line; associationsOf() finds it empty anyway.
                    if (list->empty())
                        continue;
                    char number[24];
                    // Padding makes the order of the text the order of the numbers: "0002" sorts
                    // before "0010", where "2" would come after "10". A line reads "T", type,
                    // "0002", "D", then the IDs, with tabs between.
                    std::snprintf(number, sizeof number, "%04zu", index);
                    std::vector<std::string> line = {"T", type, number, kind};
                    line.insert(line.end(), list->begin(), list->end());
                    lines.push_back(record(line));
                }
            }
        }
        for (const auto& [id, index] : associations.idFolder)
            lines.push_back(record({"I", id, std::to_string(index)}));
        for (const auto& [id, app] : apps) {
            // app() reads these fields by position: ID 1, name 2, icon 3, terminal 4, file 5, and
            // the command's words from 6 on. The two have to change together.
            std::vector<std::string> line = {"A", id, app.name, app.icon, app.terminal ? "1" : "0", app.file};
            line.insert(line.end(), app.exec.begin(), app.exec.end());
            lines.push_back(record(line));
        }
        // Bytewise order over all kinds together, the same order that records() compares in. Its
        // binary search finds nothing reliable without it.
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines)
            text += line;
        return text;
    }

    // The model's lines of `kind` and `key`, each split into its fields.
    std::vector<std::vector<std::string>> records(const char* kind, const std::string& key) const
    {
        // The key is escaped as record() escaped it, or a key with a backslash would not match.
        // The closing tab ends the key, so that "text/x" does not find "text/xml", and it assures
        // each line found at least three fields.
        std::string prefix = kind;
        prefix += '\t';
        prefix += field(key);
        prefix += '\t';
        // The first line not before `prefix`: `low` and `high` are line
        // starts, each step tests the line starting at or after the middle.
        std::size_t low = 0, high = modelText.size();
        // Example: lines start at 0, 10 and 20 of 30 bytes, and the third is sought. The middle is
        // 15, the next line start 20, and that line is not before `prefix`: high = 20. Now the
        // middle is 10, itself a line start, and its line is before `prefix`: low = 20, and the
        // search ends there.
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            std::size_t start = mid == low ? low : modelText.find('\n', mid - 1) + 1;
            // The search for a newline gives npos when there is none, and npos + 1 is 0. Falling
            // back to the first line of the range still makes progress: either `low` passes that
            // line or `high` comes down to it.
            if (start == 0 || start >= high)
                start = low;  // no line starts in [mid, high)
            std::size_t end = modelText.find('\n', start);
            if (end == std::string_view::npos)
                end = modelText.size();
            if (modelText.compare(start, end - start, prefix) < 0)
                low = end + 1;
            else
                high = start;
        }
        std::vector<std::vector<std::string>> found;
        // Lines that share a prefix lie together after sorting, so the walk stops at the first
        // that differs. It counts on the newline that viewBody() checked at the model's end.
        for (std::size_t at = low; at < modelText.size() && modelText.compare(at, prefix.size(), prefix) == 0;) {
            const std::size_t end = modelText.find('\n', at);
            found.push_back(fields_of(modelText.substr(at, end - at)));
            at = end + 1;
        }
        return found;
    }

    // Splits the index's body into the model and the globs.
    bool viewBody()
    {
        const std::string_view body = index.body();
        const std::size_t newline = body.find('\n');
        if (newline == std::string_view::npos)
            return false;
        // strtoull needs a terminated string, which a view is not; hence the copy.
        const std::size_t size = std::strtoull(std::string(body.substr(0, newline)).c_str(), nullptr, 10);
        // Refuses a size that reaches past the body, and a model that does not end in a newline.
        // For "4\nL\ta\n" the first newline is at 1 and the size 4, so the model's last byte is at
        // 1 + 4 = 5. An empty model is accepted.
        if (size > body.size() - newline - 1 || (size > 0 && body[newline + size] != '\n'))
            return false;
        modelText = body.substr(newline + 1, size);
        globsText = body.substr(newline + 1 + size);
        return true;
    }

    // What the lookups of one type need from the model, as Associations
    // (with where the added IDs' files are), read from the model once.
    const Associations& associationsOf(const std::string& type)
    {
        auto known = typeAssociations.find(type);
        if (known != typeAssociations.end())
            return known->second;
        // The element is made before the records are read, so a type without any is remembered as
        // well. The reference stays good while other types are added to the map.
        Associations& found = typeAssociations[type];
        // One place for each folder, with or without lists, keeps the numbers those of the build.
        // Lines with a number beyond that are skipped below.
        found.folders.resize(folderCount);
        for (const auto& f : records("T", type)) {
            const std::size_t folder = std::strtoul(f[2].c_str(), nullptr, 10);
            if (f.size() < 4 || folder >= folderCount)
                continue;
            MimeTweaks& tweaks = found.folders[folder].tweaks[type];
            auto& list = f[3] == "D" ? tweaks.defaults : f[3] == "A" ? tweaks.added : tweaks.removed;
            list.assign(f.begin() + 4, f.end());
            if (f[3] != "A")
                continue;
            // Each added ID's folder is looked up too, as `associated` works on an Associations of
            // the same form as at build time. IDs without a record are left out.
            for (auto id = f.begin() + 4; id != f.end(); ++id) {
                const auto where = records("I", *id);
                if (!where.empty() && where.front().size() == 3)
                    found.idFolder[*id] = std::strtoul(where.front()[2].c_str(), nullptr, 10);
            }
        }
        return found;
    }

    // A type without an alias record is its own canonical name. One step is taken: the result is
    // not looked up as an alias again.
    std::string canonical(const std::string& type) const
    {
        const auto alias = records("L", type);
        return !alias.empty() && alias.front().size() == 3 ? alias.front()[2] : type;
    }

    // The type, then its parents and theirs, each once.
    std::vector<std::string> lookupOrder(const std::string& type) const
    {
        // Breadth first: the list is its own queue, so direct parents come before grandparents. It
        // is walked by number because push_back may move its elements. Types already listed are
        // skipped, which also ends a circle of parents. The bound of 64 is tested between types,
        // so the parents of the last one may take the list somewhat past it.
        std::vector<std::string> order = {canonical(type)};
        for (std::size_t next = 0; next < order.size() && order.size() < 64; ++next) {
            for (const auto& f : records("P", order[next])) {
                for (auto parent = f.begin() + 2; parent != f.end(); ++parent) {
                    const std::string own = canonical(*parent);
                    if (std::find(order.begin(), order.end(), own) == order.end())
                        order.push_back(own);
                }
            }
        }
        return order;
    }

    void setUp(const RunContext& run)
    {
        context = EntryContext::from_environment();
        std::string configHome, dataHome;
        if (run.home) {
            home = run.home.value();
            configHome = xdg_config_home(home);
            dataHome = xdg_data_home(home);
        } else {
            // Without a home folder there is no default place, so these two count only when set to
            // a path from the root; "" leaves them out.
            configHome = xdg_dir("XDG_CONFIG_HOME", "");
            dataHome = xdg_dir("XDG_DATA_HOME", "");
        }
        if (!configHome.empty())
            configFolders.push_back(configHome);
        for (const std::string& dir : xdg_config_dirs())
            configFolders.push_back(dir);
        std::vector<std::string> data = xdg_data_dirs();
        // The user's own folder goes first, since build() lets the first folder holding an ID win.
        if (!dataHome.empty())
            data.insert(data.begin(), dataHome);
        for (const std::string& dir : data) {
            appFolders.push_back(path_join(dir, "applications"));
            mimeFolders.push_back(path_join(dir, "mime"));
        }
        // Has to equal the number of folders build() appends, as associationsOf() checks the
        // stored numbers against it. It is computed here because a loaded index never runs
        // build().
        folderCount = configFolders.size() + appFolders.size();
        // Holds the settings the result depends on, so that an index made under another PATH,
        // desktop or locale is not taken for this one. A new setting that changes what build()
        // finds belongs in here.
        key = "apps 2\t" + home + "\t" + configHome + "\t" + env_value("XDG_CONFIG_DIRS") + "\t" + dataHome + "\t" +
              env_value("XDG_DATA_DIRS") + "\t" + env_value("XDG_CURRENT_DESKTOP") + "\t" + context.locale + "\t" +
              env_value("PATH");
        // Without a home there is no cache folder; the model is made in memory for this run.
        if (home.empty()) {
            make();
            return;
        }
        const Result<std::string> trusted = trusted_cache_folder(home, true);
        cacheTrusted = trusted.ok();
        if (!cacheTrusted) {
            note("the cache is not used: " + trusted.reason());
            make();
            return;
        }
        key += "\t" + trusted.value();
        indexPath = path_join(trusted.value(), "apps-" + cache_name(key) + ".index");
        if (index.load(indexPath, key)) {
            // Loading checks the index as a whole, viewBody() its inner division. When either
            // fails, the model is made again below.
            if (viewBody()) {
                note("index read from " + indexPath);
                return;
            }
            note("the index's model is not whole: made again");
        }
        make();
    }

    // Builds the model from the files and puts it into `index` in memory; writing it to disk is
    // left to finish().
    void make()
    {
        std::vector<std::string> sources;
        const std::string compiled = build(sources);
        // Several steps name the same source, PATH's folders above all. unique drops only
        // neighbours that are equal, hence the sort before it.
        std::sort(sources.begin(), sources.end());
        sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
        const std::string text = model();
        // The body is the model's size in digits, a newline, the model, then the globs right after
        // it: a model of 120 bytes gives "120\n", 120 bytes, globs.
        index.make(key, sources, std::to_string(text.size()) + "\n" + text + compiled);
        // What was built is in the text now. `apps` has to be emptied, since app() takes whatever
        // it finds there as an answer already looked up.
        family = {};
        associations = {};
        apps.clear();
        viewBody();
        note("index made from " + std::to_string(sources.size()) + " files and folders");
    }

    // The application of a desktop ID, read from the model once.
    const DesktopApp* app(const std::string& id)
    {
        auto known = apps.find(id);
        // An empty ID marks one that was looked up before without finding an application.
        if (known != apps.end())
            return known->second.id.empty() ? nullptr : &known->second;
        // Made before the lookup, so a miss leaves the empty element behind and is not searched
        // for again.
        DesktopApp& made = apps[id];
        const auto f = records("A", id);
        // Six fields reach as far as the desktop file; the command's words after them may be none.
        if (f.empty() || f.front().size() < 6)
            return nullptr;
        const std::vector<std::string>& a = f.front();
        made = DesktopApp{a[1], a[2], a[3], {a.begin() + 6, a.end()}, a[4] == "1", a[5]};
        return &made;
    }
};

AppLookup::AppLookup(const RunContext& run, bool debug) : mState(std::make_unique<State>())
{
    // Set before setUp(), because note() drops its lines while `debug` is false.
    mState->debug = debug;
    mState->setUp(run);
}

// Defined here, where State is complete: unique_ptr needs the whole type to delete it.
AppLookup::~AppLookup() = default;

std::string AppLookup::typeOf(std::string_view name)
{
    State& s = *mState;
    // The globs are set up at the first name asked for, so a run that asks for none does not pay
    // for them.
    if (!s.globs)
        s.globs.emplace(s.globsText);
    return std::string(s.globs->typeOf(name));
}

const DesktopApp* AppLookup::defaultFor(const std::string& type)
{
    State& s = *mState;
    // Looks at the iterator rather than the pointer, so a type known to have no default is not
    // worked out again.
    auto known = s.defaults.find(type);
    if (known != s.defaults.end())
        return known->second;
    const std::vector<std::string> order = s.lookupOrder(type);
    // A default counts where it is associated with the type or a parent.
    std::vector<std::string> associated, removed;
    for (const std::string& each : order)
        s.associationsOf(each).associated(each, associated, removed);
    // The association is tested first, so an application's record is read only for IDs that pass.
    // Null covers both an ID that is not associated and one without a usable application.
    auto usable = [&](const std::string& id) {
        return std::find(associated.begin(), associated.end(), id) != associated.end() ? s.app(id) : nullptr;
    };
    const DesktopApp* found = nullptr;
    const std::vector<std::string> none;
    // The removals gathered above belong to the associations of the whole order; the candidates
    // below start again with none and gather their own from type to type.
    removed.clear();
    // The type is finished with before its parents are tried: a parent's default is reached only
    // when neither the explicit defaults nor the associated candidates of the type itself are
    // usable.
    for (const std::string& each : order) {
        // Every folder's defaults first; the associated ones only when
        // none of those is installed.
        for (const AssociationFolder& folder : s.associationsOf(each).folders) {
            // find leaves the map as it is; most folders have nothing for the type and give the
            // empty list.
            auto tweaks = folder.tweaks.find(each);
            for (const std::string& id : tweaks != folder.tweaks.end() ? tweaks->second.defaults : none) {
                if ((found = usable(id)) != nullptr)
                    break;
            }
            if (found != nullptr)
                break;
        }
        for (const std::string& id : found != nullptr ? none : s.associationsOf(each).defaultCandidates(each, removed)) {
            if ((found = usable(id)) != nullptr)
                break;
        }
        if (found != nullptr)
            break;
    }
    s.defaults.emplace(type, found);
    return found;
}

// The default leads, then the associated applications of the type and its parents in the order
// they were gathered. The default turns up among those again and is dropped by its pointer, as are
// IDs without a usable application.
std::vector<const DesktopApp*> AppLookup::allFor(const std::string& type)
{
    State& s = *mState;
    std::vector<const DesktopApp*> all;
    if (const DesktopApp* first = defaultFor(type))
        all.push_back(first);
    std::vector<std::string> found, removed;
    for (const std::string& each : s.lookupOrder(type))
        s.associationsOf(each).associated(each, found, removed);
    for (const std::string& id : found) {
        const DesktopApp* app = s.app(id);
        if (app != nullptr && std::find(all.begin(), all.end(), app) == all.end())
            all.push_back(app);
    }
    return all;
}

// A copy, so later notes do not show in it. finish() can add one, which a caller sees only by
// asking after it.
std::vector<std::string> AppLookup::notes() const
{
    return mState->notes;
}

// Writes the index when it changed and its folder is trusted. A failed write costs only the next
// run's time, so it ends in a note and not in an error.
void AppLookup::finish()
{
    State& s = *mState;
    if (!s.cacheTrusted || !s.index.changed())
        return;
    const Result<void> saved = s.index.save(s.indexPath);
    if (!saved)
        s.note("the index is not kept: " + saved.reason());
}
