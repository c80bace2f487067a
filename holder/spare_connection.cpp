#include "holder/spare_connection.h"

#include <poll.h>
#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "holder/display_server.h"

namespace {

constexpr int kRetakeMs = 80;

std::uint32_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

SpareConnection::~SpareConnection() { Close(); }

void SpareConnection::Close() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    connection_ = nullptr;
    window_ = empty_ = blank_ = 0;
    keyboard_ = pointer_ = false;
}

bool SpareConnection::Alive() const { return connection_ != nullptr && xcb_connection_has_error(connection_) == 0; }

bool SpareConnection::Open(const char* authorityPath, const ServerIdentity& server) {
    if (Alive()) return true;
    Close();
    // libxcb reads the authority file that the variable names, as Xlib does
    const char* named = std::getenv("XAUTHORITY");
    const std::optional<std::string> before = named != nullptr ? std::optional<std::string>(named) : std::nullopt;
    if (authorityPath != nullptr && *authorityPath != '\0') setenv("XAUTHORITY", authorityPath, 1);
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (before) {
        setenv("XAUTHORITY", before->c_str(), 1);
    } else {
        unsetenv("XAUTHORITY");
    }
    // a remote server is believed as the lock's own: the spare is opened
    // while the lock's connection to it lives
    if (!Alive() || (server.KnownByPeer() && !server.Same(xcb_get_file_descriptor(connection_)))) {
        Close();
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        Close();
        return false;
    }
    root_ = screens.data->root;
    width_ = screens.data->width_in_pixels;
    height_ = screens.data->height_in_pixels;
    black_ = screens.data->black_pixel;
    return true;
}

void SpareConnection::Cover() {
    if (!Alive() || window_ != 0) return;
    empty_ = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, 1, empty_, root_, 1, 1);
    blank_ = xcb_generate_id(connection_);
    xcb_create_cursor(connection_, blank_, empty_, empty_, 0, 0, 0, 0, 0, 0, 0, 0);
    window_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {black_, black_, 1, XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                                    blank_};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, width_, height_, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                          XCB_CW_CURSOR,
                      values);
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
    Grab();
}

// Raised and mapped again, and the grabs asked for while not held.
void SpareConnection::Grab() {
    if (!Alive() || window_ == 0) return;
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_map_window(connection_, window_);
    xcb_grab_keyboard_cookie_t keyboard =
        xcb_grab_keyboard(connection_, 0, window_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_pointer_cookie_t pointer =
        xcb_grab_pointer(connection_, 0, window_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                         XCB_CURRENT_TIME);
    xcb_grab_keyboard_reply_t* keyboardReply = xcb_grab_keyboard_reply(connection_, keyboard, nullptr);
    xcb_grab_pointer_reply_t* pointerReply = xcb_grab_pointer_reply(connection_, pointer, nullptr);
    keyboard_ = keyboardReply != nullptr && keyboardReply->status == XCB_GRAB_STATUS_SUCCESS;
    pointer_ = pointerReply != nullptr && pointerReply->status == XCB_GRAB_STATUS_SUCCESS;
    free(keyboardReply);
    free(pointerReply);
}

void SpareConnection::Keep(int ms) {
    const std::uint32_t until = NowMs() + static_cast<std::uint32_t>(ms);
    for (;;) {
        Grab();
        // the input that comes through the grabs is dropped
        while (Alive()) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (event == nullptr) break;
            free(event);
        }
        const int left = static_cast<int>(until - NowMs());
        if (left <= 0) return;
        if (!Alive()) {
            poll(nullptr, 0, left);
            return;
        }
        pollfd wake{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&wake, 1, left < kRetakeMs ? left : kRetakeMs);
    }
}

void SpareConnection::Ungrab() {
    if (!Alive() || window_ == 0) return;
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    keyboard_ = pointer_ = false;
}

void SpareConnection::Uncover() {
    if (!Alive() || window_ == 0) return;
    Ungrab();
    xcb_destroy_window(connection_, window_);
    xcb_free_cursor(connection_, blank_);
    xcb_free_pixmap(connection_, empty_);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    window_ = empty_ = blank_ = 0;
}
