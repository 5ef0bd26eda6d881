// Crashes as its argument says, with the program's crash reports installed
// in $XDG_STATE_HOME/Tarquil: "segv" writes through a null pointer, "event"
// throws from an event handler, "terminate" calls std::terminate,
// "thread-overflow" overflows the stack of a worker thread. No core file is
// left.

#include <sys/resource.h>

#include <QTimer>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/CrashReports.h"
#include "platform/SystemFolders.h"
#include "platform/Thread.h"
#include "shell/ShellApplication.h"

namespace {

// Never reached: it keeps the recursion from being taken for an endless one.
volatile unsigned long deepest = ~0UL;

// Each call keeps a frame of its own, so the stack runs out.
[[gnu::noinline]] unsigned long Recurse(unsigned long depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == deepest)
        return 0;
    return Recurse(depth + 1) + static_cast<unsigned long>(frame[0]);
}

}  // namespace

int main(int argc, char** argv) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (argc < 2 || !tq::UserStateFolder() ||
        !tq::InstallCrashReports(*tq::UserStateFolder() / "Tarquil"))
        return 2;
    tq::ShellApplication application(argc, argv);
    if (std::strcmp(argv[1], "segv") == 0) {
        // Raised rather than caused: a null store is stopped first by the
        // undefined-behaviour checks of a sanitized build.
        std::raise(SIGSEGV);
    } else if (std::strcmp(argv[1], "event") == 0) {
        QTimer::singleShot(0, [] { throw std::runtime_error("thrown by a handler"); });
        return QApplication::exec();
    } else if (std::strcmp(argv[1], "terminate") == 0) {
        std::terminate();
    } else if (std::strcmp(argv[1], "thread-overflow") == 0) {
        tq::Thread worker([] { Recurse(0); });
        worker.Join();
    }
    return 3;
}
