// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "cache_file.hpp"
#include "icon_raster.hpp"
#include "mime_globs.hpp"
#include "process.hpp"
#include "tempdir.hpp"
#include "type_icons.hpp"

namespace {

// Checks which files and folders the index cache will accept, and that what it saves comes back
// unchanged. Most index tests build a Kept, whose constructor saves an index in a temporary
// folder; they then alter the index or one of its sources and load it with a new CacheFile. The
// folder tests point XDG_CACHE_HOME below a temporary folder and ask for the cache folder there,
// once from twelve threads together. The rest try icon paths and PNG files made for the purpose.
// Nearly all of them work on real modes, owners and links, so a change must be made on disk before
// the call that is to notice it.
std::string compiled(const std::string& globs2)
{
    MimeGlobs globs;
    globs.addText(globs2);
    return globs.compile();
}

// A file that can't be opened gives "", which the PNG test below takes as "not installed".
std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Rewrites the file in place, so its mode bits stay as they were. The stream is a temporary: it is
// flushed and closed at the end of the statement, before the caller reads the file again.
void write_whole(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// An index kept for "key", made from two files and a folder that is not
// there yet, holding values with tabs, newlines and "%" in them.
struct Kept {
    // tmp must stay the first member: path is built from it, and members are initialised in the
    // order they are declared.
    TempDir tmp;
    std::string path = tmp / "icons.index";
    std::string globs = compiled("50:application/gzip:*.gz\n");

    // Failures are only expected here, not asserted, because a fatal gtest assertion can't be used
    // in a constructor.
    Kept()
    {
        tmp.write("globs2", "50:application/gzip:*.gz\n");
        tmp.mkdir("theme");
        CacheFile index;
        // The three sources are a file, a folder and a name with nothing behind it. The absence of
        // "later" is recorded too: making that file afterwards outdates the index.
        index.make("key\twith a tab", {tmp / "globs2", tmp / "theme", tmp / "later"}, globs);
        index.setValue("type:application/gzip", tmp / "theme/a b\"#\\%.png");
        // An empty value must stay different from no value at all: KeptAndReadBack expects a
        // pointer to "" for this name and nullptr for one never set.
        index.setValue("odd\nname", "");
        const Result<void> saved = index.save(path);
        EXPECT_TRUE(saved) << saved.reason();
    }
};

} // namespace

TEST(CacheFile, KeptAndReadBack)
{
    Kept kept;
    CacheFile index;
    ASSERT_TRUE(index.load(kept.path, "key\twith a tab"));
    EXPECT_FALSE(index.changed());
    ASSERT_NE(index.value("type:application/gzip"), nullptr);
    EXPECT_EQ(*index.value("type:application/gzip"), kept.tmp / "theme/a b\"#\\%.png");
    ASSERT_NE(index.value("odd\nname"), nullptr);
    EXPECT_EQ(*index.value("odd\nname"), "");
    EXPECT_EQ(index.value("type:text/plain"), nullptr);
    // The body is the compiled globs handed to make(), and it must work straight from the loaded
    // index, with no new compile.
    EXPECT_EQ(CompiledGlobs(index.body()).typeOf("x.tar.gz"), "application/gzip");
    // Nothing but the temporary file's rename is left beside it.
    EXPECT_EQ(listing_order(kept.tmp.path()).size(), 3u);
}

// Whatever it was made from changes, or it is not whole: it is not used.
TEST(CacheFile, RefusedWhenOutdatedOrDamaged)
{
    // Each row breaks one thing in an index that would otherwise load. The rewritten globs2 also
    // differs in length, 21 bytes against 25, so the change shows even if both writes get the same
    // time. The pipe has no writer, so a plain blocking open for reading would hang the test
    // instead of failing it.
    const std::pair<const char*, void (*)(Kept&)> cases[] = {
        {"a source rewritten", [](Kept& k) { write_whole(k.tmp / "globs2", "60:text/x-other:*.gz\n"); }},
        {"a source removed", [](Kept& k) { ::unlink((k.tmp / "globs2").c_str()); }},
        {"a missing source made", [](Kept& k) { k.tmp.write("later"); }},
        {"a file added to a folder", [](Kept& k) { k.tmp.write("theme/new.png"); }},
        {"a byte changed", [](Kept& k) {
             std::string text = read_whole(k.path);
             // Flipping one bit keeps the length and always gives a different byte, so only a
             // check of the contents can notice it.
             text[text.size() - 10] ^= 0x20;
             write_whole(k.path, text);
         }},
        {"cut short", [](Kept& k) {
             std::string text = read_whole(k.path);
             write_whole(k.path, text.substr(0, text.size() - 5));
         }},
        {"empty", [](Kept& k) { write_whole(k.path, ""); }},
        {"a folder", [](Kept& k) {
             ::unlink(k.path.c_str());
             ::mkdir(k.path.c_str(), 0700);
         }},
        {"a pipe", [](Kept& k) {
             ::unlink(k.path.c_str());
             ::mkfifo(k.path.c_str(), 0600);
         }},
        {"a link to itself", [](Kept& k) {
             ::unlink(k.path.c_str());
             // Opening this path can't succeed, since following the link leads back to itself. The
             // old file is unlinked first because symlink() fails on a name that exists.
             EXPECT_EQ(::symlink(k.path.c_str(), k.path.c_str()), 0);
         }},
    };
    for (const auto& [what, change] : cases) {
        // A new Kept for each row, so that no change carries over into the next.
        Kept kept;
        change(kept);
        CacheFile index;
        EXPECT_FALSE(index.load(kept.path, "key\twith a tab")) << what;
    }
    // Here the index and its sources are untouched; the key alone must be enough to refuse it.
    Kept kept;
    CacheFile index;
    EXPECT_FALSE(index.load(kept.path, "another key"));
}

// A folder the run added to is stamped again, so that the next run keeps
// the index.
TEST(CacheFile, RestampedFolderKeepsIt)
{
    Kept kept;
    CacheFile index;
    ASSERT_TRUE(index.load(kept.path, "key\twith a tab"));
    // The order matters: adding the file outdates the folder's recorded state, restamp() then
    // records the new one, and save() writes it out. Restamping before the write would leave the
    // old state in the index, and the last load would fail.
    kept.tmp.write("theme/made.png");
    index.restamp(kept.tmp / "theme");
    EXPECT_TRUE(index.changed());
    const Result<void> saved = index.save(kept.path);
    ASSERT_TRUE(saved) << saved.reason();
    CacheFile again;
    EXPECT_TRUE(again.load(kept.path, "key\twith a tab"));
}

TEST(CacheFile, SaveFailsWithoutHarm)
{
    TempDir tmp;
    CacheFile index;
    // No sources and an empty body, so the missing parent folder is the one reason for save() to
    // fail. The reason has to name the full path that couldn't be written.
    index.make("k", {}, "");
    const Result<void> saved = index.save(tmp / "missing/icons.index");
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.reason().find(tmp / "missing/icons.index"), std::string::npos) << saved.reason();
}

