/*
 * Writes a report file with a reason and a backtrace when the process dies of a fatal signal or
 * std::terminate. InstallCrashReports does the work that is unfit for a signal handler beforehand
 * and leaves the results in one shared record, then installs the handlers. From there a crash
 * leads to WriteCrashReport, which names and creates the file from that record, and then to the
 * signal's default action. The code on that path works with fixed buffers and plain system calls,
 * because the heap may be damaged or locked at that moment; changes to it must keep to this.
 */
#include "platform/CrashReports.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace tq {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Frames beyond this depth are left out of the backtrace.
constexpr int kMaxFrames = 64;
constexpr int kMaxSuffix = 1000;

// What the handlers read, set once before they are installed: a handler can
// be given nothing else.
struct Prepared {
    // Until this is true WriteCrashReport returns without doing anything.
    bool ready = false;
    char folder[PATH_MAX] = {};
    // Seconds east of UTC, taken once at installation, since localtime_r must not be called in a
    // signal handler.
    long utcOffset = 0;
};
Prepared prepared;
// Room for a handler: backtrace(3) and the report's few buffers.
constexpr std::size_t kSignalStackBytes = 64 * 1024;
// The first thread's stack for the handlers, so that a stack overflow can
// still be reported.
alignas(16) std::array<char, kSignalStackBytes> alternateStack;

// The position `at` stays on the terminating zero, so calls can be chained on one buffer. Text
// that does not fit is cut; the size must be at least 1.
void Append(char* out, std::size_t size, std::size_t& at, const char* text) {
    while (*text && at + 1 < size)
        out[at++] = *text++;
    out[at] = '\0';
}

// Digits are gathered from the last to the first and copied out in reverse: 7 with width 2 gives
// 07. The width is a minimum, so longer numbers keep their digits, and a negative value is written
// as zero.
void AppendDigits(char* out, std::size_t size, std::size_t& at, long value, int width) {
    char digits[24];
    int count = 0;
    unsigned long rest = value < 0 ? 0UL : static_cast<unsigned long>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && count < 20);
    while (count < width && count < 20)
        digits[count++] = '0';
    while (count > 0 && at + 1 < size)
        out[at++] = digits[--count];
    out[at] = '\0';
}

void WriteAll(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        // An error or a write of nothing ends the attempt, so a full disk cannot hold the handler
        // in this loop.
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

void ResetToDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// Builds a reason such as "fatal signal 11 (SIGSEGV)" on the stack, without the printf family,
// which is not meant for signal handlers.
extern "C" void OnFatalSignal(int signal) {
    char reason[64];
    std::size_t at = 0;
    Append(reason, sizeof reason, at, "fatal signal ");
    AppendDigits(reason, sizeof reason, at, signal, 1);
    Append(reason, sizeof reason, at, " (");
    Append(reason, sizeof reason, at, SignalName(signal));
    Append(reason, sizeof reason, at, ")");
    WriteCrashReport(reason);
    // The default action ends the process: at once for a raised signal, on
    // returning to the faulting instruction for a fault.
    ResetToDefault(signal);
    ::raise(signal);
}

[[noreturn]] void OnTerminate() {
    AbortWithCrashReport("std::terminate");
}

}  // namespace

// Gives, for time 0 with offset 0, 19700101-000000.dmp, and with suffix 2 19700101-000000-2.dmp;
// suffix 1 is not shown.
void FormatCrashReportName(char* name, std::size_t size, std::time_t utc, long utcOffset,
                           int suffix) {
    // Days to a civil date, by integer arithmetic alone (Gregorian calendar).
    const long long local = static_cast<long long>(utc) + utcOffset;
    long long days = local / 86400;
    long long seconds = local % 86400;
    // Division rounds towards zero, so a time before 1970 needs a step back: -1 becomes second
    // 86399 of day -1.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Moves day 0 from 1 January 1970 to 1 March of year 0. With years starting in March, the leap
    // day falls at the end of a year.
    days += 719468;
    // An era is 400 years, or 146097 days. For time 0, day 719468 lies in era 4 as day 135080,
    // which is year 369 of the era and day 306 of that year.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and each run of five from there has 153 days. Day 306 gives
    // index 10 and day 1, thus 1 January.
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February belong to the March-based year before, hence the added one: 369 + 1600
    // + 1 = 1970.
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    std::size_t at = 0;
    name[0] = '\0';
    AppendDigits(name, size, at, static_cast<long>(year), 4);
    AppendDigits(name, size, at, static_cast<long>(month), 2);
    AppendDigits(name, size, at, static_cast<long>(day), 2);
    Append(name, size, at, "-");
    AppendDigits(name, size, at, static_cast<long>(seconds / 3600), 2);
    AppendDigits(name, size, at, static_cast<long>(seconds / 60 % 60), 2);
    AppendDigits(name, size, at, static_cast<long>(seconds % 60), 2);
    if (suffix > 1) {
        Append(name, size, at, "-");
        AppendDigits(name, size, at, suffix, 1);
    }
    Append(name, size, at, ".dmp");
}

