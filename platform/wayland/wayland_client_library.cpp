/*
 * Looks up the functions of libwayland-client and libwayland-cursor by name and stores their
 * addresses in one shared table, which the header's macros put behind the usual wl_ names. Each
 * loader asks for all its symbols first and takes a single verdict from Complete at the end, and
 * LoadClientLibrary joins the two verdicts into one answer.
 */
#include "platform/wayland/wayland_client_library.h"

#include "platform/dynamic/dynamic_library.h"

namespace wayland {

// Zero-initialised, so an entry is null until a Find stores an address in it.
ClientLibrary client{};

namespace {

constexpr const char* kNoWayland = "no Wayland display can be used";

bool LoadClient() {
    dynamic::Library so("libwayland-client.so.0");
    so.Find("wl_display_connect", &client.displayConnect);
    so.Find("wl_display_disconnect", &client.displayDisconnect);
    so.Find("wl_display_get_fd", &client.displayGetFd);
    so.Find("wl_display_get_error", &client.displayGetError);
    so.Find("wl_display_get_protocol_error", &client.displayGetProtocolError);
    so.Find("wl_display_dispatch_pending", &client.displayDispatchPending);
    so.Find("wl_display_flush", &client.displayFlush);
    so.Find("wl_display_roundtrip", &client.displayRoundtrip);
    so.Find("wl_display_prepare_read", &client.displayPrepareRead);
    so.Find("wl_display_read_events", &client.displayReadEvents);
    so.Find("wl_display_cancel_read", &client.displayCancelRead);
    so.Find("wl_log_set_handler_client", &client.logSetHandlerClient);
    so.Find("wl_proxy_marshal_flags", &client.proxyMarshalFlags);
    so.Find("wl_proxy_add_listener", &client.proxyAddListener);
    so.Find("wl_proxy_get_version", &client.proxyGetVersion);
    so.Find("wl_proxy_destroy", &client.proxyDestroy);
    so.Find("wl_proxy_set_user_data", &client.proxySetUserData);
    so.Find("wl_proxy_get_user_data", &client.proxyGetUserData);
    return so.Complete(kNoWayland);
}

bool LoadCursor() {
    dynamic::Library so("libwayland-cursor.so.0");
    so.Find("wl_cursor_theme_load", &client.cursorThemeLoad);
    so.Find("wl_cursor_theme_destroy", &client.cursorThemeDestroy);
    so.Find("wl_cursor_theme_get_cursor", &client.cursorThemeGetCursor);
    so.Find("wl_cursor_image_get_buffer", &client.cursorImageGetBuffer);
    return so.Complete(kNoWayland);
}

}  // namespace

bool LoadClientLibrary() {
    // Initialised once, even when several threads call at the same time, so a failure is kept as
    // well and no later call tries again. The && leaves the cursor library unopened when the
    // client library has failed.
    static const bool loaded = LoadClient() && LoadCursor();
    return loaded;
}

}  // namespace wayland