// PekWM expands "$" in an Icon value, again and again; the other hard
// characters reach it as they are.
TEST(TypeIcons, PathsPekwmLoadsAsTheyAre)
{
    // Refused are "$" anywhere, even before a slash, control characters such as newline and tab,
    // and whatever doesn't start at the root, the empty path included. Spaces, quotes, backslashes
    // and "#" pass.
    const std::pair<std::string, bool> cases[] = {
        {"/usr/share/icons/Adwaita/16x16/places/folder.png", true},
        {"/home/a b/\"q\"/back\\slash/#x/i.png", true},
        {"/home/x$_HOME/i.png", false},
        {"/home/$/i.png", false},
        {"/home/new\nline/i.png", false},
        {"/home/tab\t/i.png", false},
        {"relative/i.png", false},
        {"", false},
    };
    for (const auto& [path, ok] : cases)
        EXPECT_EQ(pekwm_icon_path_ok(path), ok) << path;
}

namespace {

// Given to chown() as both user and group. It is a plain number, so no such account has to exist;
// it only has to differ from the user running the tests.
constexpr uid_t kNobody = 65534;

// $XDG_CACHE_HOME set for the test's length.
struct CacheHomeSet {
    std::string saved;
    // Tells a variable that was unset from one set to "", so that the destructor can put back
    // either state.
    bool had = false;
    explicit CacheHomeSet(const std::string& value)
    {
        // The old value is copied before setenv(), which may invalidate the pointer that getenv()
        // returned.
        if (const char* old = std::getenv("XDG_CACHE_HOME"))
            saved = old, had = true;
        ::setenv("XDG_CACHE_HOME", value.c_str(), 1);
    }
    ~CacheHomeSet()
    {
        if (had)
            ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
};

// Resolves links as the tested function does, since the temporary folder may itself lie behind
// one. realpath() allocates the result when given nullptr, hence the free(), which accepts null
// when the path can't be resolved; the result is then "".
std::string real(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    const std::string out = resolved != nullptr ? resolved : "";
    std::free(resolved);
    return out;
}

} // namespace

// As OpenSSH takes ~/.ssh: the folder and $XDG_CACHE_HOME the user's alone,
// every folder above them the user's or root's and written by no one else
// unless sticky; links followed on the way to $XDG_CACHE_HOME only.
TEST(CacheFolder, TrustedOnlyWhenTheUsersAlone)
{
    struct Case {
        const char* what;
        const char* cacheHome;  // below the test's folder
        // Prepares the disk before XDG_CACHE_HOME is set and the folder asked for. An empty one,
        // as in the first row, leaves all the making to trusted_cache_folder().
        std::function<void(const TempDir&)> make;
        bool trusted;
        bool root = false;  // needs another user
    };
    // Modes with write bits for others are set by chmod() after mkdir(), because the umask would
    // take such bits out of mkdir()'s mode. The sticky bit helps a folder above the cache home,
    // but not the cache home itself: compare the two rows with 01777.
    const Case cases[] = {
        {"made", "cache", [](const TempDir&) {}, true},
        {"readable by all", "cache", [](const TempDir& t) { ::mkdir((t / "cache").c_str(), 0755); }, true},
        {"others may write it", "cache", [](const TempDir& t) { ::mkdir((t / "cache").c_str(), 0700), ::chmod((t / "cache").c_str(), 0707); }, false},
        {"its group may write it", "cache", [](const TempDir& t) { ::mkdir((t / "cache").c_str(), 0700), ::chmod((t / "cache").c_str(), 0770); }, false},
        {"sticky, but written by all", "cache", [](const TempDir& t) { ::mkdir((t / "cache").c_str(), 0700), ::chmod((t / "cache").c_str(), 01777); }, false},
        {"its folder written by others", "cache",
         [](const TempDir& t) {
             t.mkdir("cache"), t.mkdir("cache/quillfold");
             ::chmod((t / "cache/quillfold").c_str(), 0702);
         },
         false},
        {"its folder a link to one of the user's", "cache",
         [](const TempDir& t) {
             // The link leads to the user's own folder and is still refused, because it stands in
             // place of the last folder, "quillfold". The next row has a link at the cache home
             // itself, which is accepted.
             t.mkdir("cache"), t.mkdir("mine");
             t.symlink("cache/quillfold", t / "mine");
         },
         false},
        {"a link to a folder of the user's", "link",
         [](const TempDir& t) {
             t.mkdir("mine");
             t.symlink("link", t / "mine");
         },
         true},
        {"a link to a folder others may write", "link",
         [](const TempDir& t) {
             t.mkdir("open");
             ::chmod((t / "open").c_str(), 0777);
             t.symlink("link", t / "open");
         },
         false},
        {"in a folder others may write", "open/cache",
         [](const TempDir& t) {
             t.mkdir("open");
             ::chmod((t / "open").c_str(), 0777);
         },
         false},
        {"in a sticky folder all may write, as /tmp", "sticky/cache",
         [](const TempDir& t) {
             t.mkdir("sticky");
             ::chmod((t / "sticky").c_str(), 01777);
         },
         true},
        {"another user's", "cache",
         [](const TempDir& t) {
             t.mkdir("cache");
             EXPECT_EQ(::chown((t / "cache").c_str(), kNobody, kNobody), 0);
         },
         false, true},
        {"in another user's folder", "theirs/cache",
         [](const TempDir& t) {
             // The inner folder is made before the outer one is given away, so only the parent has
             // a foreign owner.
             t.mkdir("theirs"), t.mkdir("theirs/cache");
             EXPECT_EQ(::chown((t / "theirs").c_str(), kNobody, kNobody), 0);
         },
         false, true},
        {"a link to another user's folder", "link",
         [](const TempDir& t) {
             t.mkdir("theirs");
             EXPECT_EQ(::chown((t / "theirs").c_str(), kNobody, kNobody), 0);
             t.symlink("link", t / "theirs");
         },
         false, true},
    };
    for (const Case& c : cases) {
        if (c.root && !running_as_root())
            continue;  // only root can give a folder to another user
        TempDir tmp;
        c.make(tmp);
        // Lives for one pass of the loop; its destructor restores the variable before the next
        // row, on continue as well.
        const CacheHomeSet set(tmp / c.cacheHome);
        const Result<std::string> found = trusted_cache_folder(tmp / "home", true);
        const std::string& reason = found.reason();
        if (!c.trusted) {
            EXPECT_FALSE(found.ok()) << c.what;
            // A refusal has to name a path below the test's folder, so that the user can see which
            // folder is at fault.
            EXPECT_NE(reason.find(tmp.path()), std::string::npos) << c.what << ": " << reason;
            continue;
        }
        ASSERT_TRUE(found.ok()) << c.what << ": " << reason;
        const std::string& folder = found.value();
        EXPECT_EQ(folder, real(tmp / c.cacheHome) + "/quillfold") << c.what << ": " << reason;
        // lstat() rather than stat(), so that a link in place of the folder would be seen as the
        // link. The mode must be exactly 0700, even below a cache home that is 0755.
        struct stat st;
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << c.what;
        // With `make` false the folder just made must be found again under the same path.
        const Result<std::string> again = trusted_cache_folder(tmp / "home", false);
        EXPECT_TRUE(again.ok() && again.value() == folder) << c.what;
    }
    TempDir tmp;
    const CacheHomeSet set(tmp / "missing");
    EXPECT_FALSE(trusted_cache_folder(tmp / "home", false).ok());
    EXPECT_FALSE(::access((tmp / "missing").c_str(), F_OK) == 0) << "made without `make`";
}

// Runs started at once on a home with no cache folder yet each make it or
// find it made by another: every one of them uses it.
TEST(CacheFolder, RunsSideBySideAllTrustTheFolderOneOfThemMade)
{
    // One round may miss the moment when two threads make the folder together, so it is repeated,
    // each time in a new, empty temporary folder.
    for (int round = 0; round < 50; ++round) {
        TempDir tmp;
        // Set before the first thread starts and restored after the last is joined, because
        // changing the environment while other threads read it is a data race.
        const CacheHomeSet set(tmp / "cache");
        std::atomic<int> ready{0};
        // Sized before the threads start and never resized, so each thread writes its own element
        // without a lock.
        std::vector<std::string> folders(12);
        std::vector<std::thread> runs;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            // i is captured by value, since the loop goes on changing it while the thread runs.
            runs.emplace_back([&, i] {
                ++ready;
                // Spins until all twelve threads have counted themselves, so that their calls
                // start as close together as possible.
                while (ready < static_cast<int>(folders.size())) {
                }
                const Result<std::string> found = trusted_cache_folder(tmp / "home", true);
                folders[i] = found ? found.value() : "refused: " + found.reason();
            });
        }
        // All are joined before the first ASSERT, which may return early: destroying a thread that
        // is still joinable ends the program.
        for (std::thread& run : runs)
            run.join();
        for (const std::string& folder : folders)
            ASSERT_EQ(folder, real(tmp / "cache") + "/quillfold") << "round " << round;
    }
}

