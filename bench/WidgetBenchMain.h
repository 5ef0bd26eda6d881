#pragma once
// The main of a benchmark program whose benchmarks make widgets: the
// offscreen platform unless the runner names another, the application, the
// options and resources of a benchmark, and a scratch folder when asked.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>

#include "BenchEnvironment.h"

namespace tq::bench {

// `scratch`, when given, is made before the benchmarks run and removed after.
inline int RunWidgetBenchmarks(int argc, char** argv, const std::filesystem::path& scratch = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    InstallBenchEnvironment();
    if (!scratch.empty())
        std::filesystem::create_directories(scratch);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!scratch.empty())
        std::filesystem::remove_all(scratch);
    return 0;
}

}  // namespace tq::bench
