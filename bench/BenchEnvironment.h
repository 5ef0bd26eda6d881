#pragma once
// What an engine benchmark needs before it makes the engine: options in a
// folder of their own, so that the user's are never touched, and the
// program's resource library.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Profile.h"
#include "platform/ResourceLibrary.h"

namespace tq::bench {

inline void InstallBenchEnvironment() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarquil-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    Profile::SelectApplicationProfile(folder / "Tarquil.ini");
    ResourceLibrary::InstallApplicationLibrary(
        std::make_shared<const ResourceLibrary>(std::filesystem::path(TQ_BENCH_RCC)));
}

}  // namespace tq::bench
