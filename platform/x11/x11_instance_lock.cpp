/*
 * Decides whether a saver of this user runs on an X server by joining two claims, a selection on
 * the server and a locked file on disk. HoldInstanceMark reads the token on the selection owner's
 * window, and MarkFileHeld tests the lock on the file of that name. When that finds no running
 * copy, the process's own file is made and locked first, and only then does OwnSelection publish
 * its token. InstanceLockDirectory finds a directory for the files whose owner and write
 * permissions have been checked.
 */
#include "platform/x11/x11_instance_lock.h"

#include <X11/Xatom.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace x11 {
namespace {

constexpr std::size_t kTokenBytes = 16;
constexpr std::string_view kMarkPrefix = "scurrimps-saver-";
constexpr std::string_view kMarkSuffix = ".lock";
constexpr const char* kMarkProperty = "_SCURRIMPS_SAVER_MARK";

std::string ErrorText(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string MarkPath(const std::string& directory, std::string_view token) {
    return directory + "/" + std::string(kMarkPrefix) + std::string(token) + std::string(kMarkSuffix);
}

// An open-file-description lock: one per open of the file, so that two opens
// in one process are told apart just as two processes are.
bool LockWhole(int fd) {
    // l_start and l_len stay zero, and a zero length reaches to the end of the file however long
    // it is, so an empty mark file is covered too. l_pid must be zero for this kind of lock.
    // F_OFD_SETLK does not wait: a lock held elsewhere makes it fail at once.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool IsFileOfThisUser(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid();
}

std::string FreshToken() {
    unsigned char bytes[kTokenBytes];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return {};
    static const char kDigits[] = "0123456789abcdef";
    std::string token;
    // High half first: the byte 0x3F gives "3f", so 16 bytes give the 32 digits that IsMarkToken
    // asks for.
    for (unsigned char byte : bytes) {
        token += kDigits[byte >> 4];
        token += kDigits[byte & 0xF];
    }
    return token;
}

// Mark files that no running copy holds, left by copies that have ended.
// Only finished names are looked at: a copy holds its file locked from
// before it has that name.
void RemoveEndedMarks(const std::string& directory) {
    DIR* folder = opendir(directory.c_str());
    if (folder == nullptr) return;
    const int folderFd = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        std::string_view name = entry->d_name;
        // The exact length, 16 + 32 + 5 = 53, keeps the substr calls below in range. A file still
        // being made has a leading dot and no suffix, 49 characters, and is passed over here.
        if (name.size() != kMarkPrefix.size() + 2 * kTokenBytes + kMarkSuffix.size()) continue;
        if (name.substr(0, kMarkPrefix.size()) != kMarkPrefix) continue;
        if (!IsMarkToken(name.substr(kMarkPrefix.size(), 2 * kTokenBytes))) continue;
        // A write lock needs a descriptor open for writing. O_NOFOLLOW refuses a symbolic link,
        // and O_NONBLOCK keeps special files such as a FIFO from holding up the open.
        int fd = openat(folderFd, entry->d_name, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        // Getting the lock shows that no other open holds it; the name goes while the lock is
        // still ours, and close then drops it.
        if (IsFileOfThisUser(fd) && LockWhole(fd)) unlinkat(folderFd, entry->d_name, 0);
        close(fd);
    }
    closedir(folder);
}

// The token that the window's mark property holds; empty when it holds none.
std::string TokenOf(Display* display, Window window, Atom property) {
    XSync(display, False);  // errors of earlier requests still reach the backend's handler
    // The window is another client's and may be gone; Xlib's default handler would end the process
    // on that error, while here the token just stays empty.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string token;
    // The length counts 32-bit units, so up to 128 bytes are fetched. A longer property leaves
    // after above zero and is refused here; one of 33 to 128 bytes is refused by IsMarkToken
    // below.
    if (XGetWindowProperty(display, window, property, 0, 2 * kTokenBytes, False, XA_STRING, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_STRING && format == 8 && after == 0 && data != nullptr) {
        token.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    XSync(display, False);
    XSetErrorHandler(previous);
    return IsMarkToken(token) ? token : std::string();
}

// The window that owns the selection for this process: never mapped, it
// lives as long as the connection.
bool OwnSelection(Display* display, Atom selection, Atom property, const std::string& token) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                                  CopyFromParent, CWOverrideRedirect, &attributes);
    // The token is on the window before the window owns the selection, so no one finds an owner
    // without it.
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(token.data()), static_cast<int>(token.size()));
    XSetSelectionOwner(display, selection, window, CurrentTime);
    // XSetSelectionOwner gets no reply, so asking for the owner is the way to learn whether it
    // took effect.
    return XGetSelectionOwner(display, selection) == window;
}

}  // namespace

