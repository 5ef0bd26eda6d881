// The whole process's start-up as a user sees it: from the exec of the
// program until the X server has mapped its main frame: the first top-level
// window whose title holds the text given (with a profile that does not show
// the single-formula frame). Prints the milliseconds, then, when
// TARQUIL_STARTUP_STEPS is set (the program then marks its steps on its
// standard error), "step <name> <ms>" for each step from the exec, the
// first paint's included, and last "rss <kB>", the program's resident memory
// once it is shown (after its first paint when the steps are marked). Ends
// the program.
// Usage: startup_time <title text> <program> [arguments...], with DISPLAY
// naming a display without a window manager. scripts/startup-time.sh runs it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kStepPrefix[] = "tarquil-step ";
// How long the first paint's mark may come after the map.
constexpr int kPaintWaitMs = 10000;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

std::string Title(xcb_connection_t* connection, xcb_window_t window) {
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr));
    if (!reply)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

// The monotonic clock in nanoseconds, the clock of the program's marks.
long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The program's standard error: step marks are kept, the rest passed on.
class StepReader {
public:
    // False at the end of the pipe.
    bool Read(int fd) {
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        pending_.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (line.rfind(kStepPrefix, 0) != 0) {
                std::fprintf(stderr, "%s\n", line.c_str());
                continue;
            }
            const std::string rest = line.substr(std::strlen(kStepPrefix));
            const std::size_t space = rest.find(' ');
            if (space != std::string::npos && !Has(rest.substr(0, space)))
                steps_.emplace_back(rest.substr(0, space), std::atoll(rest.c_str() + space + 1));
        }
        return true;
    }
    bool Has(const std::string& name) const {
        for (const auto& step : steps_)
            if (step.first == name)
                return true;
        return false;
    }
    // Each step's first mark, in the order marked.
    const std::vector<std::pair<std::string, long long>>& Steps() const { return steps_; }

private:
    std::string pending_;
    std::vector<std::pair<std::string, long long>> steps_;
};

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: startup_time <title> <program> [arguments...]\n", stderr);
        return 2;
    }
    const std::string wanted = argv[1];
    const bool stepsWanted = getenv("TARQUIL_STARTUP_STEPS") != nullptr;
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get())) {
        std::fputs("startup_time: no display\n", stderr);
        return 1;
    }
    xcb_connection_t* x = connection.get();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // Before the exec, so that no map goes unseen.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return 1;
    Descriptor errors(ends[0]);
    Descriptor errorsEnd(ends[1]);

    const long long startNs = MonotonicNs();
    const pid_t child = fork();
    if (child == 0) {
        dup2(errorsEnd.Get(), STDERR_FILENO);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0)
        return 1;
    errorsEnd.Reset();

    StepReader steps;
    double mappedMs = -1;
    const int xfd = xcb_get_file_descriptor(x);
    for (;;) {
        const bool painted = !stepsWanted || steps.Has("painted");
        if (mappedMs >= 0 && (painted || errors.Get() < 0))
            break;
        // Until the map, as long as the display lasts; after it, a while for the paint.
        pollfd watched[2] = {{xfd, POLLIN, 0}, {errors.Get(), POLLIN, 0}};
        const int ready = poll(watched, 2, mappedMs >= 0 ? kPaintWaitMs : -1);
        if (ready == 0)
            break;
        if (ready < 0)
            continue;
        if (watched[1].revents != 0 && !steps.Read(errors.Get()))
            errors.Reset();
        for (;;) {
            const std::unique_ptr<xcb_generic_event_t, FreeReply> event(xcb_poll_for_event(x));
            if (!event)
                break;
            // A window mapped before its title is set counts once the title comes.
            const std::uint8_t type = event->response_type & 0x7F;
            xcb_window_t window = XCB_WINDOW_NONE;
            if (type == XCB_MAP_NOTIFY) {
                window = reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window;
                const std::uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, &watch);
                xcb_flush(x);
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* changed =
                    reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                if (changed->atom == XCB_ATOM_WM_NAME)
                    window = changed->window;
            }
            if (mappedMs >= 0 || window == XCB_WINDOW_NONE ||
                Title(x, window).find(wanted) == std::string::npos)
                continue;
            mappedMs = static_cast<double>(MonotonicNs() - startNs) / 1e6;
        }
        if (xcb_connection_has_error(x)) {
            std::fputs("startup_time: the display went away\n", stderr);
            break;
        }
    }
    int status = 0;
    if (mappedMs < 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return 1;
    }
    std::printf("%.1f\n", mappedMs);
    for (const auto& [name, at] : steps.Steps())
        std::printf("step %s %.1f\n", name.c_str(), static_cast<double>(at - startNs) / 1e6);
    std::printf("rss %ld\n", ResidentKb(child));
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    return 0;
}
