// The shell's benchmarks that run the program itself in processes: the
// whole process's start-up as scripts/startup-time.sh measures it, and a
// second start that hands its document's path to the running one, from its
// exec to its exit, with the first instance (a real process of the program,
// offscreen, on temporary XDG folders) taking the paths meanwhile.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ShellBench.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Where the child's standard output goes.
enum class Output : std::uint8_t { kDropped, kPipe };

struct Child {
    pid_t pid = -1;
    int output = -1;  // the pipe's reading end, when asked
};

// `settings`, "NAME=value" each, replace those of this process's environment
// for the child alone.
Child Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
            Output output) {
    std::vector<std::string> environment = settings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& setting : settings)
            replaced = replaced || setting.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            environment.push_back(text);
    }
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argumentPointers;
    for (std::string& argument : copies)
        argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int ends[2] = {-1, -1};
    if (output == Output::kPipe && pipe2(ends, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    Child child;
    if (posix_spawn(&child.pid, argumentPointers[0], &actions, nullptr, argumentPointers.data(),
                    environmentPointers.data()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (ends[1] >= 0)
        close(ends[1]);
    child.output = ends[0];
    return child;
}

int Wait(pid_t pid) {
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

// The figures of the script's report: "median", each step's name, "rss_MB".
std::map<std::string, double> ReadStartupReport(const std::string& report) {
    std::map<std::string, double> figures;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "median") {
            words >> figures["median"];
        } else if (word == "steps,") {
            while (words >> word && word.back() != ':') {
            }
            std::string name;
            double at = 0;
            while (words >> name >> at)
                figures[name] = at;
        } else if (word == "resident") {
            const std::size_t at = line.find("median ");
            if (at != std::string::npos)
                figures["rss_MB"] = std::atof(line.c_str() + at + 7);
        }
    }
    return figures;
}

// One run of scripts/startup-time.sh: ten starts on an Xvfb display of its
// own, each with a fresh profile; the median until the frame is mapped is
// the time, each step's median from the exec and the resident memory are
// counters.
void WholeProcessStartUp(benchmark::State& state, bool withDocument) {
    std::vector<std::string> command = {TQ_SOURCE_DIR "/scripts/startup-time.sh", TQ_TARQUIL,
                                        TQ_STARTUP_TIME};
    if (withDocument)
        command.push_back(fs::path(tq::bench::SavedDocumentOf100()).string());
    for (auto _ : state) {
        const Child script = Spawn(command, {}, Output::kPipe);
        if (script.pid < 0 || script.output < 0) {
            state.SkipWithError("the script did not start");
            break;
        }
        const std::string report = ReadAll(script.output);
        const std::map<std::string, double> figures = ReadStartupReport(report);
        const auto median = figures.find("median");
        if (Wait(script.pid) != 0 || median == figures.end()) {
            state.SkipWithError("the script failed");
            break;
        }
        state.SetIterationTime(median->second / 1000);
        for (const auto& [name, value] : figures)
            if (name != "median")
                state.counters[name] = value;
    }
}
BENCHMARK_CAPTURE(WholeProcessStartUp, FreshProfile, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeProcessStartUp, DocumentOf100, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SecondStartHandsItsPathOver(benchmark::State& state) {
    const fs::path home = tq::bench::ShellScratch() / "second-start";
    for (const char* folder : {"config", "data", "state", "runtime"})
        fs::create_directories(home / folder);
    // The socket's folder must be the user's alone.
    fs::permissions(home / "runtime", fs::perms::owner_all);
    const std::vector<std::string> settings = {
        "HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_STATE_HOME=" + (home / "state").string(),
        "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
        "QT_QPA_PLATFORM=offscreen",
    };
    const fs::path document = home / "doc.tqx";
    fs::copy_file(fs::path(TQ_SOURCE_DIR) / "fuzz/corpus/document_archive/document-2", document);

    const Child first = Spawn({TQ_TARQUIL}, settings, Output::kDropped);
    // Set-up, not measured: until the first instance listens.
    while (!fs::exists(home / "runtime" / "Tarquil_Present"))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (auto _ : state) {
        if (Wait(Spawn({TQ_TARQUIL, document.string()}, settings, Output::kDropped).pid) != 0) {
            state.SkipWithError("the second start failed");
            break;
        }
    }
    kill(first.pid, SIGTERM);
    Wait(first.pid);
    fs::remove_all(home);
}
BENCHMARK(BM_SecondStartHandsItsPathOver)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
