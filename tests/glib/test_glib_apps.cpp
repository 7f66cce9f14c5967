// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The applications that open each MIME type, judged by GLib's
// g_app_info_get_default_for_type and g_app_info_get_all_for_type: a table
// of homes, each with desktop files and mimeapps.list files in every place
// that the lookup reads, under the same environment for both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sys/stat.h>

#include "app_lookup.hpp"
#include "glib_judge.hpp"
#include "process.hpp"
#include "run_context.hpp"
#include "tempdir.hpp"

namespace {

// The places of a home: "config" is XDG_CONFIG_HOME, "etc1:etc2"
// XDG_CONFIG_DIRS, "data" XDG_DATA_HOME, "sys1:sys2:mimedb" XDG_DATA_DIRS,
// mimedb holding the system's MIME database alone (for the parents).
const char* const kConfigDirs = "etc1:etc2";
const char* const kDataDirs = "sys1:sys2:mimedb";

// What quillfold answers where GLib answers otherwise (the case says why).
struct Known {
    std::string type;
    std::string preferred;          // quillfold's default; "" for none
    std::vector<std::string> all;   // quillfold's allFor
};

struct Case {
    std::string name;
    const char* desktop;  // XDG_CURRENT_DESKTOP; null: unset
    std::vector<std::pair<std::string, std::string>> files;  // path in the home, content
    std::vector<std::string> types;
    std::vector<Known> known;  // the differences, each with its reason where the case is
    bool cached = true;        // each applications folder gets the mimeinfo.cache of its desktop files
};

// A desktop file for `types` ("a;b;"), with `extra` lines.
std::string app(const std::string& name, const std::string& types, const std::string& extra = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true %f\nMimeType=" + types + "\n" + extra;
}

// A mimeapps.list with the groups given ("" leaves a group out).
std::string lists(const std::string& defaults, const std::string& added = "", const std::string& removed = "")
{
    std::string text;
    if (!defaults.empty())
        text += "[Default Applications]\n" + defaults;
    if (!added.empty())
        text += "[Added Associations]\n" + added;
    if (!removed.empty())
        text += "[Removed Associations]\n" + removed;
    return text;
}

// clang-format off
const std::vector<Case> kCases = {
    {"OneAppFromItsMimeType", nullptr,
     {{"sys1/applications/viewer.desktop", app("Viewer", "text/plain;image/png;")}},
     {"text/plain", "image/png", "image/jpeg"}, {}},

    // GLib reads the types of a folder from its mimeinfo.cache alone, and
    // finds none without one; the MimeType keys are what registers them,
    // the cache only saves reading every file.
    {"DesktopFilesWithoutACache", nullptr,
     {{"sys1/applications/viewer.desktop", app("Viewer", "text/plain;")},
      {"data/applications/editor.desktop", app("Editor", "text/plain;image/png;")}},
     {"text/plain", "image/png"},
     {{"text/plain", "editor.desktop", {"editor.desktop", "viewer.desktop"}},
      {"image/png", "editor.desktop", {"editor.desktop"}}},
     false},

    {"TheCacheBesideTheDesktopFiles", nullptr,
     {{"sys1/applications/viewer.desktop", app("Viewer", "text/plain;")},
      {"sys1/applications/editor.desktop", app("Editor", "text/plain;image/png;")},
      {"sys1/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=editor.desktop;viewer.desktop;\n"
                                           "image/png=editor.desktop;\n"}},
     {"text/plain", "image/png"}, {}},

    {"DefaultsInEveryPlaceTheFirstWins", nullptr,
     {{"sys2/applications/a.desktop", app("A", "text/plain;image/png;image/gif;image/jpeg;image/bmp;image/webp;")},
      {"sys2/applications/b.desktop", app("B", "text/plain;image/png;image/gif;image/jpeg;image/bmp;image/webp;")},
      {"sys2/applications/c.desktop", app("C", "text/plain;image/png;image/gif;image/jpeg;image/bmp;image/webp;")},
      {"sys2/applications/d.desktop", app("D", "text/plain;image/png;image/gif;image/jpeg;image/bmp;image/webp;")},
      {"sys2/applications/e.desktop", app("E", "text/plain;image/png;image/gif;image/jpeg;image/bmp;image/webp;")},
      {"sys2/applications/f.desktop", app("F", "text/plain;image/png;image/gif;image/jpeg;image/bmp;image/webp;")},
      {"sys2/applications/g.desktop", app("G", "text/plain;image/png;image/gif;image/jpeg;image/bmp;image/webp;")},
      {"config/mimeapps.list", lists("text/plain=a.desktop\n")},
      {"etc1/mimeapps.list", lists("text/plain=b.desktop\nimage/png=b.desktop\n")},
      {"etc2/mimeapps.list", lists("text/plain=c.desktop\nimage/png=c.desktop\nimage/gif=c.desktop\n")},
      {"data/applications/mimeapps.list",
       lists("text/plain=d.desktop\nimage/png=d.desktop\nimage/gif=d.desktop\nimage/jpeg=d.desktop\n")},
      {"sys1/applications/mimeapps.list",
       lists("text/plain=e.desktop\nimage/png=e.desktop\nimage/gif=e.desktop\nimage/jpeg=e.desktop\n"
             "image/bmp=e.desktop\n")},
      {"sys2/applications/mimeapps.list",
       lists("text/plain=f.desktop\nimage/png=f.desktop\nimage/gif=f.desktop\nimage/jpeg=f.desktop\n"
             "image/bmp=f.desktop\nimage/webp=f.desktop\n")}},
     {"text/plain", "image/png", "image/gif", "image/jpeg", "image/bmp", "image/webp"}, {}},

    {"ADefaultListTheFirstInstalledWins", nullptr,
     {{"sys1/applications/b.desktop", app("B", "text/plain;image/png;")},
      {"sys1/applications/c.desktop", app("C", "text/plain;image/png;")},
      {"config/mimeapps.list", lists("text/plain=missing.desktop;c.desktop;b.desktop;\n"
                                     "image/png=missing.desktop;\n")},
      {"etc1/mimeapps.list", lists("image/png=b.desktop\n")}},
     {"text/plain", "image/png"}, {}},

    // GLib opens a file with a default that is not associated with its
    // type; the default is used "if it's installed and associated with the
    // type", else the next, else the most preferred associated one.
    {"ADefaultThatIsNotAssociatedWithTheType", nullptr,
     {{"sys1/applications/b.desktop", app("B", "text/plain;")},
      {"sys1/applications/c.desktop", app("C", "image/png;image/bmp;")},
      {"config/mimeapps.list", lists("text/plain=c.desktop;\nimage/gif=c.desktop\nimage/png=c.desktop\n"
                                     "text/x-csrc=c.desktop;b.desktop\n", "", "image/png=c.desktop;\n")},
      {"etc1/mimeapps.list", lists("image/bmp=b.desktop;\n")}},
     {"text/plain", "image/gif", "image/png", "text/x-csrc", "image/bmp"},
     {{"text/plain", "b.desktop", {"b.desktop"}},
      {"image/gif", "", {}},
      {"image/png", "", {}},  // its association removed
      {"text/x-csrc", "b.desktop", {"b.desktop"}},  // b through the parent text/plain
      {"image/bmp", "c.desktop", {"c.desktop"}}}},

    {"OneDesktopsOwnListBeforeTheCommonOne", "KDE",
     {{"sys1/applications/a.desktop", app("A", "text/plain;image/png;image/gif;")},
      {"sys1/applications/b.desktop", app("B", "text/plain;image/png;image/gif;")},
      {"sys1/applications/c.desktop", app("C", "text/plain;image/png;image/gif;")},
      // Its additions and removals are not read: defaults alone.
      {"config/kde-mimeapps.list", lists("text/plain=a.desktop\n", "image/jpeg=c.desktop;\n", "image/png=c.desktop;\n")},
      {"config/mimeapps.list", lists("text/plain=b.desktop\nimage/png=b.desktop\n")},
      {"config/gnome-mimeapps.list", lists("image/gif=a.desktop\n")},
      {"etc1/kde-mimeapps.list", lists("image/png=c.desktop\nimage/gif=c.desktop\n")},
      {"sys1/applications/kde-mimeapps.list", lists("image/gif=b.desktop\n")}},
     {"text/plain", "image/png", "image/gif", "image/jpeg"}, {}},

    {"TwoDesktopsTheFirstNamedFirst", "GNOME:KDE",
     {{"sys1/applications/a.desktop", app("A", "text/plain;image/png;")},
      {"sys1/applications/b.desktop", app("B", "text/plain;image/png;")},
      {"sys1/applications/c.desktop", app("C", "text/plain;image/png;")},
      {"config/kde-mimeapps.list", lists("text/plain=a.desktop\nimage/png=a.desktop\n")},
      {"config/gnome-mimeapps.list", lists("text/plain=b.desktop\n")},
      {"config/mimeapps.list", lists("text/plain=c.desktop\nimage/png=c.desktop\n")}},
     {"text/plain", "image/png"}, {}},

    {"AddedAndRemovedAcrossPlaces", nullptr,
     {{"sys1/applications/a.desktop", app("A", "text/plain;")},
      {"sys1/applications/b.desktop", app("B", "image/gif;")},
      {"sys1/applications/c.desktop", app("C", "image/gif;")},
      {"sys1/applications/d.desktop", app("D", "image/gif;")},
      // A removal above hides an addition below; an addition above one
      // removed below keeps it; a removal of what the desktop file lists.
      {"config/mimeapps.list", lists("", "text/plain=c.desktop;\n", "image/png=b.desktop;\nimage/gif=d.desktop;\n")},
      {"etc1/mimeapps.list", lists("", "image/png=b.desktop;d.desktop;\n", "text/plain=c.desktop;a.desktop;\n")},
      {"sys1/applications/mimeapps.list", lists("", "image/gif=a.desktop;\n")},
      // Below the folder of c.desktop: no effect on it.
      {"sys2/applications/mimeapps.list", lists("", "", "image/gif=c.desktop;\n")}},
     {"text/plain", "image/png", "image/gif"}, {}},

    {"ListsOfLowerFoldersAndRemovalsOfAChildType", nullptr,
     {{"sys1/applications/a.desktop", app("A", "image/png;")},
      {"sys1/applications/plain.desktop", app("Plain", "text/plain;")},
      {"sys2/applications/b.desktop", app("B", "image/png;")},
      // Defaults may name a desktop file of any folder; additions reach
      // only those of their own folder and below.
      {"sys1/applications/mimeapps.list", lists("image/png=b.desktop\n")},
      {"sys2/applications/mimeapps.list", lists("", "text/plain=a.desktop;\nimage/gif=b.desktop;\n")},
      {"config/mimeapps.list", lists("", "", "text/x-csrc=plain.desktop;\n")}},
     {"image/png", "text/plain", "image/gif", "text/x-csrc", "text/x-chdr"}, {}},

    {"ListsThatCannotBeRead", nullptr,
     {{"sys1/applications/a.desktop", app("A", "text/plain;image/png;image/gif;")},
      {"sys1/applications/b.desktop", app("B", "text/plain;image/png;image/gif;")},
      {"sys1/applications/c.desktop", app("C", "text/plain;image/png;image/gif;")},
      {"config/mimeapps.list", "[Default Applications]\ntext/plain=c.desktop\nno key here\n"},
      {"etc1/mimeapps.list", lists("text/plain=b.desktop\nimage/png = c.desktop ; \nIMAGE/GIF=c.desktop\n")},
      {"etc2/mimeapps.list", "image/png=b.desktop\n[Default Applications]\nimage/gif=b.desktop\n"}},
     {"text/plain", "image/png", "image/gif"}, {}},

    {"AddedOrderBeforeTheDesktopFiles", nullptr,
     {{"sys1/applications/a.desktop", app("A", "text/plain;")},
      {"sys1/applications/b.desktop", app("B", "text/plain;")},
      {"sys1/applications/c.desktop", app("C", "")},
      {"data/applications/mimeapps.list", lists("", "text/plain=c.desktop;missing.desktop;b.desktop;\n")}},
     {"text/plain"}, {}},

    {"ParentsThroughSubclassesAndAliases", nullptr,
     {{"sys1/applications/plain.desktop", app("Plain", "text/plain;")},
      {"sys1/applications/csrc.desktop", app("Csrc", "text/x-csrc;")},
      {"sys1/applications/alias.desktop", app("Alias", "application/x-pdf;")},
      {"sys1/applications/pdf.desktop", app("Pdf", "application/pdf;")},
      {"config/mimeapps.list", lists("text/plain=plain.desktop\napplication/x-pdf=alias.desktop\n")}},
     {"text/plain", "text/x-csrc", "text/x-c++src", "text/x-c", "application/x-shellscript", "application/pdf",
      "application/x-pdf"}, {}},

    {"TheTypesOwnDefaultBeforeItsParents", nullptr,
     {{"sys1/applications/plain.desktop", app("Plain", "text/plain;")},
      {"sys1/applications/csrc.desktop", app("Csrc", "text/x-csrc;")},
      {"sys1/applications/cpp.desktop", app("Cpp", "text/x-c++src;")},
      {"config/mimeapps.list", lists("text/x-csrc=csrc.desktop\n")}},
     {"text/x-c++src", "text/x-csrc", "text/x-chdr", "text/plain"}, {}},

    // GLib takes a Hidden entry as a default (Hidden=true is "strictly
    // equivalent to the .desktop file not existing at all"), and lists the
    // entries not shown in this desktop; quillfold shows none of them. A
    // NoDisplay entry is for just this: opening files without a menu entry.
    {"HiddenNoDisplayTryExecAndShowIn", "XFCE",
     {{"sys1/applications/hidden.desktop", app("Hidden", "text/plain;", "Hidden=true\n")},
      {"sys1/applications/nodisplay.desktop", app("NoDisplay", "text/plain;", "NoDisplay=true\n")},
      {"sys1/applications/tryexec.desktop", app("TryExec", "text/plain;", "TryExec=/nonexistent/quillfold-absent\n")},
      {"sys1/applications/tryexecok.desktop", app("TryExecOk", "text/plain;", "TryExec=true\n")},
      {"sys1/applications/onlykde.desktop", app("OnlyKde", "text/plain;", "OnlyShowIn=KDE;\n")},
      {"sys1/applications/onlyxfce.desktop", app("OnlyXfce", "text/plain;", "OnlyShowIn=GNOME;XFCE;\n")},
      {"sys1/applications/notxfce.desktop", app("NotXfce", "text/plain;", "NotShowIn=XFCE;\n")},
      {"sys1/applications/notkde.desktop", app("NotKde", "text/plain;", "NotShowIn=KDE;\n")},
      {"sys1/applications/gone.desktop", app("Gone", "image/png;")},
      {"data/applications/gone.desktop", "[Desktop Entry]\nHidden=true\n"},
      {"config/mimeapps.list", lists("image/gif=hidden.desktop;nodisplay.desktop;\n"
                                     "image/png=gone.desktop;tryexec.desktop;onlykde.desktop;\n")},
      {"etc1/mimeapps.list", lists("image/png=notxfce.desktop\n", "image/gif=hidden.desktop;nodisplay.desktop;\n"
                                   "image/png=tryexec.desktop;onlykde.desktop;notxfce.desktop;\n")}},
     {"text/plain", "image/gif", "image/png"},
     {{"text/plain", "nodisplay.desktop",
       {"nodisplay.desktop", "notkde.desktop", "onlyxfce.desktop", "tryexecok.desktop"}},
      {"image/gif", "nodisplay.desktop", {"nodisplay.desktop"}},
      {"image/png", "", {}}}},

    {"DesktopIdsOfSubfoldersAndTheFirstFolderWins", nullptr,
     {{"sys1/applications/kde/foo.desktop", app("KdeFoo", "text/plain;")},
      {"sys1/applications/a/b/c.desktop", app("ABC", "text/plain;image/png;")},
      {"data/applications/same.desktop", app("SameData", "image/png;")},
      {"sys1/applications/same.desktop", app("SameSys1", "text/plain;image/png;")},
      {"sys2/applications/kde-foo.desktop", app("KdeFooSys2", "image/png;")},
      {"config/mimeapps.list", lists("text/plain=kde-foo.desktop\nimage/png=a-b-c.desktop\n")}},
     {"text/plain", "image/png"}, {}},

    // GLib takes an entry without Exec, that cannot open anything; both take
    // one without Name, which the rules require.
    {"BrokenDesktopFilesSkipped", nullptr,
     {{"sys1/applications/good.desktop", app("Good", "text/plain;")},
      {"sys1/applications/nogroup.desktop", "Type=Application\nName=NoGroup\nExec=true %f\nMimeType=text/plain;\n"},
      {"sys1/applications/noexec.desktop", "[Desktop Entry]\nType=Application\nName=NoExec\nMimeType=text/plain;\n"},
      {"sys1/applications/garbage.desktop", app("Garbage", "text/plain;", "this is no key\n")},
      {"sys1/applications/link.desktop",
       "[Desktop Entry]\nType=Link\nName=Link\nURL=file:///\nMimeType=text/plain;\n"},
      {"sys1/applications/notype.desktop", "[Desktop Entry]\nName=NoType\nExec=true %f\nMimeType=text/plain;\n"},
      {"sys1/applications/noname.desktop", "[Desktop Entry]\nType=Application\nExec=true %f\nMimeType=text/plain;\n"},
      {"config/mimeapps.list", lists("text/plain=garbage.desktop;noexec.desktop;nogroup.desktop;notype.desktop;\n")}},
     {"text/plain"},
     {{"text/plain", "good.desktop", {"good.desktop", "noname.desktop"}}}},

    // An entry whose Exec program is not there is left out, as GLib does
    // (beyond TryExec): a pick of it would open nothing.
    {"AnExecProgramThatIsNotThere", nullptr,
     {{"sys1/applications/good.desktop", app("Good", "text/plain;")},
      {"sys1/applications/absent.desktop",
       "[Desktop Entry]\nType=Application\nName=Absent\nExec=/nonexistent/quillfold-absent %f\nMimeType=text/plain;\n"}},
     {"text/plain"}, {}},
};
// clang-format on

// The mimeinfo.cache of each applications folder of `files` that has none,
// as update-desktop-database makes it from the desktop files' MimeType.
std::map<std::string, std::string> made_caches(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::map<std::string, std::map<std::string, std::set<std::string>>> folders;
    for (const auto& [path, content] : files) {
        const std::size_t at = path.find("/applications/");
        if (at == std::string::npos || path.size() < 8 || path.compare(path.size() - 8, 8, ".desktop") != 0)
            continue;
        const std::string folder = path.substr(0, at + 14);
        std::string id = path.substr(at + 14);
        std::replace(id.begin(), id.end(), '/', '-');
        const std::size_t key = content.find("\nMimeType=");
        auto& types = folders[folder];
        if (key == std::string::npos)
            continue;
        const std::size_t start = key + 10, end = content.find('\n', start);
        const std::string value = content.substr(start, end - start);
        for (std::size_t from = 0, semi; from < value.size(); from = semi + 1) {
            semi = std::min(value.find(';', from), value.size());
            if (semi > from)
                types[value.substr(from, semi - from)].insert(id);
        }
    }
    std::map<std::string, std::string> caches;
    for (const auto& [folder, types] : folders) {
        std::string text = "[MIME Cache]\n";
        for (const auto& [type, ids] : types) {
            text += type + "=";
            for (const std::string& id : ids)
                text += id + ";";
            text += "\n";
        }
        caches[folder + "mimeinfo.cache"] = text;
    }
    return caches;
}

void make_parents(const std::string& root, const std::string& relative)
{
    for (std::size_t at = relative.find('/'); at != std::string::npos; at = relative.find('/', at + 1))
        ::mkdir((root + "/" + relative.substr(0, at)).c_str(), 0755);
}

// The environment of a home, for GLib's probe and for quillfold alike.
std::map<std::string, std::optional<std::string>> environment_of(const TempDir& home, const char* desktop)
{
    const auto joined = [&home](const std::string& folders) {
        std::string text;
        for (std::size_t at = 0, end; at <= folders.size(); at = end + 1) {
            end = std::min(folders.find(':', at), folders.size());
            text += (text.empty() ? "" : ":") + home / folders.substr(at, end - at);
        }
        return text;
    };
    std::map<std::string, std::optional<std::string>> env = {
        {"HOME", home / "home"},           {"XDG_CONFIG_HOME", home / "config"},
        {"XDG_CONFIG_DIRS", joined(kConfigDirs)}, {"XDG_DATA_HOME", home / "data"},
        {"XDG_DATA_DIRS", joined(kDataDirs)}, {"XDG_CACHE_HOME", home / "cache"},
        {"XDG_CURRENT_DESKTOP", std::nullopt}, {"GIO_USE_VFS", "local"},
        {"GIO_USE_VOLUME_MONITOR", "unix"}};
    if (desktop != nullptr)
        env["XDG_CURRENT_DESKTOP"] = std::string(desktop);
    return env;
}

// This process's environment set as `env` says, and put back after.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& env)
    {
        for (const auto& [name, value] : env) {
            const char* old = std::getenv(name.c_str());
            mSaved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : mSaved)
            set(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> mSaved;
};

std::string listed(const std::vector<std::string>& ids)
{
    std::string text = "[";
    for (const std::string& id : ids)
        text += (text.size() > 1 ? " " : "") + id;
    return text + "]";
}

// An answer as "default [all]".
std::string shown(const GlibApps& answer)
{
    return (answer.preferred.empty() ? "-" : answer.preferred) + " " + listed(answer.all);
}

// GLib's answer with its default moved first, as allFor gives it.
GlibApps default_first(GlibApps answer)
{
    if (answer.preferred.empty())
        return answer;
    answer.all.erase(std::remove(answer.all.begin(), answer.all.end(), answer.preferred), answer.all.end());
    answer.all.insert(answer.all.begin(), answer.preferred);
    return answer;
}

// quillfold's answers for `types`, as GLib's are given.
std::vector<GlibApps> quillfold_apps(const std::vector<std::string>& types, const RunContext& run)
{
    AppLookup lookup(run, false);
    std::vector<GlibApps> answers;
    for (const std::string& type : types) {
        GlibApps answer;
        const DesktopApp* preferred = lookup.defaultFor(type);
        answer.preferred = preferred != nullptr ? preferred->id : "";
        for (const DesktopApp* each : lookup.allFor(type))
            answer.all.push_back(each->id);
        answers.push_back(answer);
    }
    lookup.finish();
    return answers;
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class GlibAppLookup : public testing::TestWithParam<Case> {};

bool have_database()
{
    return !read_file("/usr/share/mime/mime.cache").empty();
}

} // namespace

// Each home as GLib reads it and as quillfold does, cold and then warm
// from quillfold's cache.
TEST_P(GlibAppLookup, DefaultAndAllAsGlibAnswers)
{
    if (!have_database())
        GTEST_SKIP() << "no shared MIME database here (shared-mime-info)";
    const Case& c = GetParam();
    TempDir home;
    for (const char* folder : {"home", "config", "etc1", "etc2", "data", "data/applications", "sys1",
                               "sys1/applications", "sys2", "sys2/applications", "mimedb", "cache"})
        home.mkdir(folder);
    home.symlink("mimedb/mime", "/usr/share/mime");
    std::map<std::string, std::string> files(c.files.begin(), c.files.end());
    if (c.cached)
        files.merge(made_caches(c.files));  // a case's own cache kept
    for (const auto& [path, content] : files) {
        make_parents(home.path(), path);
        home.write(path, content);
    }
    const auto env = environment_of(home, c.desktop);
    const std::vector<GlibApps> glib = glib_apps(c.types, env);
    ASSERT_EQ(glib.size(), c.types.size()) << "glib_probe did not answer";

    ScopedEnvironment scoped(env);
    RunContext run;
    run.home = home / "home";
    for (const char* pass : {"cold", "warm"}) {
        const std::vector<GlibApps> ours = quillfold_apps(c.types, run);
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            const std::string& type = c.types[i];
            GlibApps expected = default_first(glib[i]);
            for (const Known& known : c.known) {
                if (known.type == type)
                    expected = {known.preferred, known.all, {}};
            }
            EXPECT_EQ(shown(ours[i]), shown(expected))
                << pass << " " << type << " (GLib's recommended " << listed(glib[i].recommended) << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Homes, GlibAppLookup, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });
