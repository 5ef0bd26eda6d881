#include "platform/StartupSteps.h"

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string_view>

namespace tq {

namespace {

constexpr std::array<std::string_view, 10> kStepNames = {
    "main", "application", "resources", "engine", "bars",
    "read", "units",       "document",  "shown",  "painted",
};
static_assert(kStepNames.size() == static_cast<std::size_t>(StartupStep::kPainted) + 1);

}  // namespace

bool StartupStepsWanted() {
    // Read once: the environment does not change while the program runs.
    static const bool wanted = getenv("TARQUIL_STARTUP_STEPS") != nullptr;
    return wanted;
}

void MarkStartupStep(StartupStep step) {
    if (!StartupStepsWanted())
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::string_view name = kStepNames[static_cast<std::size_t>(step)];
    char line[96];
    const int length =
        std::snprintf(line, sizeof line, "tarquil-step %.*s %lld\n", static_cast<int>(name.size()),
                      name.data(), static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    // One write, so that a line is never split by another thread's output.
    if (length > 0) {
        const ssize_t written = write(STDERR_FILENO, line, static_cast<std::size_t>(length));
        static_cast<void>(written);
    }
}

}  // namespace tq
