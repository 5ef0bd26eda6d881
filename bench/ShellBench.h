#pragma once
// What the shell's benchmarks (bench_shell) share: the program's scratch
// folder, made before the benchmarks run and removed after, and a tray that
// never asks the desktop.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "shell/TrayIcon.h"

namespace tq::bench {

inline std::filesystem::path ShellScratch() {
    return std::filesystem::temp_directory_path() /
           ("tarquil-bench-shell-" + std::to_string(getpid()));
}

// A saved document of 100 equations of 20 nodes, made once; its path.
std::u16string SavedDocumentOf100();

class NoTray final : public TrayIcon {
public:
    bool IsAvailable() const override { return false; }
    void Show(const QIcon&, const QString&, QMenu*) override {}
    void Remove() override {}
    bool IsShown() const override { return false; }
};

}  // namespace tq::bench
