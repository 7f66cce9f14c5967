// Which PekWM quillfold writes for: --pekwm, or what the environment shows.
// PekWM is stood in for by a copy of /bin/sh named pekwm_wm, which runs
// quillfold as PekWM runs a dynamic menu; the real releases are in the
// pekwm tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "quillfold_fixture.hpp"
#include "quote.hpp"

namespace {

class Detection : public testing::Test {
protected:
    void SetUp() override
    {
        bin = tmp.mkdir("bin");
        std::filesystem::copy_file("/bin/sh", bin + "/pekwm_wm");
        dir = tmp.mkdir("top");
        tmp.mkdir("top/sub");
        tmp.write("top/file");
    }

    // The option that nested runs get, from a listing run by our pekwm_wm
    // with `env`; `path_prefix` is put in front of PATH for quillfold alone.
    std::string handed_on(const std::map<std::string, std::optional<std::string>>& env,
                          const std::string& path_prefix = "")
    {
        RunOptions options;
        options.env = env;
        std::string command = shell_quote(quillfold_binary()) + " " + shell_quote(dir) + "; :";  // ": " keeps sh the parent
        if (!path_prefix.empty())
            command = "PATH=" + shell_quote(path_prefix) + ":\"$PATH\" " + command;
        RunResult r = run({bin + "/pekwm_wm", "-c", command}, options);
        EXPECT_EQ(r.status, 0) << r.err;
        std::size_t at = r.out.find(" --pekwm=");
        return at == std::string::npos ? "" : r.out.substr(at + 1, r.out.find(' ', at + 1) - at - 1);
    }

    TempDir tmp;
    std::string bin, dir;
};

} // namespace

TEST_F(Detection, EachReleaseFromWhatItShows)
{
    const std::string config = tmp.mkdir("config");
    EXPECT_EQ(handed_on({{"PEKWM_CONFIG_PATH", std::nullopt}}), "");            // 0.1.18 sets nothing
    EXPECT_EQ(handed_on({{"PEKWM_CONFIG_PATH", ""}}), "");
    EXPECT_EQ(handed_on({{"PEKWM_CONFIG_PATH", config}}), "--pekwm=0.2");
    EXPECT_EQ(handed_on({{"PEKWM_CONFIG_PATH", config}}, config + "/scripts"), "--pekwm=0.3");
    tmp.write("bin/pekwm_sys");
    EXPECT_EQ(handed_on({{"PEKWM_CONFIG_PATH", config}}), "--pekwm=0.4");
    EXPECT_EQ(handed_on({{"PEKWM_CONFIG_PATH", config}}, config + "/scripts"), "--pekwm=0.4");
}

// With no sign of a newer PekWM the menu is what it always was; the
// option, when given, wins over the signs and is handed on as given.
TEST_F(Detection, TheOptionWinsAndNoSignKeepsTheMenu)
{
    RunResult plain = quillfold({dir}, {});
    EXPECT_NE(plain.out.find("Actions = \"Exec rox '" + dir + "' &\""), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find(" -l1 -f15 -mrox -ethunar -n32 '" + dir + "/sub' \""), std::string::npos) << plain.out;

    tmp.write("bin/pekwm_sys");
    RunOptions options;
    options.env["PEKWM_CONFIG_PATH"] = tmp.path();
    RunResult given = run({bin + "/pekwm_wm", "-c", shell_quote(quillfold_binary()) + " --pekwm=0.1.18 " +
                                                        shell_quote(dir) + "; :"},
                          options);
    EXPECT_NE(given.out.find("Actions = \"Exec rox '" + dir + "' &\""), std::string::npos) << given.out;
    EXPECT_NE(given.out.find(" -n32 --pekwm=0.1 '" + dir + "/sub' \""), std::string::npos) << given.out;

    RunResult newer = quillfold({"--pekwm", "0.4.3", dir});
    EXPECT_NE(newer.out.find("Actions = \"ShellExec rox '" + dir + "' &\""), std::string::npos) << newer.out;
    EXPECT_NE(newer.out.find(" -n32 --pekwm=0.4 '" + dir + "/sub' \""), std::string::npos) << newer.out;
}

TEST_F(Detection, ABadVersionIsAUsageError)
{
    for (const char* value : {"--pekwm=", "--pekwm=latest", "--pekwm=4", "--pekwm=0.4.1.2"}) {
        RunResult r = quillfold({value, dir});
        EXPECT_EQ(r.status, 64) << value;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("is not a PekWM version, such as 0.1.18 or 0.4.1"), std::string::npos) << r.err;
    }
}