bool IsPrivateDirectory(const std::string& path, std::string* error) {
    struct stat status {};
    // lstat looks at a link itself, so a symbolic link to a directory fails the next test.
    if (lstat(path.c_str(), &status) != 0) {
        *error = ErrorText(path);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        *error = path + ": not a directory";
        return false;
    }
    if (status.st_uid != geteuid()) {
        *error = path + ": owned by another user";
        return false;
    }
    // Others may read but not write: mode 0755 passes, 0775 does not.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *error = path + ": writable by other users";
        return false;
    }
    return true;
}

std::string InstanceLockDirectory(std::string* error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path would mean another directory for each working directory, and copies would
    // miss each other's files.
    if (runtime != nullptr && runtime[0] == '/') {
        std::string ignored;
        if (IsPrivateDirectory(runtime, &ignored)) return runtime;
    }
    std::string fallback = "/tmp/scurrimps-" + std::to_string(geteuid());
    // An existing directory is normal after the first run, but anyone can make a name in /tmp, so
    // the check below covers both cases.
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = ErrorText(fallback);
        return {};
    }
    if (!IsPrivateDirectory(fallback, error)) return {};
    return fallback;
}

// The token becomes part of a path, also when it was read from another client's window; allowing
// digits and a to f alone keeps slashes and dots out.
bool IsMarkToken(std::string_view text) {
    if (text.size() != 2 * kTokenBytes) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

MarkFile HoldMarkFile(const std::string& directory) {
    MarkFile mark;
    RemoveEndedMarks(directory);
    const std::string token = FreshToken();
    if (token.empty()) {
        mark.error = ErrorText("random token");
        return mark;
    }
    // made under a name of its own and locked before it takes the mark's name
    const std::string making = directory + "/." + std::string(kMarkPrefix) + token;
    int fd = open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        mark.error = ErrorText(making);
        return mark;
    }
    // The lock belongs to the open file, not to its name, so it survives the rename.
    if (!LockWhole(fd) || rename(making.c_str(), MarkPath(directory, token).c_str()) != 0) {
        // The text is built before unlink and close, which could change errno.
        mark.error = ErrorText(MarkPath(directory, token));
        unlink(making.c_str());
        close(fd);
        return mark;
    }
    mark.token = token;  // fd stays open, and the lock held, until the process ends
    return mark;
}

bool MarkFileHeld(const std::string& directory, std::string_view token) {
    if (!IsMarkToken(token)) return false;
    int fd = open(MarkPath(directory, token).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool held = false;
    if (IsFileOfThisUser(fd)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // F_OFD_GETLK takes no lock: it sets l_type to F_UNLCK when the lock could be had, else
        // describes the one in the way. As this is an open of its own, even a lock held by this
        // same process shows. A failed call counts as not held.
        held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    }
    close(fd);
    return held;
}

namespace {

// One mark file a process: a lock that takes the mark again on a new
// connection names the file it holds already.
const MarkFile& MarkFileOfThisProcess(const std::string& directory) {
    static std::string heldIn;
    static MarkFile held;
    // A failed attempt leaves the token empty, so the next call tries again.
    if (held.token.empty() || heldIn != directory) {
        held = HoldMarkFile(directory);
        heldIn = directory;
    }
    return held;
}

}  // namespace

InstanceMark HoldInstanceMark(Display* display, const std::string& directory) {
    InstanceMark mark;
    const std::string selectionName = "_SCURRIMPS_SAVER_" + std::to_string(geteuid());
    const Atom selection = XInternAtom(display, selectionName.c_str(), False);
    const Atom property = XInternAtom(display, kMarkProperty, False);

    XGrabServer(display);
    const Window owner = XGetSelectionOwner(display, selection);
    // An owner alone does not count: if its file is not held locked in this directory, the
    // selection is taken over.
    if (owner != None && MarkFileHeld(directory, TokenOf(display, owner, property))) {
        mark.previousInstance = true;
    } else {
        const MarkFile& file = MarkFileOfThisProcess(directory);
        if (file.token.empty()) {
            mark.error = file.error;
        } else {
            mark.held = OwnSelection(display, selection, property, file.token);
            if (!mark.held) mark.error = "the X server gave the selection " + selectionName + " to another client";
        }
    }
    XUngrabServer(display);
    // Without this the ungrab could stay in Xlib's buffer, and the other clients would stay
    // frozen.
    XSync(display, False);
    return mark;
}

}  // namespace x11
