// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --type-icons and its cache under attack: many runs at once, runs killed
// mid-write, a cache folder that cannot hold anything, a damaged index, and
// the changes that must remake the index. All with the real themes (Papirus:
// SVG only, Adwaita: PNG) and the real rsvg-convert.
#include <gtest/gtest.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <future>
#include <regex>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "quillfold_fixture.hpp"

namespace fs = std::filesystem;

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace {

// Serves as user and group number alike, for setpriv and for the chown calls.
constexpr int kNobody = 65534;
// Fixes XDG_DATA_DIRS for the runs, so that a tester's own session cannot bring in other themes or
// MIME data.
const char kDataDirs[] = "/usr/local/share:/usr/share";

// An unset and an empty PATH both get the fallback. The homes pass this value on to the program,
// and resolved() searches the same folders.
std::string system_path()
{
    const char* path = std::getenv("PATH");
    return path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
}

// An existing file is truncated and keeps its inode, which the tests that damage a file in place
// rely on. The mode is set afterwards, so neither the umask nor an older mode shows through. A
// failed ASSERT leaves only this function, and the caller goes on.
void make_file(const std::string& path, const std::string& content, mode_t mode = 0644)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closed before the check, because buffered bytes may fail to reach the disk only at this
    // point.
    out.close();
    ::chmod(path.c_str(), mode);
    ASSERT_TRUE(out) << "cannot write " << path;
}

// --- runs -------------------------------------------------------------

// A program by its name on PATH, found before a fork.
std::string resolved(const std::string& name)
{
    // A name with a slash is a path already and is not searched for, as execvp has it.
    if (name.find('/') != std::string::npos)
        return name;
    std::istringstream folders(system_path());
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string path = folder + "/" + name;
        // An empty PATH entry would mean the working directory and is passed over.
        if (!folder.empty() && ::access(path.c_str(), X_OK) == 0)
            return path;
    }
    // An unknown name comes back unchanged. The exec then fails in the child, and the run ends
    // with status 127.
    return name;
}

// What a child needs to exec, made before the fork: the test forks from
// many threads at once, and a forked child must not allocate.
struct Exec {
    std::string program;
    // These strings own the bytes that argv and envp point into, so an Exec is built in place and
    // must live until the fork has happened. A copy of one would still point into the strings of
    // the first.
    std::vector<std::string> argvText, envText;
    std::vector<char*> argv, envp;

