// Which X server the lock holds, and whether the display still has one. A
// lock reconnects only to the server it began on: a server started anew on
// the same display name is another session's, and the old lock ends (its
// own server is gone). A server that answers but takes no client now (every
// slot taken) is the lock's still, and is asked again.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>

class ServerIdentity {
public:
    // The server on the other end of the display's first connection: its
    // process on a local socket, else a token of the lock's own put on the
    // root window.
    void Learn(Display* display);
    bool Same(Display* display) const;
    // By its process alone, for a connection that cannot read the token;
    // false for a remote display, whose server has no process to tell.
    bool KnownByPeer() const { return server_.has_value(); }
    bool Same(int descriptor) const;

private:
    std::optional<pid_t> server_;
    std::string tokenName_, token_;
};

// The server's process at the other end of a local connection.
std::optional<pid_t> PeerProcess(int descriptor);

// A connection to the display's socket is taken (the server may then refuse
// the client); false when nothing listens there any more.
bool DisplayAnswers(const char* displayName);
