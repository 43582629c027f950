// The built program, run as a player would start it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

// Starts the game with the environment changed as given ("NAME=" removes NAME), optionally sends
// a signal after a while, and waits for it.
Outcome runGame(const std::vector<std::string>& changes, double signalAfterSeconds, int signal = SIGTERM) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        bool replaced = false;
        for (const std::string& c : changes)
            if (kv.compare(0, c.find('=') + 1, c, 0, c.find('=') + 1) == 0) replaced = true;
        if (!replaced) env.push_back(kv);
    }
    for (const std::string& c : changes)
        if (c.back() != '=') env.push_back(c);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::string errPath = ::testing::TempDir() + "trov_stderr_" + std::to_string(getpid());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(TROV_EXECUTABLE), nullptr};
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, TROV_EXECUTABLE, &actions, nullptr, argv, envp.data()) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    if (signalAfterSeconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(signalAfterSeconds));
        kill(pid, signal);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(errPath);
    std::stringstream ss;
    ss << in.rdbuf();
    run.err = ss.str();
    std::remove(errPath.c_str());
    return run;
}

}  // namespace

TEST(Program, WithoutADisplayItSaysSoOnOneLineAndExitsWithOne) {
    Outcome run = runGame({"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"}, 0);
    EXPECT_EQ(run.status, 1) << run.err;
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(run.err.rfind("trov: ", 0), 0u) << run.err;
}

TEST(Program, ADisplayThatCannotBeOpenedIsNamed) {
    Outcome run = runGame({"DISPLAY=:7391", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"}, 0);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "trov: Could not open the X11 display \":7391\"\n");
}

// One case a signal, so that the three runs, each seconds long, can go side by side.
class ClosedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(ClosedBySignal, ItShutsDownAndExitsWithZero) {
    // SIGINT and SIGTERM become a quit request, and so does SIGHUP (the terminal closed): each ends
    // the loop like closing the window, through the shutdown. Leaks are checked in the tests that run
    // the same set-up and shutdown in process, and by the run below.
    const int signal = GetParam();
    Outcome run = runGame({"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}, 3.0, signal);
    EXPECT_EQ(run.status, 0) << "signal " << signal << ": " << run.err;
}

INSTANTIATE_TEST_SUITE_P(Program, ClosedBySignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

TEST(Program, RunByHandWithoutOptionsItEndsCleanly) {
    // As a developer starts the sanitizer build: no options for AddressSanitizer or LeakSanitizer.
    Outcome run = runGame({"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=", "LSAN_OPTIONS="}, 3.0);
    EXPECT_EQ(run.status, 0) << run.err;
}