    // args must hold at least the program's name. Only `program` gets the resolved path, while
    // argv[0] stays as the caller wrote it.
    Exec(const std::vector<std::string>& args, const RunOptions& options) : program(resolved(args[0])), argvText(args)
    {
        // A map, so that a variable set by the options replaces the inherited one and does not
        // stand beside it as a second entry.
        std::map<std::string, std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::size_t eq = entry.find('=');
            if (eq != std::string::npos)
                env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        // An option with a value sets the variable, one without removes it from the child, which
        // is how a test hides something in the tester's own environment.
        for (const auto& [name, value] : options.env) {
            if (value)
                env[name] = *value;
            else
                env.erase(name);
        }
        // All the strings are in place before the first pointer is taken below: a vector that
        // grows moves its strings, and pointers taken earlier would dangle.
        for (const auto& [name, value] : env)
            envText.push_back(name + "=" + value);
        for (std::string& arg : argvText)
            argv.push_back(arg.data());
        // execve finds the end of either list by its null pointer.
        argv.push_back(nullptr);
        for (std::string& entry : envText)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
};

// Forks `exec` in a process group of its own, output to the files named
// (/dev/null when empty).
pid_t start_in_group(const Exec& exec, const std::string& out = "", const std::string& err = "")
{
    // The child makes only plain system calls from here to execve. Another thread may have held
    // the allocator's lock at the moment of the fork, and nobody in the child would ever release
    // it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        const int n = ::open("/dev/null", O_RDWR);
        // Opened by the child before the program starts, thus still as the tester's user, even
        // where setpriv changes the user later. The program needs no right to write in the scratch
        // folder.
        const int o = out.empty() ? n : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = err.empty() ? n : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(n, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execve(exec.program.c_str(), exec.argv.data(), exec.envp.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    // Parent and child both set the group, as either may run first. Whichever is quicker, the
    // group exists when this returns, and a caller may signal -pid at once.
    return pid;
}

// The program under a watchdog: a run that hangs is killed, with its
// process group, and reported as status -1.
RunResult run_watched(const std::vector<std::string>& argv, const RunOptions& options, const std::string& scratch,
                      int seconds = 60)
{
    // Runs of several threads share one scratch folder, so each takes a number: the first writes
    // run-1.out and run-1.out.err. The counter is atomic because those threads get here together.
    static std::atomic<int> count{0};
    const std::string out = scratch + "/run-" + std::to_string(++count) + ".out";
    const std::string err = out + ".err";
    const Exec exec(argv, options);
    const pid_t pid = start_in_group(exec, out, err);
    RunResult result;
    int status = 0;
    // The steady clock, so that a change of the system's time neither shortens nor stretches the
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pid_t done = 0;
    // waitpid with WNOHANG gives 0 while the child runs, its pid once it has ended, and -1 on an
    // error. Only 0 keeps the loop going.
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == pid) {
        // A death by signal becomes 128 plus its number, as shells report it: SIGKILL, 9, gives
        // 137. No such value can be mistaken for the -1 of a run that hung.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        result.status = -1;
    }
    // What the run left in its group (a rasteriser that it gave up on) ends
    // with it; a subreaper reaps it.
    ::kill(-pid, SIGKILL);
    // Goes on until waitpid says that the group has no child of ours left. An interrupted call is
    // made again. Without the subreaper setting, orphans go elsewhere and the loop ends sooner.
    while (::waitpid(-pid, nullptr, 0) > 0 || errno == EINTR) {
    }
    // Read only now, after the group was killed, so that a late process does not add to the files
    // in between.
    result.out = read_file(out);
    result.err = read_file(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return result;
}

// A copy of the binary that the unprivileged user can run, shared by every
// home of a test so that menus name the same program.
const std::string& nobody_binary()
{
    // Declared before `copy`, whose initialiser writes into it. Statics end in reverse order, so
    // the folder is there for as long as the path is in use, which is until the tests end.
    static TempDir place;
    static const std::string copy = [] {
        const std::string path = place / "quillfold";
        fs::copy_file(quillfold_binary(), path, fs::copy_options::overwrite_existing);
        ::chmod(path.c_str(), 0755);
        return path;
    }();
    return copy;
}

// A home for one run or a few: its own TempDir, cache and settings.
struct Home {
    // The members are initialised in this order and build on each other: the folder first, then
    // the home in it, then the cache's place in the home.
    TempDir tmp;
    std::string home = tmp.mkdir("home");
    std::string cacheHome = home + "/.cache";  // as the program finds it
    // When false, XDG_CACHE_HOME is taken out of the environment and the program has to find
    // .cache through HOME. The tests that put the cache on a mount of its own set it, along with
    // cacheHome.
    bool explicitCache = false;
    // Asks argv() to start the program through setpriv. It has an effect only when the tests run
    // as root.
    bool nobody = false;
    // The PATH that the program sees. Putting a folder in front of it swaps the rasteriser.
    std::string path = system_path();
    // Empty as long as nothing is mounted. The damage tests also read it to learn whether their
    // mount worked.
    std::string mountPoint;

    Home() = default;
    // A second copy would unmount the same place again.
    Home(const Home&) = delete;
    // The body runs before the members are destroyed, so the mount is detached before TempDir
    // removes the tree around it. MNT_DETACH works even if something still has a file open there.
    ~Home()
    {
        if (!mountPoint.empty())
            ::umount2(mountPoint.c_str(), MNT_DETACH);
    }

    std::string cacheFolder() const { return cacheHome + "/quillfold"; }
    // The folders of made PNGs: png-16, or one of each index.
    std::vector<std::string> pngFolders() const
    {
        std::vector<std::string> out;
        std::error_code error;
        // With an error code, a cache folder that is missing, or is no folder at all, gives an
        // empty list where the other form would throw.
        for (const auto& item : fs::directory_iterator(cacheFolder(), error)) {
            if (item.is_directory() && item.path().filename().string().compare(0, 4, "png-") == 0)
                out.push_back(item.path().string());
        }
        return out;
    }

    // Takes whatever lies in those folders, temporary files included. has_temporary_png() depends
    // on that.
    std::vector<std::string> madePngs() const
    {
        std::vector<std::string> out;
        for (const std::string& folder : pngFolders()) {
            std::error_code error;
            for (const auto& item : fs::directory_iterator(folder, error))
                out.push_back(item.path().string());
        }
        return out;
    }

    RunOptions options() const
    {
        RunOptions options;
        options.env["HOME"] = home;
        // No value means "remove the variable", so a cache folder set in the tester's session
        // never reaches the program.
        options.env["XDG_CACHE_HOME"] = explicitCache ? std::optional<std::string>(cacheHome) : std::nullopt;
        options.env["XDG_CONFIG_HOME"] = std::nullopt;
        options.env["XDG_DATA_HOME"] = std::nullopt;
        options.env["XDG_DATA_DIRS"] = std::string(kDataDirs);
        options.env["PATH"] = path;
        return options;
    }

    std::vector<std::string> argv(const std::vector<std::string>& args) const
    {
        std::vector<std::string> argv;
        // Root passes over permission bits, so tests about read-only folders need another user. A
        // tester who is not root is already bound by them and runs the binary directly.
        if (nobody && running_as_root())
            argv = {"setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                    "--clear-groups", "--", nobody_binary()};
        else
            argv = {quillfold_binary()};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    // The output files go beside the home and not into it, so that making the home read-only does
    // not disturb them.
    RunResult run(const std::vector<std::string>& args, int seconds = 60) const
    {
        return run_watched(argv(args), options(), tmp.path(), seconds);
    }

    // Hands the home to the unprivileged user.
    void giveToNobody()
    {
        // Set before the check for root, so the home is marked even where nothing can be handed
        // over. The damage test then skips such cases itself.
        nobody = true;
        if (!running_as_root())
            return;
        // lchown changes a link and not what it points to. The walk covers only what is inside the
        // home, so the home itself follows below.
        for (const auto& item : fs::recursive_directory_iterator(home))
            if (::lchown(item.path().c_str(), kNobody, kNobody) != 0)
                ADD_FAILURE() << "cannot hand over " << item.path();
        if (::chown(home.c_str(), kNobody, kNobody) != 0)
            ADD_FAILURE() << "cannot hand over " << home;
    }

    // The cache files that are not an index or a PNG, as the program names
    // them: what a run left half done.
    std::vector<std::string> strays() const
    {
        // Matched against the path below the cache folder. "png-16/0123456789abcdef.png" is kept,
        // the same name with ".12.Ab3dEf" after it is a stray, and so is a list of recent files.
        static const std::regex kept(R"((icons-[0-9a-f]{16}\.index|png-(16|[0-9a-f]{16})(/[0-9a-f]{16}\.png)?))");
        std::vector<std::string> out;
        std::error_code error;
        // increment() reports a failed step through `error`, which ends the walk. A cache that was
        // never made has no strays.
        for (auto it = fs::recursive_directory_iterator(cacheFolder(), error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const std::string name = fs::relative(it->path(), cacheFolder()).string();
            if (!std::regex_match(name, kept))
                out.push_back(name);
        }
        return out;
    }

    std::vector<std::string> indexes() const
    {
        std::vector<std::string> out;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(cacheFolder(), error)) {
            const std::string name = item.path().filename().string();
            // The name must also end in ".index", so the temporary file of an index, which has
            // more after that ending, is not counted.
            if (name.compare(0, 6, "icons-") == 0 && name.size() > 6 && name.substr(name.size() - 6) == ".index")
                out.push_back(item.path().string());
        }
        return out;
    }

    // The menu with this home's cache folder written as "@CACHE@", so that
    // two homes' menus compare.
    std::string normal(const std::string& menu) const
    {
        std::string out = menu;
        const std::string from = cacheFolder() + "/";
        // The search goes on from the start of what was just put in. That text does not hold the
        // path again, so the loop moves forward and ends.
        for (std::size_t at = 0; (at = out.find(from, at)) != std::string::npos;)
            out.replace(at, from.size(), "@CACHE@/");
        // The folder of made PNGs may be named after the index's key.
        static const std::regex made(R"(@CACHE@/png-[0-9a-f]{16}/)");
        // Two homes may have different keys in this name, while "png-16" is too short for the
        // pattern and stays as it is.
        return std::regex_replace(out, made, "@CACHE@/png-KEY/");
    }
};

// --- menus ------------------------------------------------------------

// A folder with a file of each common type, an executable, folders, a FIFO
// and a broken link.
std::string make_listing(const TempDir& tmp, const std::string& name = "listing")
{
    // The labels in here are all different, which icon_of() needs, since it takes the first match.
    const std::string dir = tmp.mkdir(name);
    // README has no extension, and .qfx gets a type of its own only in the test that adds a glob
    // for it.
    for (const char* file : {"report.pdf", "photo.png", "notes.txt", "song.mp3", "backup.tar.gz", "page.html",
                             "sheet.ods", "film.mkv", "data.qfx", "README"})
        tmp.write(name + "/" + file, "x\n");
    make_file(dir + "/run.sh", "#!/bin/sh\n", 0755);
    tmp.mkdir(name + "/sub");
    tmp.mkdir(name + "/Music");
    // Nothing ever writes to the FIFO, so a program that opened it to look at its content would
    // hang and be caught by the watchdog.
    tmp.mkfifo(name + "/pipe");
    tmp.symlink(name + "/broken", "/nonexistent/target");
    return dir;
}

// A folder of many types that have only an SVG in Papirus.
std::string make_many_types(const TempDir& tmp)
{
    // 36 files that differ only in their extension, so that one menu asks for many separate
    // pictures to be made.
    const std::string dir = tmp.mkdir("many");
    for (const char* ext : {"pdf", "png", "txt", "mp3", "tar.gz", "html", "odt", "ods", "odp", "doc", "xls", "ppt",
                            "jpg", "gif", "svg", "mp4", "mkv", "avi", "ogg", "flac", "wav", "zip", "7z", "iso",
                            "deb", "rpm", "py", "c", "cpp", "java", "js", "css", "json", "xml", "sh", "rb"})
        tmp.write(std::string("many/f.") + ext, "x\n");
    return dir;
}

struct Item {
    std::string label;  // "[name]" for a submenu
    std::string icon;   // the Icon value, "" when none
};

// A node comes before its children, so the items are in the order of the menu's text and two menus
// can be compared index by index.
void collect(const std::vector<PekNode>& nodes, std::vector<Item>& out)
{
    for (const PekNode& node : nodes) {
        if (node.key == "Entry" || node.key == "Submenu") {
            // A missing Icon and an empty one look the same to the tests.
            const PekNode* icon = node.child("Icon");
            out.push_back({node.key == "Submenu" ? "[" + node.value + "]" : node.value, icon ? icon->value : ""});
        }
        collect(node.children, out);
    }
}

std::vector<Item> items(const std::string& menu)
{
    std::vector<Item> out;
    // Text that does not parse counts as a failure here and gives an empty list. A loop over that
    // list would otherwise pass without having checked anything.
    try {
        collect(parse_pekwm(menu), out);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "not a menu (" << error.what() << "):\n" << menu;
    }
    return out;
}

const std::regex& icon_options()
{
    // Each option goes together with the space before it, so the command left over has the same
    // spacing as one printed without these options.
    static const std::regex options(R"( --type-icons| --icon-theme=[^ ]+| --icon-size=[^ ]+)");
    return options;
}

// The menu with every Icon value blanked and the icon options taken out of
// its commands: what the same run prints without --type-icons.
std::string without_icons(const std::string& menu)
{
    // Relies on no Icon value holding a quotation mark. `Icon = "/a/b.png"` becomes `Icon = ""`,
    // which is what an entry without an icon has.
    static const std::regex icon(R"(Icon = "[^"]*")");
    return std::regex_replace(std::regex_replace(menu, icon, "Icon = \"\""), icon_options(), "");
}

// The CRC-32 of the PNG format, one bit at a time. 0u - (crc & 1u) is all ones when the low bit is
// set and zero otherwise, so the polynomial is mixed in without a branch.
std::uint32_t crc32(const unsigned char* data, std::size_t size)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first. The bytes are read as unsigned, since a char
// over 127 could otherwise spread its sign. The caller makes sure that four bytes are there.
std::uint32_t be32(const std::string& bytes, std::size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// "" when `path` is a whole PNG file (every chunk there with its CRC, IHDR
// first, IEND last) of `size` pixels square (0: any); else what is wrong.
std::string png_fault(const std::string& path, int size)
{
    // stat follows links, so a link to a whole PNG passes.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return "missing";
    if (!S_ISREG(st.st_mode))
        return "not a file";
    const std::string bytes = read_file(path);
    if (bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0)
        return "no PNG signature (" + std::to_string(bytes.size()) + " bytes)";
    // The first chunk starts right after the 8 bytes of the signature.
    std::size_t at = 8;
    bool first = true;
    // A chunk takes 12 bytes besides its data: 4 for the length, 4 for the type and 4 for the CRC.
    // Fewer left over means that the file ends without an IEND.
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = be32(bytes, at);
        // Checked before the data is touched, since a damaged length could point far past the end
        // of the file.
        if (at + 12 + length > bytes.size())
            return "a chunk cut short";
        const std::string type = bytes.substr(at + 4, 4);
        const auto* chunk = reinterpret_cast<const unsigned char*>(bytes.data() + at + 4);
        // The CRC covers the type and the data but not the length, hence length + 4 bytes from at
        // + 4.
        if (crc32(chunk, length + 4) != be32(bytes, at + 8 + length))
            return "bad CRC in " + type;
        if (first) {
            if (type != "IHDR" || length != 13)
                return "no IHDR first";
            // Width and height are the first two numbers of the data. For the first chunk, at 8,
            // they lie at 16 and 20, and its 13 bytes of data put the next chunk at 33.
            const std::uint32_t w = be32(bytes, at + 8), h = be32(bytes, at + 12);
            if (size != 0 && (w != std::uint32_t(size) || h != std::uint32_t(size)))
                return "IHDR " + std::to_string(w) + "x" + std::to_string(h);
            first = false;
        }
        at += 12 + length;
        // Only an IEND that is also the end of the file counts, so a file with something appended
        // is reported too.
        if (type == "IEND")
            return at == bytes.size() ? "" : "bytes after IEND";
    }
    return "no IEND";
}

// Every icon that the menu names is there and whole: made PNGs 16x16 in
// the cache, theme files as they are.
void expect_whole_icons(const Home& home, const std::string& menu, const std::string& what)
{
    for (const Item& item : items(menu)) {
        if (item.icon.empty())
            continue;
        // Told apart by the path alone. A picture that the program made must be 16 pixels square,
        // while a theme's own file may have any size.
        const bool made = item.icon.compare(0, home.cacheFolder().size(), home.cacheFolder()) == 0;
        // An icon with another ending, such as a theme's SVG, only has to be readable.
        const std::string png = item.icon.size() > 4 && item.icon.substr(item.icon.size() - 4) == ".png"
                                    ? png_fault(item.icon, made ? 16 : 0)
                                    : (::access(item.icon.c_str(), R_OK) == 0 ? "" : "missing");
        EXPECT_EQ(png, "") << what << ": icon of " << item.label << ": " << item.icon;
    }
}

// Keeps the first `size` bytes, and a shorter text stays whole.
std::string fixed_size(const std::string& text, std::size_t size)
{
    return text.substr(0, size);
}

// --- 1. many runs on a cold cache ----------------------------------------

TEST(IconCache, TwentyColdRunsAtOnceAgreeWithAWarmRun)
{
    Home home;
    const std::string listing = make_listing(home.tmp);
    const std::vector<std::string> args = {"--type-icons", "--icon-theme=Papirus", listing};

    // The launch policy forces a thread for each run; the default one could put them off and do
    // them one after the other. The threads use `args` and `home` by reference, so all have to be
    // collected before the test returns.
    std::vector<std::future<RunResult>> runs;
    for (int i = 0; i < 20; ++i)
        runs.push_back(std::async(std::launch::async, [&] { return home.run(args); }));
    std::vector<RunResult> cold;
    for (auto& run : runs)
        cold.push_back(run.get());

    // Run after the last cold run has ended, so that it finds a finished cache. Its menu is the
    // standard for the twenty others.
    const RunResult warm = home.run(args);
    ASSERT_EQ(warm.status, 0) << warm.err;
    // Equal menus alone would not be enough: all could lack the same icon.
    for (const Item& item : items(warm.out))
        EXPECT_NE(item.icon, "") << "no icon for " << item.label << " on a warm cache";
    expect_whole_icons(home, warm.out, "warm run");
    for (std::size_t i = 0; i < cold.size(); ++i) {
        EXPECT_EQ(cold[i].status, 0) << "cold run " << i << ": " << cold[i].err;
        // The output must match to the byte, so a run may not print a thinner menu because another
        // was still filling the cache.
        EXPECT_EQ(cold[i].out, warm.out) << "cold run " << i;
        expect_whole_icons(home, cold[i].out, "cold run " + std::to_string(i));
    }
    EXPECT_EQ(home.strays(), std::vector<std::string>{});
    // All the runs share one key and therefore one file name, and none may leave a second index
    // behind.
    EXPECT_EQ(home.indexes().size(), 1u);
}

// --- 2. runs killed mid-write ---------------------------------------------

// A stand-in rsvg-convert, first on PATH, that waits while `slow` exists
// before it hands over to the real one.
std::string make_slow_rasteriser(const Home& home, const std::string& slow, int seconds)
{
    // The marker file is looked at each time the script runs. A test can therefore end the waiting
    // by removing the file, without touching PATH. The script calls the real program by its full
    // path, as a search would find the script again, and exec keeps the process number.
    const std::string bin = home.tmp.mkdir("bin");
    make_file(bin + "/rsvg-convert",
              "#!/bin/sh\n"
              "[ -e '" + slow + "' ] && sleep " + std::to_string(seconds) + "\n"
              "exec /usr/bin/rsvg-convert \"$@\"\n",
              0755);
    return bin;
}

bool has_temporary_png(const Home& home)
{
    // A finished picture ends in ".png". One still in the making has more behind it, as in
    // 0123456789abcdef.png.123.Ab3dEf.
    for (const std::string& file : home.madePngs()) {
        if (fs::path(file).filename().string().find(".png.") != std::string::npos)
            return true;
    }
    return false;
}

// Waits for every process of the group `group` (made ours by the
// subreaper) to end, then kills what is left.
void reap_group(pid_t group, int seconds)
{
    // The caller must have made itself a subreaper. Otherwise the orphans of a killed run are not
    // its children, and this returns while they still work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (true) {
        const pid_t done = ::waitpid(-group, nullptr, WNOHANG);
        // ECHILD means that nobody in the group is left to wait for.
        if (done < 0 && errno == ECHILD)
            return;
        // Past the deadline the rest is killed and then waited for without a limit, which ends
        // soon after a SIGKILL.
        if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
            ::kill(-group, SIGKILL);
            while (::waitpid(-group, nullptr, 0) > 0) {
            }
            return;
        }
        // Sleeps only when nobody had ended. After a process was reaped, the next one is asked for
        // at once.
        if (done == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The ordinal of the first `syscall` of a run that touches a path with
// `mark` in it, from a traced run in a home of its own.
int ordinal_of(const std::string& syscall, const std::string& mark, const std::vector<std::string>& args,
               const std::string& path)
{
    // A home of its own starts with a cold cache, as the run to be killed does, and leaves the
    // other cache untouched. The number found is of use only while both runs make the same calls
    // in the same order.
    Home scout;
    scout.path = path;
    const std::string log = scout.tmp / "trace";
    // With -y strace prints the path behind each descriptor, so a write to the index can be told
    // by its name. Children are not followed, and their calls do not count.
    std::vector<std::string> argv = {"strace", "-o", log, "-qq", "-y", "-e", "trace=" + syscall};
    for (const std::string& arg : scout.argv(args))
        argv.push_back(arg);
    run(argv, scout.options());
    std::istringstream lines(read_file(log));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        // Lines about signals or the exit do not start with the call's name and must not be
        // counted.
        if (line.compare(0, syscall.size() + 1, syscall + "(") != 0)
            continue;
        ++count;
        if (line.find(mark) != std::string::npos)
            return count;
    }
    // Counting starts at 1, as strace's when= does, which leaves 0 free to mean that no such call
    // was seen.
    return 0;
}

// Tracing can be forbidden even where strace is installed, as in many containers, so it is tried
// on a harmless program.
bool strace_works()
{
    return run({"strace", "-o", "/dev/null", "-e", "trace=none", "/bin/true"}).status == 0;
}

enum class Kill {
    while_rasterising,    // the stand-in rasteriser sleeping
    after_ms,             // a moment after the start
    at_png_rename,        // strace: at the first PNG's rename
    at_index_write,       // strace: at the write of the new index
    at_index_rename,      // strace: at the index's rename
    not_at_all_slow,      // not killed: the deadline ends the slow rasteriser
};

struct KillCase {
    // Becomes part of the test's name, so letters and digits only.
    const char* name;
    Kill kill;
    // Read only for after_ms.
    int ms = 0;
};

// GoogleTest finds this by the type of its argument and shows the name in place of the raw bytes.
void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class IconCacheKill : public ::testing::TestWithParam<KillCase> {};

TEST_P(IconCacheKill, ANormalRunAfterwardsPrintsTheCleanMenu)
{
    const KillCase& c = GetParam();
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The listing lies outside both homes, so the paths in the two menus compared at the end are
    // the same.
    TempDir shared;
    const std::string listing = make_listing(shared);
    const std::vector<std::string> args = {"--type-icons", "--icon-theme=Papirus", listing};

    // The same PATH for every home: it is part of the index's key.
    Home spoiled;
    const std::string slow = shared / "slow";
    // Five seconds where the program must give up on the rasteriser by itself, two where the run
    // is killed and the leftovers are only waited for.
    const std::string bin = make_slow_rasteriser(spoiled, slow, c.kill == Kill::not_at_all_slow ? 5 : 2);
    spoiled.path = bin + ":" + system_path();

    if ((c.kill == Kill::at_png_rename || c.kill == Kill::at_index_write || c.kill == Kill::at_index_rename) &&
        !strace_works())
        GTEST_SKIP() << "strace cannot trace here";

    // Nothing is killed here. Icons may be missing from this first menu, but those that it names
    // must be whole.
    if (c.kill == Kill::not_at_all_slow) {
        make_file(slow, "");
        const RunResult slowRun = spoiled.run(args);
        EXPECT_EQ(slowRun.status, 0) << slowRun.err;
        expect_whole_icons(spoiled, slowRun.out, "the run with a slow rasteriser");
    } else {
        pid_t group = -1;
        if (c.kill == Kill::while_rasterising || c.kill == Kill::after_ms) {
            if (c.kill == Kill::while_rasterising)
                make_file(slow, "");
            // The group's number is also the process number of the run, or below of the strace
            // around it.
            group = start_in_group(Exec(spoiled.argv(args), spoiled.options()));
            if (c.kill == Kill::while_rasterising) {
                // Waits for a temporary picture to show up, so that the kill falls within the
                // making of one. The limit keeps a program that never gets there from hanging the
                // test.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!has_temporary_png(spoiled) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                EXPECT_TRUE(has_temporary_png(spoiled)) << "no PNG was being made";
            } else {
                // The marker file is not made for these cases, so the pictures are made at full
                // speed, and the moment of the kill is a matter of chance.
                std::this_thread::sleep_for(std::chrono::milliseconds(c.ms));
            }
            ::kill(group, SIGKILL);
        } else {
            const std::string syscall = c.kill == Kill::at_index_write ? "write" : "rename";
            // The first PNG's rename is taken as the first rename of the run. For the index, a
            // traced run tells how many calls come before it.
            int when = 1;
            if (c.kill != Kill::at_png_rename)
                when = ordinal_of(syscall, ".index", args, spoiled.path);
            ASSERT_GT(when, 0) << "no " << syscall << " of the index in a traced run";
            // An ordinal of 3 for write gives "inject=write:signal=KILL:when=3", so the program
            // dies at its third write and not at a moment set by a timer.
            std::vector<std::string> argv = {"strace", "-o", "/dev/null", "-qq", "-e", "trace=" + syscall,
                                             "-e", "inject=" + syscall + ":signal=KILL:when=" + std::to_string(when)};
            for (const std::string& arg : spoiled.argv(args))
                argv.push_back(arg);
            group = start_in_group(Exec(argv, spoiled.options()));
        }
        // The rasterisers it left run to their end.
        std::remove(slow.c_str());
        // The kill above hits only the run itself. Its rasterisers live on and may still write
        // into the cache, so they have to end before the next run is judged.
        reap_group(group, 20);
    }
    std::remove(slow.c_str());

    // Works on the cache that the killed run left, now with no delay in the rasteriser.
    const RunResult after = spoiled.run(args);
    Home clean;
    clean.path = spoiled.path;
    const RunResult reference = clean.run(args);
    ASSERT_EQ(reference.status, 0) << reference.err;
    EXPECT_EQ(after.status, 0) << after.err;
    // The two caches lie in different folders, so their paths are evened out before the
    // comparison.
    EXPECT_EQ(spoiled.normal(after.out), clean.normal(reference.out));
    expect_whole_icons(spoiled, after.out, "the run after the kill");
    for (const Item& item : items(after.out))
        EXPECT_NE(item.icon, "") << "no icon for " << item.label;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, IconCacheKill,
    ::testing::Values(KillCase{"WhileRasterising", Kill::while_rasterising}, KillCase{"After5ms", Kill::after_ms, 5},
                      KillCase{"After20ms", Kill::after_ms, 20}, KillCase{"After60ms", Kill::after_ms, 60},
                      KillCase{"AtFirstPngRename", Kill::at_png_rename},
                      KillCase{"AtIndexWrite", Kill::at_index_write},
                      KillCase{"AtIndexRename", Kill::at_index_rename},
                      KillCase{"SlowRasteriserEndedByDeadline", Kill::not_at_all_slow}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// A rasteriser that never ends holds up no menu, however many icons the
// folder needs.
TEST(IconCacheKillRasteriser, OneThatNeverEndsDoesNotHoldTheMenu)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    Home home;
    const std::string listing = make_many_types(home.tmp);
    const std::string slow = home.tmp / "slow";
    make_file(slow, "");
    // An hour is far more than the watchdog's 60 seconds, so the run can pass only if the program
    // gives up on its rasterisers by itself.
    home.path = make_slow_rasteriser(home, slow, 3600) + ":" + system_path();
    const RunResult result = home.run({"-f100", "--type-icons", "--icon-theme=Papirus", listing}, 60);
    std::remove(slow.c_str());
    EXPECT_EQ(result.status, 0) << "the run did not end (-1) or failed: " << result.err;
    // Icons may be absent here, but none may point to a half-made picture. The sleeping
    // rasterisers are gone by now, since run_watched() kills the whole group.
    expect_whole_icons(home, result.out, "with a rasteriser that never ends");
}

// --- 3. a cache that cannot hold anything, a damaged index -----------------

enum class Keep {
    same,       // icons as on a clean cache
    may_lose,   // "no icon" allowed: the cache cannot hold a PNG
};

// The cases fill this by position: in "true, false" the first says who runs the program and the
// second whether the cache is warm.
struct Damage {
    const char* name;
    Keep keep;
    bool nobody = false;  // run as an unprivileged user
    // Harms the cache of a home (with `warm` run once before when set).
    bool warm = false;
    // Called once before the runs, with the cache as `warm` left it. It may also move the cache by
    // changing the home's fields.
    std::function<void(Home&)> harm;
    // Puts it right again (none: nothing to do); the next run must then
    // print the clean menu.
    std::function<void(Home&)> mend;
};

std::string the_index(const Home& home)
{
    const std::vector<std::string> found = home.indexes();
    EXPECT_EQ(found.size(), 1u) << "indexes in " << home.cacheFolder();
    // With no index found, a path that does not exist is returned, so the caller goes on to fail
    // on its own checks and does not read past an empty list.
    return found.empty() ? home.cacheFolder() + "/none.index" : found[0];
}

// Replaces the index by what `change` makes of it, in place.
void rewrite_index(Home& home, const std::function<std::string(std::string)>& change)
{
    const std::string index = the_index(home);
    const std::string text = read_file(index);
    // Damaging an empty text would change nothing and the test would pass for no reason.
    ASSERT_FALSE(text.empty());
    // Mode 0600 keeps the file private to its owner, so only its content can be the reason for the
    // program to turn it down.
    make_file(index, change(text), 0600);
}

// Two made icons swapped in the index, lengths kept, checksum left alone.
std::string swap_two_icons(std::string text)
{
    static const std::regex png(R"(png-[0-9a-f]+/[0-9a-f]{16}\.png)");
    // Positions in the text with the names found there. They still hold after the first
    // replacement only because the two names have the same length.
    std::vector<std::pair<std::size_t, std::string>> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), png); it != std::sregex_iterator(); ++it)
        found.emplace_back(it->position(), it->str());
    for (std::size_t i = 1; i < found.size(); ++i) {
        // Several types can share one picture, and swapping two equal names would leave the index
        // as it was.
        if (found[i].second != found[0].second) {
            text.replace(found[0].first, found[0].second.size(), found[i].second);
            text.replace(found[i].first, found[i].second.size(), found[0].second);
            return text;
        }
    }
    ADD_FAILURE() << "no two icons in the index";
    return text;
}

void replace_index(Home& home, const std::function<void(const std::string&)>& put)
{
    // The name is taken before the file goes, since the_index() could not find it afterwards.
    const std::string index = the_index(home);
    ASSERT_EQ(::unlink(index.c_str()), 0);
    put(index);
}

// Fills the file system of `dir` to the last block.
void fill_up(const std::string& dir)
{
    const int fd = ::open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    // Whole blocks first, until the file system takes no more.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Then single bytes, for the room left that was too small for a block.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

const std::vector<Damage>& damages()
{
    static const std::vector<Damage> all = {
        {"CacheFolderIsAFile", Keep::may_lose, false, false,
         [](Home& h) {
             ::mkdir(h.cacheHome.c_str(), 0755);
             // A plain file stands where the folder belongs, so nothing can be made below that
             // name.
             make_file(h.cacheFolder(), "not a folder\n");
         },
         [](Home& h) { std::remove(h.cacheFolder().c_str()); }},
        {"CacheHomeReadOnly", Keep::may_lose, true, false,
         [](Home& h) {
             ::mkdir(h.cacheHome.c_str(), 0755);
             // Handed over before the mode is changed. The new owner then cannot make the
             // program's folder in there, but can still read.
             h.giveToNobody();
             ::chmod(h.cacheHome.c_str(), 0555);
         },
         [](Home& h) { ::chmod(h.cacheHome.c_str(), 0755); }},
        {"CacheFolderReadOnlyAfterARun", Keep::same, true, true,
         [](Home& h) {
             // The picture folders come before the folder around them. The finished cache stays
             // readable, so no icon may be lost, and there is nothing to mend.
             for (const std::string& folder : h.pngFolders())
                 ::chmod(folder.c_str(), 0555);
             ::chmod(h.cacheFolder().c_str(), 0555);
         },
         nullptr},
        {"CacheFull", Keep::may_lose, false, false,
         [](Home& h) {
             const std::string mount = h.tmp.mkdir("tiny");
             // A failed mount leaves mountPoint empty, which the test turns into a skip. It needs
             // rights that not every tester has.
             if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
                 return;
             h.mountPoint = mount;
             h.cacheHome = mount;
             h.explicitCache = true;
             // Filled before the first run, so there is room neither for an index nor for a
             // picture.
             fill_up(mount);
         },
         [](Home& h) { std::remove((h.cacheHome + "/filler").c_str()); }},
        {"CacheFullAfterARun", Keep::same, false, false,
         [](Home& h) {
             const std::string mount = h.tmp.mkdir("tiny");
             // Larger than in the case above, as it has to hold all that one run makes. The test
             // fills it up only after that run.
             if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
                 return;
             h.mountPoint = mount;
             h.cacheHome = mount;
             h.explicitCache = true;
         },
         nullptr},
        {"IndexBytesFlipped", Keep::same, false, true,
         [](Home& h) {
             rewrite_index(h, [](std::string text) {
                 // Flips one bit in the bytes at 40, 1037, 2034 and so on: an "a" becomes "A". The
                 // length stays right, so the size of the file does not give the damage away.
                 for (auto at = text.begin() + 40; at < text.end() - 997; at += 997)
                     *at = static_cast<char>(*at ^ 0x20);
                 return text;
             });
         },
         nullptr},
        {"IndexIconsSwapped", Keep::same, false, true, [](Home& h) { rewrite_index(h, swap_two_icons); }, nullptr},
        {"IndexCutShort", Keep::same, false, true,
         [](Home& h) { rewrite_index(h, [](std::string text) { return fixed_size(text, text.size() / 2); }); },
         nullptr},
        {"IndexCutBeforeItsEnd", Keep::same, false, true,
         [](Home& h) { rewrite_index(h, [](std::string text) { return fixed_size(text, text.size() - 4); }); },
         nullptr},
        {"IndexEmpty", Keep::same, false, true, [](Home& h) { rewrite_index(h, [](std::string) { return ""; }); },
         nullptr},
        {"IndexIsADirectory", Keep::same, false, true,
         [](Home& h) { replace_index(h, [](const std::string& p) { ::mkdir(p.c_str(), 0755); }); }, nullptr},
        {"IndexIsAFifo", Keep::same, false, true,
         [](Home& h) { replace_index(h, [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }); }, nullptr},
        {"IndexIsASymlinkLoop", Keep::same, false, true,
         [](Home& h) {
             // The two links point at each other, so opening either one fails with ELOOP.
             replace_index(h, [](const std::string& p) {
                 const std::string other = p + ".loop";
                 ASSERT_EQ(::symlink(other.c_str(), p.c_str()), 0);
                 ASSERT_EQ(::symlink(p.c_str(), other.c_str()), 0);
             });
         },
         nullptr},
        {"IndexIsALinkToDevZero", Keep::same, false, true,
         [](Home& h) { replace_index(h, [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }); },
         nullptr},
        // As a power cut leaves a file renamed before its data reached the disk.
        {"MadePngLeftEmpty", Keep::may_lose, false, true,
         [](Home& h) {
             // Every picture is emptied while the index still names it, so the index alone cannot
             // vouch for the icons.
             for (const std::string& png : h.madePngs())
                 EXPECT_EQ(::truncate(png.c_str(), 0), 0);
         },
         nullptr},
    };
    return all;
}

void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

class IconCacheDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(IconCacheDamage, TheMenuIsWholeAndEveryIconRight)
{
    const Damage& d = GetParam();
    TempDir shared;
    ::chmod(shared.path().c_str(), 0755);
    // Outside the homes and in a folder open to others, so that the unprivileged user can list it
    // as well.
    const std::string listing = make_listing(shared);
    const std::vector<std::string> args = {"--type-icons", "--icon-theme=Papirus", listing};

    Home clean;
    if (d.nobody)
        clean.giveToNobody();
    const RunResult reference = clean.run(args);
    ASSERT_EQ(reference.status, 0) << reference.err;
    // The menu without icons is what must remain of a damaged run's output once its icons are
    // taken out.
    const RunResult plain = clean.run({listing});
    ASSERT_EQ(plain.status, 0);

    Home home;
    if (d.nobody)
        home.giveToNobody();
    // The index and the pictures have to exist before they can be harmed.
    if (d.warm) {
        ASSERT_EQ(home.run(args).status, 0);
        if (d.nobody)
            home.giveToNobody();
    }
    d.harm(home);
    // The first nine letters fit both cases that use a mount.
    if (std::string(d.name).compare(0, 9, "CacheFull") == 0 && home.mountPoint.empty())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    if (d.nobody && !running_as_root())
        GTEST_SKIP() << "needs root, to run as another user";
    // This case has moved the cache to an empty mount. One run fills it with good icons, and only
    // then is the rest of the space taken.
    if (std::string(d.name) == "CacheFullAfterARun") {
        ASSERT_EQ(home.run(args).status, 0);
        fill_up(home.cacheHome);
    }

    // The second round meets whatever the first one left, be it a repaired index or the same
    // damage.
    for (int round = 0; round < 2; ++round) {
        const std::string what = std::string(round == 0 ? "first" : "second") + " run on the damaged cache";
        // The limit is shorter than elsewhere, because an index that is a FIFO or a link to
        // /dev/zero would show its effect as a run that never ends.
        const RunResult result = home.run(args, 30);
        ASSERT_EQ(result.status, 0) << what << " (-1: it hung): " << result.err;
        EXPECT_EQ(without_icons(result.out), plain.out) << what;
        expect_whole_icons(home, result.out, what);
        // The items are compared one by one, so that an icon which is missing can be told from one
        // which is wrong.
        const std::vector<Item> got = items(result.out), want = items(clean.normal(reference.out));
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const std::string icon = home.normal(got[i].icon);
            // Only an empty icon is excused. A wrong one fails in every case.
            if (d.keep == Keep::may_lose && icon.empty())
                continue;
            EXPECT_EQ(icon, want[i].icon) << what << ": icon of " << got[i].label;
        }
    }
    // The program must notice by itself that the obstacle is gone, and no icon may be missing any
    // more.
    if (d.mend) {
        d.mend(home);
        const RunResult result = home.run(args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(home.normal(result.out), clean.normal(reference.out)) << "once the cache can hold icons again";
        expect_whole_icons(home, result.out, "the mended cache");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IconCacheDamage, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// --- 4. what remakes the index ------------------------------------------------

// A small theme of PNG icons in $XDG_DATA_HOME/icons/NAME, copies of
// Adwaita's: `icons` maps "16x16/places/folder.png" to the Adwaita file.
std::string make_theme(const Home& home, const std::string& name, const std::map<std::string, std::string>& icons)
{
    // With XDG_DATA_HOME unset, this is where the program looks first below HOME.
    const std::string top = home.home + "/.local/share/icons/" + name;
    fs::create_directories(top + "/16x16/mimetypes");
    fs::create_directories(top + "/16x16/places");
    // The theme has to name its folders here, as a lookup visits only those listed under
    // Directories.
    make_file(top + "/index.theme",
              "[Icon Theme]\nName=" + name + "\nInherits=hicolor\nDirectories=16x16/mimetypes,16x16/places\n\n"
              "[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Fixed\n\n"
              "[16x16/places]\nSize=16\nContext=Places\nType=Fixed\n");
    // The name in the theme and the file it is copied from may differ. A picture for a made-up
    // type can thus be borrowed from another one.
    for (const auto& [file, from] : icons)
        fs::copy_file("/usr/share/icons/Adwaita/16x16/" + from, top + "/" + file,
                      fs::copy_options::overwrite_existing);
    return top;
}

std::string icon_of(const std::string& menu, const std::string& label)
{
    // A submenu would be labelled "[sub]". Folders are asked for by their bare names, so they have
    // to be plain entries in these menus.
    for (const Item& item : items(menu)) {
        if (item.label == label)
            return item.icon;
    }
    ADD_FAILURE() << "no " << label << " in\n" << menu;
    return "";
}

// The test calls the steps in this order: `before`, a run, `change`, a second run, `check`. Only
// `before` may be empty.
struct Change {
    const char* name;
    std::vector<std::string> args;  // before the listing
    std::function<void(Home&)> before;
    std::function<void(Home&)> change;
    // What must hold after the change, of the menus before and after.
    std::function<void(const Home&, const std::string&, const std::string&, const std::vector<std::string>&)> check;
};

// Null in place of the times means now, for both of them. A file added to a folder changes the
// time of that folder alone, so the top of a theme has to be touched separately.
void touch(const std::string& path)
{
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
}

const std::string kQfxTheme = "qftest";

const std::vector<Change>& changes()
{
    static const std::vector<Change> all = {
        {"GtkThemeSetting", {"--type-icons"},
         [](Home& h) {
             fs::create_directories(h.home + "/.config/gtk-3.0");
             // Both theme names have seven letters, which lets the later rewrite keep the file's
             // size. No --icon-theme is given, so this setting decides.
             make_file(h.home + "/.config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Adwaita\n");
         },
         [](Home& h) {
             // Rewritten in place: the same file, the same size.
             std::ofstream(h.home + "/.config/gtk-3.0/settings.ini", std::ios::trunc)
                 << "[Settings]\ngtk-icon-theme-name=Papirus\n";
         },
         [](const Home& h, const std::string& before, const std::string& after, const std::vector<std::string>& args) {
             // The text compared is 23 characters long, so every icon of the first menu must come
             // from this theme.
             for (const Item& item : items(before))
                 EXPECT_EQ(item.icon.compare(0, 23, "/usr/share/icons/Adwait"), 0) << "before: " << item.label
                                                                                   << " " << item.icon;
             // As on a clean cache set to Papirus from the start.
             Home papirus;
             // PATH is part of the index's key, so the second home takes over the same one.
             papirus.path = h.path;
             fs::create_directories(papirus.home + "/.config/gtk-3.0");
             make_file(papirus.home + "/.config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Papirus\n");
             const RunResult reference = papirus.run(args);
             EXPECT_EQ(h.normal(after), papirus.normal(reference.out));
             // This theme has only SVG files, so each icon must be a picture made in the cache.
             // One outside would be left over from the old theme.
             for (const Item& item : items(after))
                 EXPECT_EQ(item.icon.compare(0, h.cacheFolder().size(), h.cacheFolder()), 0)
                     << "after: " << item.label << " " << item.icon;
         }},
        {"MimeGlobsOfTheUser", {"--type-icons", "--icon-theme=" + kQfxTheme},
         [](Home& h) {
             // The picture for x-qfx is there from the start but goes unused, as nothing yet ties
             // the extension to that type.
             make_theme(h, kQfxTheme, {{"16x16/mimetypes/text-x-generic.png", "mimetypes/text-x-generic.png"},
                                       {"16x16/mimetypes/application-x-qfx.png", "mimetypes/audio-x-generic.png"},
                                       {"16x16/places/folder.png", "places/folder.png"}});
         },
         [](Home& h) {
             fs::create_directories(h.home + "/.local/share/mime");
             // A line of globs2 holds weight, type and pattern. This one gives every *.qfx the
             // type application/x-qfx.
             make_file(h.home + "/.local/share/mime/globs2", "# made by hand\n80:application/x-qfx:*.qfx\n");
         },
         [](const Home& h, const std::string& before, const std::string& after, const std::vector<std::string>&) {
             const std::string theme = h.home + "/.local/share/icons/" + kQfxTheme + "/16x16/mimetypes/";
             // Until then data.qfx counts as plain text. The theme itself does not change, so the
             // new answer can come only from the new glob.
             EXPECT_EQ(icon_of(before, "data.qfx"), theme + "text-x-generic.png");
             EXPECT_EQ(icon_of(after, "data.qfx"), theme + "application-x-qfx.png");
         }},
        {"IconAddedToTheTheme", {"--type-icons", "--icon-theme=" + kQfxTheme},
         [](Home& h) {
             // No folder.png here, so folders must get their icon from somewhere else in the first
             // run.
             make_theme(h, kQfxTheme, {{"16x16/mimetypes/text-x-generic.png", "mimetypes/text-x-generic.png"},
                                       {"16x16/places/user-home.png", "places/user-home.png"}});
         },
         [](Home& h) {
             const std::string top = h.home + "/.local/share/icons/" + kQfxTheme;
             fs::copy_file("/usr/share/icons/Adwaita/16x16/places/folder.png", top + "/16x16/places/folder.png");
             // The copy changes only the time of 16x16/places. Touching the theme's top folder as
             // well is what an installer does to announce a change.
             touch(top);
         },
         [](const Home& h, const std::string& before, const std::string& after, const std::vector<std::string>&) {
             const std::string folder = h.home + "/.local/share/icons/" + kQfxTheme + "/16x16/places/folder.png";
             EXPECT_NE(icon_of(before, "sub"), folder);
             EXPECT_EQ(icon_of(after, "sub"), folder);
             EXPECT_EQ(icon_of(after, "Music"), folder);
         }},
        {"MadePngRemoved", {"--type-icons", "--icon-theme=Papirus"}, nullptr,
         [](Home& h) {
             // The second run, on a warm cache, sets what "before" is.
             const std::vector<std::string> made = h.madePngs();
             // With nothing to remove, the check below would hold without having tested anything.
             ASSERT_FALSE(made.empty());
             std::remove(made.front().c_str());
         },
         [](const Home& h, const std::string& before, const std::string& after, const std::vector<std::string>&) {
             // Equal to the byte, so the picture is made again under its old name.
             EXPECT_EQ(after, before);
             expect_whole_icons(h, after, "after the PNG was removed");
             for (const Item& item : items(after))
                 EXPECT_NE(item.icon, "") << item.label;
         }},
    };
    return all;
}

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

class IconCacheChange : public ::testing::TestWithParam<Change> {};

TEST_P(IconCacheChange, TheNextRunFollowsIt)
{
    const Change& c = GetParam();
    Home home;
    const std::string listing = make_listing(home.tmp);
    std::vector<std::string> args = c.args;
    // The listing goes last, after the options of the case.
    args.push_back(listing);
    if (c.before)
        c.before(home);
    const RunResult before = home.run(args);
    ASSERT_EQ(before.status, 0) << before.err;
    c.change(home);
    const RunResult after = home.run(args);
    ASSERT_EQ(after.status, 0) << after.err;
    // A change may touch the icons only. Labels, order and commands must stay.
    EXPECT_EQ(without_icons(after.out), without_icons(before.out));
    expect_whole_icons(home, after.out, "after the change");
    // The arguments go along so that a check can run the same command in another home.
    c.check(home, before.out, after.out, args);
}

INSTANTIATE_TEST_SUITE_P(Changes, IconCacheChange, ::testing::ValuesIn(changes()),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// Without --type-icons nothing of this shows: the same bytes whatever the
// cache holds, and no cache made.
TEST(IconCache, WithoutTypeIconsTheMenuIsUnchanged)
{
    Home home;
    const std::string listing = make_listing(home.tmp);
    // Comes first, while the home is untouched, so any cache folder found afterwards would be this
    // run's doing.
    const RunResult plain = home.run({listing});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_FALSE(fs::exists(home.cacheFolder())) << "a cache made without --type-icons";

    const RunResult icons = home.run({"--type-icons", "--icon-theme=Papirus", listing});
    ASSERT_EQ(icons.status, 0) << icons.err;
    EXPECT_EQ(without_icons(icons.out), plain.out);
    // An index of 100 bytes is surely broken. A run that does not use icons must not be affected
    // by it.
    rewrite_index(home, [](std::string text) { return fixed_size(text, 100); });
    EXPECT_EQ(home.run({listing}).out, plain.out);
    // The second home has never had a cache. No cache path appears in such a menu, so the two
    // compare directly.
    EXPECT_EQ(home.run({"-f3", listing}).out, Home().run({"-f3", listing}).out);
}

// --- 5. a cache that another user may change -------------------------------

// The index's checksum, as anyone may make it again.
std::uint64_t index_checksum(const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    std::size_t at = 0;
    // Whole groups of 8 bytes first, then the rest one by one: a text of 20 bytes gives two words
    // and four single bytes.
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        // Copied and not cast, since the text may lie at an address that does not suit a 64-bit
        // read. The word has the machine's byte order, so a sum is good only on the same kind of
        // machine.
        std::memcpy(&word, text.data() + at, 8);
        hash = (hash ^ word) * 0x9e3779b97f4a7c15u;
    }
    for (; at < text.size(); ++at)
        hash = (hash ^ static_cast<unsigned char>(text[at])) * 0x100000001b3u;
    // Mixing in the length lets texts that differ only in how long they are come out apart.
    return hash ^ text.size();
}

// Every icon kept in the index set to `icon`, and the index sealed again:
// whole for a run that only checks its checksum.
std::string with_every_icon(const std::string& text, const std::string& icon)
{
    std::istringstream lines(text);
    std::string out, line;
    for (int n = 0; std::getline(lines, line); ++n) {
        const std::size_t tab = line.find('\t');
        // "value K", a tab and the old path become "value K", a tab and the new one. The lines for
        // the theme and for the user's folders hold no icon and stay as they are.
        if (line.compare(0, 6, "value ") == 0 && tab != std::string::npos && line.compare(6, 6, "theme\t") != 0 &&
            line.compare(6, 8, "userdir:") != 0)
            line = line.substr(0, tab + 1) + icon;
        out += line + "\n";
        // The rest is not made of such lines and must be carried over byte for byte, so the loop
        // stops after the line that announces it.
        if (line.compare(0, 5, "body ") == 0)
            break;
    }
    // The search starts with a line break so that it finds the line itself and not the word inside
    // another one. The number on it needs no change, as the altered lines all stand before it.
    const std::size_t body = text.find("\nbody ");
    out += text.substr(text.find('\n', body + 1) + 1);
    // The sum stands on the second line and covers everything from the third on, so `sealed` is
    // the start of the third line.
    const std::size_t sealed = out.find('\n', out.find('\n') + 1) + 1;
    char sum[32];
    std::snprintf(sum, sizeof sum, "sum %016llx\n",
                  static_cast<unsigned long long>(index_checksum(out.substr(sealed))));
    // The first line is kept, the new sum takes the second line's place, and the covered part
    // follows unchanged.
    return out.substr(0, out.find('\n') + 1) + sum + out.substr(sealed);
}

// A real picture of the right size, so nothing about its content can be the reason for refusing
// it.
std::string whole_png_copy(const std::string& path)
{
    fs::copy_file("/usr/share/icons/Adwaita/16x16/mimetypes/text-x-generic.png", path,
                  fs::copy_options::overwrite_existing);
    return path;
}

// A value read from the index passes the rule of a fresh lookup, however
// well it is sealed: else the icon is looked up again.
TEST(IconCacheTrust, EveryIconReadFromTheIndexIsCheckedAsAFreshOne)
{
    Home home;
    const std::string listing = make_listing(home.tmp);
    const std::vector<std::string> args = {"--type-icons", "--icon-theme=Adwaita", listing};
    const RunResult clean = home.run(args);
    ASSERT_EQ(clean.status, 0) << clean.err;
    // Icons of this theme are used where they lie. If none were in the menu, the comparisons below
    // would prove little.
    ASSERT_NE(clean.out.find("/usr/share/icons/Adwaita/"), std::string::npos);
    const std::string evil = whole_png_copy(home.tmp.mkdir("evil") + "/evil.png");
    // A second copy inside the cache folder, but outside the folders for made pictures.
    whole_png_copy(home.cacheFolder() + "/evil.png");
    // Several of these lead to a real, whole picture. Only the way the path is written, or where
    // it leads, tells them from a good one.
    const std::pair<const char*, std::string> cases[] = {
        {"a PNG elsewhere", evil},
        {"a \"$\" in it", "/usr/share/icons/$_HOME/x.png"},
        {"out of a theme folder by \"..\"", "/usr/share/icons/../../.." + evil},
        {"out of the folder of PNGs by \"..\"", home.cacheFolder() + "/png-0123456789abcdef/../evil.png"},
        {"in the cache, not a PNG it made", home.cacheFolder() + "/evil.png"},
        {"a relative path", "evil.png"},
        {"a control character", "/usr/share/icons/Adwaita/x%0A.png"},
    };
    for (const auto& [what, icon] : cases) {
        // Works on whatever index the runs of the case before have left. All its icons are set
        // anew, so nothing of that case remains.
        rewrite_index(home, [&](const std::string& text) { return with_every_icon(text, icon); });
        // Makes sure that the path reached the index, as otherwise the runs would pass without
        // having met it.
        ASSERT_NE(read_file(the_index(home)).find(icon), std::string::npos) << what;
        // The second run shows that the first one did not write the bad path back.
        for (const char* round : {"first", "second"}) {
            const RunResult result = home.run(args);
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, clean.out) << round << " run with " << what;
        }
    }
}

enum class Trust {
    refused,      // the menu as with no cache at all, the cache left as it was
    replaced,     // the index not read, and replaced by one of the user's alone
    png_refused,  // no icon from the folder of PNGs
    remade,       // the PNG made again: the menu as on a clean cache
};

// Filled by position as well. A case that changes an owner must set `root`, as only root can do
// that.
struct Untrusted {
    const char* name;
    const char* theme;
    bool root = false;  // another user's: only root can give a file away
    Trust trust = Trust::refused;
    // Makes the warm cache of a home one that others may change; the index
    // is then where it returns.
    std::function<std::string(Home&)> harm;
};

void PrintTo(const Untrusted& u, std::ostream* out) { *out << u.name; }

// Moves `folder` to `to` and leaves a link to it in its place.
std::string linked_away(const std::string& folder, const std::string& to)
{
    // A rename carries the modes and owners along. It works only within one file system, which
    // holds here since both places lie in the same temporary folder.
    fs::rename(folder, to);
    fs::create_symlink(to, folder);
    return to;
}

std::string index_in(const Home& home, const std::string& folder)
{
    // Only the name is taken from the index of today; the folder may be one that will exist only
    // after a move.
    return folder + "/" + fs::path(the_index(home)).filename().string();
}

const std::vector<Untrusted>& untrusted()
{
    // Makes a step for the table out of a place and a mode. The place is given as a function
    // because it is known only once a home has a warm cache.
    auto mode = [](auto where, mode_t mode) {
        return [where, mode](Home& h) {
            EXPECT_EQ(::chmod(where(h).c_str(), mode), 0);
            return the_index(h);
        };
    };
    // The same for the owner. lchown keeps to the entry itself, should it be a link.
    auto owner = [](auto where) {
        return [where](Home& h) {
            EXPECT_EQ(::lchown(where(h).c_str(), kNobody, kNobody), 0);
            return the_index(h);
        };
    };
    auto cacheHome = [](const Home& h) { return h.cacheHome; };
    auto cacheFolder = [](const Home& h) { return h.cacheFolder(); };
    auto index = [](const Home& h) { return the_index(h); };
    auto above = [](const Home& h) { return h.home; };
    // at() throws when no picture folder was made, which ends the test with an error and not with
    // a read past the end.
    auto pngFolder = [](const Home& h) { return h.pngFolders().at(0); };
    auto png = [](const Home& h) { return h.madePngs().at(0); };
    static const std::vector<Untrusted> all = {
        {"CacheHomeOthersMayWrite", "Adwaita", false, Trust::refused, mode(cacheHome, 0777)},
        {"CacheHomeGroupMayWrite", "Adwaita", false, Trust::refused, mode(cacheHome, 0770)},
        {"CacheFolderOthersMayWrite", "Adwaita", false, Trust::refused, mode(cacheFolder, 0703)},
        {"IndexOthersMayWrite", "Adwaita", false, Trust::replaced, mode(index, 0666)},
        {"HomeOthersMayWrite", "Adwaita", false, Trust::refused, mode(above, 0777)},
        {"CacheFolderALink", "Adwaita", false, Trust::refused,
         [](Home& h) {
             // Taken before the move, then joined to the new place, so the test can look at the
             // file without going through the link.
             const std::string name = fs::path(the_index(h)).filename().string();
             return linked_away(h.cacheFolder(), h.tmp / "moved") + "/" + name;
         }},
        {"IndexALink", "Adwaita", false, Trust::replaced,
         [](Home& h) {
             // The index is still right in content and mode; only being reached through a link
             // sets it apart.
             const std::string at = the_index(h);
             fs::rename(at, h.tmp / "moved.index");
             fs::create_symlink(h.tmp / "moved.index", at);
             return h.tmp / "moved.index";
         }},
        {"CacheHomeALinkToAFolderOthersMayWrite", "Adwaita", false, Trust::refused,
         [](Home& h) {
             // Worked out ahead of the move, for the place where the whole cache home will be.
             const std::string index = index_in(h, h.tmp / "shared/quillfold");
             linked_away(h.cacheHome, h.tmp / "shared");
             // The mode is set on the folder behind the link, as a link has no mode of its own on
             // Linux.
             EXPECT_EQ(::chmod((h.tmp / "shared").c_str(), 0777), 0);
             return index;
         }},
        {"CacheHomeOfAnotherUser", "Adwaita", true, Trust::refused, owner(cacheHome)},
        {"CacheFolderOfAnotherUser", "Adwaita", true, Trust::refused, owner(cacheFolder)},
        {"IndexOfAnotherUser", "Adwaita", true, Trust::replaced, owner(index)},
        {"FolderAboveOfAnotherUser", "Adwaita", true, Trust::refused,
         [](Home& h) {
             // This is the folder around the home. Its owner could put another home in place of
             // this one, whatever the modes further down say.
             EXPECT_EQ(::chown(h.tmp.path().c_str(), kNobody, kNobody), 0);
             return the_index(h);
         }},
        {"CacheHomeALinkToAnotherUsersFolder", "Adwaita", true, Trust::refused,
         [](Home& h) {
             const std::string index = index_in(h, h.tmp / "theirs/quillfold");
             linked_away(h.cacheHome, h.tmp / "theirs");
             // The contents are handed over first and the folder itself afterwards, since the walk
             // does not include its own start.
             for (const auto& item : fs::recursive_directory_iterator(h.tmp / "theirs"))
                 EXPECT_EQ(::lchown(item.path().c_str(), kNobody, kNobody), 0);
             EXPECT_EQ(::chown((h.tmp / "theirs").c_str(), kNobody, kNobody), 0);
             return index;
         }},
        {"PngFolderOthersMayWrite", "Papirus", false, Trust::png_refused, mode(pngFolder, 0777)},
        {"PngFolderALink", "Papirus", false, Trust::png_refused,
         [](Home& h) {
             linked_away(h.pngFolders().at(0), h.tmp / "pngs");
             return std::string();
         }},
        {"PngOthersMayWrite", "Papirus", false, Trust::remade, mode(png, 0666)},
        {"PngOfAnotherUser", "Papirus", true, Trust::remade, owner(png)},
    };
    return all;
}

class IconCacheTrust : public ::testing::TestWithParam<Untrusted> {};

// As OpenSSH takes ~/.ssh: a cache that another user could have written is
// not read, nor written; the menu is right all the same, and says nothing.
TEST_P(IconCacheTrust, ACacheOthersMayChangeIsNotUsed)
{
    const Untrusted& u = GetParam();
    if (u.root && !running_as_root())
        GTEST_SKIP() << "needs root, to give a file to another user";
    Home home;
    const std::string listing = make_listing(home.tmp);
    const std::vector<std::string> args = {"--type-icons", std::string("--icon-theme=") + u.theme, listing};
    // Run on an untouched cache. Its menu is the right answer for most of the cases below.
    const RunResult warm = home.run(args);
    ASSERT_EQ(warm.status, 0) << warm.err;
    // What another user would have put there.
    const std::string evil = whole_png_copy(home.tmp.mkdir("evil") + "/evil.png");
    // For these cases the index is made to point to the foreign picture. The others are about the
    // pictures themselves and leave the index alone.
    const bool adwaita = u.trust == Trust::refused || u.trust == Trust::replaced;
    if (adwaita)
        rewrite_index(home, [&](const std::string& text) { return with_every_icon(text, evil); });
    const std::string hostile = read_file(the_index(home));
    if (adwaita) {
        ASSERT_NE(hostile.find(evil), std::string::npos);
    }
    const std::string pngs = adwaita ? "" : home.pngFolders().at(0);
    // The pictures are replaced by other whole ones, so a check of the format would pass them.
    // Only the state of their folder can rule them out.
    if (u.trust == Trust::png_refused) {
        for (const std::string& png : home.madePngs())
            whole_png_copy(png);
    }
    // Comes after the rewriting, which sets the mode to 0600 and would undo a change made to the
    // index before it.
    const std::string index = u.harm(home);

    // A refusal must last. Anything that the first run wrote would show in the second.
    for (const char* round : {"first", "second"}) {
        const RunResult result = home.run(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.find("the cache is not used"), std::string::npos) << round << " run: only --debug says it";
        EXPECT_EQ(result.out.find(evil), std::string::npos) << round << " run:\n" << result.out;
        switch (u.trust) {
        case Trust::refused:
            EXPECT_EQ(result.out, warm.out) << round << " run";
            // Compared inside EXPECT_TRUE, so that a failure does not print two whole index files.
            EXPECT_TRUE(read_file(index) == hostile) << round << " run: the refused index was written";
            break;
        case Trust::replaced: {
            EXPECT_EQ(result.out, warm.out) << round << " run";
            struct stat st;
            // lstat, so that a link left in the index's place is seen as a link and fails the test
            // for a regular file.
            ASSERT_EQ(::lstat(the_index(home).c_str(), &st), 0);
            // 022 stands for the write bits of the group and of others. Neither may be set on the
            // new file.
            EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0) << round;
            EXPECT_FALSE(read_file(the_index(home)) == hostile) << round << " run";
            // True only where the index had been turned into a link. The file behind it must be as
            // before, so the program has to replace the link and not write through it.
            if (index != the_index(home)) {
                EXPECT_TRUE(read_file(index) == hostile) << round << " run: written through the link";
            }
            break;
        }
        case Trust::png_refused:
            // Icons may be missing or come from elsewhere here, so only the rest of the menu is
            // compared.
            EXPECT_EQ(without_icons(result.out), without_icons(warm.out));
            for (const Item& item : items(result.out))
                EXPECT_NE(item.icon.compare(0, pngs.size(), pngs), 0) << round << " run: " << item.label;
            break;
        case Trust::remade:
            EXPECT_EQ(result.out, warm.out) << round << " run";
            expect_whole_icons(home, result.out, round);
            // Looks at every picture and not just at the harmed one, so the new file cannot keep a
            // wide mode or a foreign owner.
            for (const std::string& png : home.madePngs()) {
                struct stat st;
                ASSERT_EQ(::lstat(png.c_str(), &st), 0);
                EXPECT_TRUE(st.st_uid == ::geteuid() && (st.st_mode & 022) == 0) << png;
            }
            break;
        }
    }
    if (u.trust == Trust::refused) {
        // A refused cache is left as it was, so the reason for the refusal still stands in this
        // third run and can be asked for.
        const RunResult debug = home.run({"--debug", args[0], args[1], args[2]});
        EXPECT_NE(debug.err.find("the cache is not used: "), std::string::npos) << debug.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IconCacheTrust, ::testing::ValuesIn(untrusted()),
                         [](const ::testing::TestParamInfo<Untrusted>& info) { return std::string(info.param.name); });

// The temporary files of runs that were killed go with a later run; those
// of a run still at work stay.
TEST(IconCacheTrust, TemporariesOfEndedRunsAreRemoved)
{
    Home home;
    const std::string listing = make_listing(home.tmp);
    const std::vector<std::string> args = {"--type-icons", "--icon-theme=Papirus", listing};
    const RunResult warm = home.run(args);
    ASSERT_EQ(warm.status, 0) << warm.err;
    // A child that ends at once and has been waited for gives a process number that no longer
    // belongs to a running process.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string dead = std::to_string(ended), alive = std::to_string(::getpid());
    const std::string folder = home.pngFolders().at(0), index = fs::path(the_index(home)).filename().string();
    // One hour ago, once for the access time and once for the modification time, as utimensat
    // wants both.
    const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    // Returns the path, so that the lists below can be filled while the files are made.
    auto put = [&](const std::string& path, bool aged) {
        make_file(path, "part");
        if (aged)
            ::utimensat(AT_FDCWD, path.c_str(), old, 0);
        return path;
    };
    // Three reasons for removal: the maker has ended, however new the file is; no maker is named
    // and the file is old; or the maker's number is in use but the file is an hour old.
    const std::vector<std::string> stale = {
        put(folder + "/0123456789abcdef.png." + dead + ".Ab3dEf", false),
        put(folder + "/0123456789abcdef.png.Ab3dEf", true),  // without the maker's number
        put(folder + "/0123456789abcdef.png." + alive + ".Xy1234", true),
        put(home.cacheFolder() + "/" + index + "." + dead + ".Qw12Er", false),
        put(home.cacheFolder() + "/recent-0123456789abcdef.cache." + dead + ".Qw12Er", false),
    };
    // The counterparts: a running maker with a new file, a new file without a maker's number, and
    // an old file of an ended maker whose name the cache does not use.
    const std::vector<std::string> kept = {
        put(folder + "/0123456789abcdef.png." + alive + ".Zz9876", false),
        put(folder + "/0123456789abcdef.png.Ab3dEg", false),
        put(home.cacheFolder() + "/" + index + "." + alive + ".Qw12Er", false),
        put(home.cacheFolder() + "/notes.txt." + dead + ".Qw12Er", true),  // not a name of the cache
    };
    const RunResult after = home.run(args);
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, warm.out);
    for (const std::string& path : stale)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    // The removal left an index that the next run keeps as it is.
    struct stat before, later;
    // An index replaced by a rename gets another inode, so an equal number means that the file was
    // left in place.
    ASSERT_EQ(::stat(the_index(home).c_str(), &before), 0);
    EXPECT_EQ(home.run(args).out, warm.out);
    ASSERT_EQ(::stat(the_index(home).c_str(), &later), 0);
    EXPECT_EQ(before.st_ino, later.st_ino) << "the index was made again";
}

// A run killed while it makes PNGs leaves temporary files; the next run
// takes them away.
TEST(IconCacheTrust, AKilledRunLeavesNothingAfterTheNext)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    Home home;
    const std::string listing = make_listing(home.tmp);
    const std::vector<std::string> args = {"--type-icons", "--icon-theme=Papirus", listing};
    const std::string slow = home.tmp / "slow";
    make_file(slow, "");
    home.path = make_slow_rasteriser(home, slow, 2) + ":" + system_path();
    // The process number of the run is also its group's number. First the run alone is killed,
    // then its rasterisers are waited for.
    const pid_t group = start_in_group(Exec(home.argv(args), home.options()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!has_temporary_png(home) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(has_temporary_png(home)) << "no PNG was being made";
    ::kill(group, SIGKILL);
    // Lets any rasteriser that starts from now on go ahead without a delay.
    std::remove(slow.c_str());
    reap_group(group, 20);
    // Only if a temporary file outlived the kill does the next run have something to take away.
    ASSERT_TRUE(has_temporary_png(home)) << "the killed run left nothing to remove";

    const RunResult after = home.run(args);
    ASSERT_EQ(after.status, 0) << after.err;
    expect_whole_icons(home, after.out, "the run after the kill");
    // The names are checked as well as the icons, so a leftover that no menu mentions still fails
    // the test.
    EXPECT_EQ(home.strays(), std::vector<std::string>{});
}

// A PNG cut short (a full disk, a crash) is not given to PekWM: it is made
// again.
TEST(IconCacheTrust, APngCutShortIsMadeAgain)
{
    Home home;
    const std::string listing = make_listing(home.tmp);
    const std::vector<std::string> args = {"--type-icons", "--icon-theme=Papirus", listing};
    const RunResult warm = home.run(args);
    ASSERT_EQ(warm.status, 0) << warm.err;
    const std::vector<std::string> made = home.madePngs();
    ASSERT_FALSE(made.empty());
    for (std::size_t i = 0; i < made.size(); ++i) {
        // The size before the cut. The first picture keeps half of its bytes, the second all but
        // one, the last byte of the closing chunk's CRC. Looking at the start of the file is
        // therefore not enough to notice it.
        const auto size = fs::file_size(made[i]);
        // Cut in half, or just before its last chunk ends.
        EXPECT_EQ(::truncate(made[i].c_str(), static_cast<off_t>(i % 2 == 0 ? size / 2 : size - 1)), 0);
    }
    const RunResult after = home.run(args);
    ASSERT_EQ(after.status, 0) << after.err;
    // The same paths as before, so the pictures are repaired under their own names.
    EXPECT_EQ(after.out, warm.out);
    expect_whole_icons(home, after.out, "after the PNGs were cut");
}

// The list of recent files kept in the cache follows the same rule: one
// that others may have changed is not read.
TEST(IconCacheTrust, RecentFilesOfACacheOthersMayChangeAreNotRead)
{
    Home home;
    // Both files exist, but only the first is put in the desktop's list. The second can reach a
    // menu through the cache alone.
    const std::string mine = home.tmp.write("mine.txt", "x"), planted = home.tmp.write("planted.txt", "x");
    fs::create_directories(home.home + "/.local/share");
    make_file(home.home + "/.local/share/recently-used.xbel",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
              "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
              "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n"
              "<bookmark href=\"file://" + mine + "\" added=\"2024-01-01T10:00:00Z\" modified=\"2024-01-01T10:00:00Z\""
              " visited=\"2024-01-01T10:00:00Z\"></bookmark>\n</xbel>\n");
    const RunResult first = home.run({"--recent"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_NE(first.out.find(mine), std::string::npos) << first.out;
    std::string cache;
    // The key in the name is not known here, so the file is found by how its name begins.
    for (const auto& item : fs::directory_iterator(home.cacheFolder()))
        if (item.path().filename().string().compare(0, 7, "recent-") == 0)
            cache = item.path().string();
    ASSERT_NE(cache, "") << "no list kept";
    // The list rewritten and sealed again, as anyone can.
    std::string text = read_file(cache);
    const std::size_t at = text.find(mine);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, mine.size(), planted);
    // The number on this line has to follow the length of what comes after it. "planted.txt" is
    // three characters longer than "mine.txt", so 500 would become 503.
    const std::size_t body = text.find("\nbody ");
    text.replace(body + 6, text.find('\n', body + 1) - body - 6,
                 std::to_string(std::stoul(text.substr(body + 6)) + planted.size() - mine.size()));
    // Laid out as the index is: one line, the sum, then the part that the sum covers.
    const std::size_t sealed = text.find('\n', text.find('\n') + 1) + 1;
    char sum[32];
    std::snprintf(sum, sizeof sum, "sum %016llx\n",
                  static_cast<unsigned long long>(index_checksum(text.substr(sealed))));
    text = text.substr(0, text.find('\n') + 1) + sum + text.substr(sealed);
    make_file(cache, text, 0600);
    // The control for what follows: in a folder closed to others, the altered list is accepted.
    // The refusal below is then due to the folder's mode and not to a mistake in the sealing.
    const RunResult trusted = home.run({"--recent"});
    ASSERT_NE(trusted.out.find(planted), std::string::npos) << "the sealed list is read from a cache of the user's";

    ASSERT_EQ(::chmod(home.cacheFolder().c_str(), 0777), 0);
    const RunResult refused = home.run({"--recent"});
    EXPECT_EQ(refused.status, 0) << refused.err;
    // The menu comes from the desktop's own list again, so the refusal costs the user nothing.
    EXPECT_EQ(refused.out, first.out);
    // The kept list is neither repaired nor replaced as long as the folder is open to others.
    EXPECT_TRUE(read_file(cache) == text) << "written in a folder others may write";
}

} // namespace
