#include "holder/display_server.h"

#include <X11/Xatom.h>
#include <netdb.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

std::optional<pid_t> PeerProcess(int descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) return std::nullopt;
    return peer.pid;
}

void ServerIdentity::Learn(Display* display) {
    server_ = PeerProcess(ConnectionNumber(display));
    if (server_) return;
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return;
    static const char kHex[] = "0123456789abcdef";
    for (unsigned char byte : bytes) {
        token_ += kHex[byte >> 4];
        token_ += kHex[byte & 15];
    }
    tokenName_ = "_SCURRIMPS_LOCK_" + std::to_string(getpid());
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, tokenName_.c_str(), False), XA_STRING,
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(token_.data()),
                    static_cast<int>(token_.size()));
    XSync(display, False);
}

bool ServerIdentity::Same(int descriptor) const { return server_ && PeerProcess(descriptor) == server_; }

bool ServerIdentity::Same(Display* display) const {
    if (server_) return Same(ConnectionNumber(display));
    if (token_.empty()) return true;  // nothing to tell it by: as any client would
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(display, tokenName_.c_str(), True);
    const bool same = name != None &&
                      XGetWindowProperty(display, DefaultRootWindow(display), name, 0, 16, False, XA_STRING, &type,
                                         &format, &count, &after, &data) == Success &&
                      data != nullptr && format == 8 && std::string(reinterpret_cast<char*>(data), count) == token_;
    if (data != nullptr) XFree(data);
    return same;
}

namespace {

bool Connects(int family, const sockaddr* address, socklen_t size) {
    const int probe = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return true;  // short of descriptors: no sign the server went
    const bool taken = connect(probe, address, size) == 0;
    close(probe);
    return taken;
}

bool LocalAnswers(const std::string& number) {
    const std::string path = "/tmp/.X11-unix/X" + number;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // the abstract name first, as Xlib does, then the file
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    if (Connects(AF_UNIX, reinterpret_cast<sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size()))) {
        return true;
    }
    std::memset(address.sun_path, 0, sizeof address.sun_path);
    std::memcpy(address.sun_path, path.data(), path.size());
    return Connects(AF_UNIX, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

bool RemoteAnswers(const std::string& host, const std::string& number) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + std::atoi(number.c_str()));
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool answers = false;
    for (addrinfo* each = found; each != nullptr && !answers; each = each->ai_next) {
        answers = Connects(each->ai_family, each->ai_addr, each->ai_addrlen);
    }
    freeaddrinfo(found);
    return answers;
}

}  // namespace

bool DisplayAnswers(const char* displayName) {
    const std::string name = displayName != nullptr ? displayName : "";
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = name.substr(0, colon);
    const std::string rest = name.substr(colon + 1);
    const std::string number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    if (host.rfind("unix/", 0) == 0) host.clear();  // unix/HOST names a local socket too
    if (host.empty() || host == "unix") return LocalAnswers(number);
    return RemoteAnswers(host, number);
}
