// A second start of the program that hands its document's path to the
// running one: from its exec to its exit, with the first instance (a real
// process of the program, offscreen, on temporary XDG folders) taking the
// paths meanwhile.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

pid_t Spawn(const std::string& argument, bool silent) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (silent) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    std::string program = TQ_TARQUIL;
    std::string copy = argument;
    char* arguments[] = {program.data(), copy.empty() ? nullptr : copy.data(), nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_SecondStartHandsItsPathOver(benchmark::State& state) {
    char pattern[] = "/tmp/tarquil-bench-XXXXXX";
    const fs::path home = mkdtemp(pattern);
    for (const char* folder : {"config", "data", "state", "runtime"})
        fs::create_directories(home / folder);
    // The socket's folder must be the user's alone.
    fs::permissions(home / "runtime", fs::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path document = home / "doc.tqx";
    fs::copy_file(fs::path(TQ_SOURCE_DIR) / "fuzz/corpus/document_archive/document-2", document);

    const pid_t first = Spawn("", true);
    // Set-up, not measured: until the first instance listens.
    while (!fs::exists(home / "runtime" / "Tarquil_Present"))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (auto _ : state) {
        if (Wait(Spawn(document.string(), true)) != 0) {
            state.SkipWithError("the second start failed");
            break;
        }
    }
    kill(first, SIGTERM);
    Wait(first);
    fs::remove_all(home);
}
BENCHMARK(BM_SecondStartHandsItsPathOver)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// main: BarsBench.cpp, which makes the application the bars need.
