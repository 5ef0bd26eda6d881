#pragma once
// A text report (what happened, a backtrace) written when the program
// crashes: on a fatal signal (handled on a stack of its own), on
// std::terminate, and by the application for an exception that escapes an
// event handler. The report is YYYYMMDD-HHMMSS.dmp in local time, -2, -3 ...
// added when that name is taken, mode 0600. Everything the handlers need is
// prepared beforehand; they make only async-signal-safe calls. The process
// then ends as it would have without them.
//
// A signal stack belongs to one thread: InstallCrashReports gives the
// calling thread its own, and every other thread needs a ThreadSignalStack,
// or an overflow of its stack ends the process without a report.

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <memory>

namespace tq {

// Makes `folder` (0700) when needed, keeps its path and the local time's
// offset from UTC, and installs the handlers. False, installing nothing,
// when the folder cannot be had.
bool InstallCrashReports(const std::filesystem::path& folder);

// The calling thread's stack for the handlers, for the object's life; the
// thread's previous one is restored after. Made and destroyed on that thread.
class ThreadSignalStack {
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    std::unique_ptr<char[]> memory_;
    stack_t previous_{};
    bool set_ = false;
};

// Writes a report whose reason is `reason` and a backtrace of the caller;
// nothing when reports were not installed. Async-signal-safe.
void WriteCrashReport(const char* reason);

// Writes a report, then ends the process by SIGABRT without a second one.
[[noreturn]] void AbortWithCrashReport(const char* reason);

// The pieces, for tests. `name` receives "YYYYMMDD-HHMMSS" for the local
// time `utc` + `utcOffset` seconds, then "-<suffix>" when suffix > 1, then
// ".dmp" and a NUL; `size` must be at least kCrashReportNameSize.
inline constexpr std::size_t kCrashReportNameSize = 32;
void FormatCrashReportName(char* name, std::size_t size, std::time_t utc, long utcOffset,
                           int suffix);
// Creates a new report file in `folder` for that time: the first name not
// taken. The descriptor, or -1.
int CreateCrashReportFile(const char* folder, std::time_t utc, long utcOffset);

}  // namespace tq
