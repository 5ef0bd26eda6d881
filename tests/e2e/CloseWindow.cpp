// Asks an X window to close as a window manager's close button does (the
// WM_DELETE_WINDOW message): the display test's hand on the title bar, for a
// display that runs no window manager. Usage: tq_close_window <window id>.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Interns the name with a full round trip to the server, and gives XCB_ATOM_NONE when no reply
// comes.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    // With a wrong argument count nothing is parsed and end stays null; the argc test that opens
    // the next condition stops it before *end is read.
    const unsigned long window = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
    // Trailing characters are refused ("12x" stops at the x), and so is 0, which names no window
    // in X.
    if (argc != 2 || end == argv[1] || *end != '\0' || window == 0) {
        std::fputs("usage: tq_close_window <window id>\n", stderr);
        return 2;
    }
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get())) {
        std::fputs("tq_close_window: no display\n", stderr);
        return 1;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the server treat the data as five 32-bit values, so it must match the data32
    // member filled below.
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = Atom(connection.get(), "WM_PROTOCOLS");
    message.data.data32[0] = Atom(connection.get(), "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    const xcb_void_cookie_t sent =
        xcb_send_event_checked(connection.get(), 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&message));
    // The deleter is a function pointer here, so it has to be passed along with the error.
    if (const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection.get(), sent), &std::free);
        error) {
        std::fprintf(stderr, "tq_close_window: no window %lu\n", window);
        return 1;
    }
    return 0;
}
