// A second connection to the lock's server, opened while the lock holds the
// screen and owning nothing there: XKillClient names a client by a resource
// of its, so no client can have this one closed. When the server closes the
// lock's own connection (and every client slot may be taken by then), this
// one covers the screen and holds the input until the lock has its own
// connection again, and then owns nothing once more. Only the lock's server
// is believed; a spare that had to make windows is killable from then on,
// and another is opened as soon as the server takes one.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

class ServerIdentity;

class SpareConnection {
public:
    SpareConnection() = default;
    ~SpareConnection();
    SpareConnection(const SpareConnection&) = delete;
    SpareConnection& operator=(const SpareConnection&) = delete;

    // Opens one when there is none alive (authorityPath: the kept X
    // authority, empty for the file Xlib would read); false when it cannot.
    bool Open(const char* authorityPath, const ServerIdentity& server);
    bool Alive() const;
    // A black window over the whole screen, on top, with both grabs asked
    // for; Keep goes on asking for them and keeping it on top for the ms given.
    void Cover();
    void Keep(int ms);
    bool HoldsInput() const { return keyboard_ && pointer_; }
    // The grabs given back first, so that the lock's connection can take them;
    // then the window and what it needed, so that it owns nothing again.
    void Ungrab();
    void Uncover();

private:
    void Close();
    void Grab();

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::uint16_t width_ = 0, height_ = 0;
    std::uint32_t black_ = 0;
    xcb_window_t window_ = 0;
    xcb_pixmap_t empty_ = 0;
    xcb_cursor_t blank_ = 0;
    bool keyboard_ = false, pointer_ = false;
};
