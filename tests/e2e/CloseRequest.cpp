// Asks a window to close as a window manager's close box does: the
// WM_DELETE_WINDOW message of WM_PROTOCOLS, sent to the window. Usage:
// tq_close_request <window id>, with DISPLAY naming the display.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// XCB hands over replies and errors as malloc'd blocks that the caller must free. This deleter
// serves both, and unique_ptr skips it for null.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    // The 0 is only_if_exists: a name the server does not know yet is created, so a missing atom
    // does not come back as none.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tq_close_request <window id>\n", stderr);
        return 2;
    }
    char* end = nullptr;
    // Base 0 accepts the id as decimal or 0x hex: "0x10" and "16" both give 16.
    const unsigned long window = std::strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0') {
        std::fputs("tq_close_request: not a window id\n", stderr);
        return 2;
    }
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    // xcb_connect returns a non-null object even when it fails, so only this check tells, and that
    // object still needs xcb_disconnect.
    if (xcb_connection_has_error(connection.get())) {
        std::fputs("tq_close_request: no display\n", stderr);
        return 1;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = Atom(connection.get(), "WM_PROTOCOLS");
    message.data.data32[0] = Atom(connection.get(), "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent =
        xcb_send_event_checked(connection.get(), 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&message));
    // Waits for the server's answer, which also flushes the queued event; without it the program
    // could disconnect with the event unsent. Null means no error.
    if (const std::unique_ptr<xcb_generic_error_t, FreeReply> error(
            xcb_request_check(connection.get(), sent));
        error) {
        std::fprintf(stderr, "tq_close_request: X error %d\n", error->error_code);
        return 1;
    }
    return 0;
}
