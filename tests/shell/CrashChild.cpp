// Crashes as its argument says, with the program's crash reports installed
// in $XDG_STATE_HOME/Tarquil: "segv" writes through a null pointer, "event"
// throws from an event handler, "terminate" calls std::terminate. No core
// file is left.

#include <sys/resource.h>

#include <QTimer>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/CrashReports.h"
#include "platform/SystemFolders.h"
#include "shell/ShellApplication.h"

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
    }
    return 3;
}