// An index that another user may have written, or a link to one, is not
// read, whatever it holds.
TEST(CacheFile, ReadOnlyWhenTheUsersAlone)
{
    const std::pair<const char*, std::function<void(Kept&)>> cases[] = {
        {"written by others", [](Kept& k) { ::chmod(k.path.c_str(), 0646); }},
        {"written by its group", [](Kept& k) { ::chmod(k.path.c_str(), 0660); }},
        {"a link to a whole one", [](Kept& k) {
             ::rename(k.path.c_str(), (k.tmp / "elsewhere").c_str());
             // The index is moved, not altered, so it is still whole behind the link; the link
             // alone is the reason to refuse it.
             EXPECT_EQ(::symlink((k.tmp / "elsewhere").c_str(), k.path.c_str()), 0);
         }},
        {"another user's", [](Kept& k) {
             if (running_as_root())
                 EXPECT_EQ(::chown(k.path.c_str(), kNobody, kNobody), 0);
             else
                 ::chmod(k.path.c_str(), 0666);  // as near as a user comes
         }},
    };
    for (const auto& [what, change] : cases) {
        Kept kept;
        change(kept);
        CacheFile index;
        EXPECT_FALSE(index.load(kept.path, "key\twith a tab")) << what;
    }
    // The counterpart to the rows above: read permission for everyone does not matter, only who
    // may write.
    Kept kept;
    ::chmod(kept.path.c_str(), 0644);
    CacheFile index;
    EXPECT_TRUE(index.load(kept.path, "key\twith a tab")) << "readable by all, written by the user alone";
}