// Returns an open descriptor that the caller must close, or -1.
int CreateCrashReportFile(const char* folder, std::time_t utc, long utcOffset) {
    for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
        char name[kCrashReportNameSize];
        FormatCrashReportName(name, sizeof name, utc, utcOffset, suffix);
        char path[PATH_MAX + kCrashReportNameSize];
        std::size_t at = 0;
        path[0] = '\0';
        Append(path, sizeof path, at, folder);
        Append(path, sizeof path, at, "/");
        Append(path, sizeof path, at, name);
        // O_EXCL makes creation itself the test for a free name, so two crashes in the same second
        // get different files. Just a taken name leads to the next suffix; another error would
        // recur and ends the search.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// An alternate stack belongs to one thread, so the object must be made and destroyed on the thread
// it serves.
ThreadSignalStack::ThreadSignalStack()
    : memory_(std::make_unique_for_overwrite<char[]>(kSignalStackBytes)) {
    stack_t stack{};
    stack.ss_sp = memory_.get();
    stack.ss_size = kSignalStackBytes;
    set_ = ::sigaltstack(&stack, &previous_) == 0;
}

ThreadSignalStack::~ThreadSignalStack() {
    if (!set_)
        return;
    // A thread without one had it disabled; restoring that state also stops
    // the kernel from using memory that is about to be freed.
    if ((previous_.ss_flags & SS_DISABLE) != 0) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    } else {
        ::sigaltstack(&previous_, nullptr);
    }
}

void WriteCrashReport(const char* reason) {
    if (!prepared.ready)
        return;
    // The calls below may change errno, which the interrupted code or the caller may still need.
    const int saved = errno;
    const int fd = CreateCrashReportFile(prepared.folder, ::time(nullptr), prepared.utcOffset);
    if (fd >= 0) {
        WriteAll(fd, "Tarquil crash report\nreason: ");
        WriteAll(fd, reason);
        WriteAll(fd, "\nbacktrace:\n");
        void* frames[kMaxFrames];
        // The symbols go straight to the descriptor, because backtrace_symbols would allocate
        // memory.
        const int count = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
        ::close(fd);
    }
    errno = saved;
}

void AbortWithCrashReport(const char* reason) {
    WriteCrashReport(reason);
    // Without this, abort would raise SIGABRT into OnFatalSignal and a second report would be
    // written.
    ResetToDefault(SIGABRT);
    std::abort();
}

bool InstallCrashReports(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    ::chmod(folder.c_str(), 0700);
    // Judges the outcome rather than the calls above, so a folder that already exists is fine. The
    // length must be below PATH_MAX to leave room for the terminating zero of the copy.
    if (!std::filesystem::is_directory(folder, error) || folder.native().size() >= PATH_MAX)
        return false;
    std::strcpy(prepared.folder, folder.c_str());
    const std::time_t now = ::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    prepared.utcOffset = local.tm_gmtoff;
    // The first call loads what backtrace needs, which a handler must not do.
    void* frames[1];
    ::backtrace(frames, 1);
    // Set once the record is complete and before the first handler can run.
    prepared.ready = true;

    // This covers the calling thread; others need a ThreadSignalStack of their own.
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK lets the handler run when the normal stack is used up. SA_RESETHAND restores the
    // default action on entry, so the same fault inside the handler ends the process instead of
    // starting the handler again.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (const int signal : kFatalSignals)
        ::sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
    return true;
}

}  // namespace tq
