// The whole process's start-up as a user sees it: from the exec of the
// program until the X server has mapped its main frame: the first top-level
// window whose title holds the text given (with a profile that does not show
// the single-formula frame). Prints the milliseconds and ends the program.
// Usage: startup_time <title text> <program> [arguments...], with DISPLAY
// naming a display without a window manager. scripts/startup-time.sh runs it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: startup_time <title> <program> [arguments...]\n", stderr);
        return 2;
    }
    const std::string wanted = argv[1];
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

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0)
        return 1;
    int status = 0;
    for (;;) {
        const std::unique_ptr<xcb_generic_event_t, FreeReply> event(xcb_wait_for_event(x));
        if (!event) {
            std::fputs("startup_time: the display went away\n", stderr);
            break;
        }
        // A window mapped before its title is set counts once the title comes.
        const std::uint8_t type = event->response_type & 0x7F;
        xcb_window_t window = XCB_WINDOW_NONE;
        if (type == XCB_MAP_NOTIFY) {
            window = reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window;
            const std::uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, &watch);
            xcb_flush(x);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (changed->atom == XCB_ATOM_WM_NAME)
                window = changed->window;
        }
        if (window == XCB_WINDOW_NONE || Title(x, window).find(wanted) == std::string::npos)
            continue;
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        std::printf("%.1f\n", took.count());
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
        return 0;
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return 1;
}