// A PNG is whole with every chunk up to its IEND at the very end: one cut
// anywhere, or with bytes after it, is not.
TEST(IconRaster, WholeOnlyWithEveryChunk)
{
    const std::string icon = "/usr/share/icons/Adwaita/16x16/mimetypes/text-x-generic.png";
    const std::string bytes = read_whole(icon);
    if (bytes.empty())
        GTEST_SKIP() << "no " << icon;
    TempDir tmp;
    const std::string png = tmp / "made.png";
    write_whole(png, bytes);
    EXPECT_TRUE(IconRaster::whole(png));
    // Tries every shorter length from 0 up, the empty file included, so a cut exactly between two
    // chunks is covered too.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        write_whole(png, bytes.substr(0, cut));
        EXPECT_FALSE(IconRaster::whole(png)) << "cut to " << cut << " of " << bytes.size() << " bytes";
    }
    write_whole(png, bytes + "x");
    EXPECT_FALSE(IconRaster::whole(png)) << "a byte after its end";
    // The last 12 bytes are the whole IEND chunk: length, type and checksum of 4 bytes each, with
    // no data. The 40000 zero bytes before it form no valid chunks, so this file passes only if a
    // large one is judged by its two ends and not chunk by chunk.
    std::string large = bytes.substr(0, bytes.size() - 12) + std::string(40000, '\0') + bytes.substr(bytes.size() - 12);
    write_whole(png, large);
    EXPECT_TRUE(IconRaster::whole(png)) << "a large one: its signature and IEND last";
    write_whole(png, large.substr(0, large.size() - 1));
    EXPECT_FALSE(IconRaster::whole(png)) << "a large one cut";
    // The good bytes are put back first, and further down the mode too, so that each of the last
    // two refusals has a single cause: the write bits, then the link.
    write_whole(png, bytes);
    ::chmod(png.c_str(), 0666);
    EXPECT_FALSE(IconRaster::whole(png)) << "one others may write";
    ::chmod(png.c_str(), 0644);
    tmp.symlink("link.png", png);
    EXPECT_FALSE(IconRaster::whole(tmp / "link.png")) << "a link";
}
