// libwayland-client and libwayland-cursor, loaded when the Wayland backend
// opens: a saver on X11 never maps them. Every file of the backend includes
// this header before any other Wayland header: the protocols' inline
// requests, and our own calls, then go through the table under the
// libraries' own names.
#pragma once

#include <wayland-client-core.h>
#include <wayland-cursor.h>

namespace wayland {

struct ClientLibrary {
    decltype(&::wl_display_connect) displayConnect;
    decltype(&::wl_display_disconnect) displayDisconnect;
    decltype(&::wl_display_get_fd) displayGetFd;
    decltype(&::wl_display_get_error) displayGetError;
    decltype(&::wl_display_get_protocol_error) displayGetProtocolError;
    decltype(&::wl_display_dispatch_pending) displayDispatchPending;
    decltype(&::wl_display_flush) displayFlush;
    decltype(&::wl_display_roundtrip) displayRoundtrip;
    decltype(&::wl_display_prepare_read) displayPrepareRead;
    decltype(&::wl_display_read_events) displayReadEvents;
    decltype(&::wl_display_cancel_read) displayCancelRead;
    decltype(&::wl_log_set_handler_client) logSetHandlerClient;
    decltype(&::wl_proxy_marshal_flags) proxyMarshalFlags;
    decltype(&::wl_proxy_add_listener) proxyAddListener;
    decltype(&::wl_proxy_get_version) proxyGetVersion;
    decltype(&::wl_proxy_destroy) proxyDestroy;
    decltype(&::wl_proxy_set_user_data) proxySetUserData;
    decltype(&::wl_proxy_get_user_data) proxyGetUserData;

    decltype(&::wl_cursor_theme_load) cursorThemeLoad;
    decltype(&::wl_cursor_theme_destroy) cursorThemeDestroy;
    decltype(&::wl_cursor_theme_get_cursor) cursorThemeGetCursor;
    decltype(&::wl_cursor_image_get_buffer) cursorImageGetBuffer;
};

// Filled by LoadClientLibrary; used only once that has answered true.
extern ClientLibrary client;

// Loads both libraries on the first call; false (said once on stderr) when
// either cannot be had: then there is no Wayland backend.
bool LoadClientLibrary();

}  // namespace wayland

#define wl_display_connect (wayland::client.displayConnect)
#define wl_display_disconnect (wayland::client.displayDisconnect)
#define wl_display_get_fd (wayland::client.displayGetFd)
#define wl_display_get_error (wayland::client.displayGetError)
#define wl_display_get_protocol_error (wayland::client.displayGetProtocolError)
#define wl_display_dispatch_pending (wayland::client.displayDispatchPending)
#define wl_display_flush (wayland::client.displayFlush)
#define wl_display_roundtrip (wayland::client.displayRoundtrip)
#define wl_display_prepare_read (wayland::client.displayPrepareRead)
#define wl_display_read_events (wayland::client.displayReadEvents)
#define wl_display_cancel_read (wayland::client.displayCancelRead)
#define wl_log_set_handler_client (wayland::client.logSetHandlerClient)
#define wl_proxy_marshal_flags (wayland::client.proxyMarshalFlags)
#define wl_proxy_add_listener (wayland::client.proxyAddListener)
#define wl_proxy_get_version (wayland::client.proxyGetVersion)
#define wl_proxy_destroy (wayland::client.proxyDestroy)
#define wl_proxy_set_user_data (wayland::client.proxySetUserData)
#define wl_proxy_get_user_data (wayland::client.proxyGetUserData)
#define wl_cursor_theme_load (wayland::client.cursorThemeLoad)
#define wl_cursor_theme_destroy (wayland::client.cursorThemeDestroy)
#define wl_cursor_theme_get_cursor (wayland::client.cursorThemeGetCursor)
#define wl_cursor_image_get_buffer (wayland::client.cursorImageGetBuffer)

#include <wayland-client-protocol.h>
