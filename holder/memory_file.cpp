#include "holder/memory_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

namespace {

// Executable memory files are asked for by name on kernels that tell them
// from the others (6.3 on); older ones refuse the flag, and make them so.
constexpr unsigned kExecutable = 0x0010U;

bool WriteAll(int to, const char* bytes, ssize_t size) {
    for (ssize_t written = 0; written < size;) {
        const ssize_t put = write(to, bytes + written, static_cast<size_t>(size - written));
        if (put < 0 && errno != EINTR) return false;
        if (put > 0) written += put;
    }
    return true;
}

// The kernel copies, so the holder touches no buffer of its own for it (a
// large one would stay in its resident memory for as long as it holds);
// a small one where the kernel cannot.
bool CopyAll(int from, int to) {
    for (;;) {
        const ssize_t sent = sendfile(to, from, nullptr, 1 << 20);
        if (sent == 0) return true;
        if (sent > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        break;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!WriteAll(to, buffer, got)) return false;
    }
}

}  // namespace

int CopyIntoMemory(const char* path, bool executable) {
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return -1;
    int copy = memfd_create("scurrimps", MFD_CLOEXEC | (executable ? kExecutable : 0));
    if (copy < 0 && errno == EINVAL && executable) copy = memfd_create("scurrimps", MFD_CLOEXEC);
    const bool made = copy >= 0 && CopyAll(file, copy);
    const int error = errno;
    close(file);
    if (!made) {
        if (copy >= 0) close(copy);
        errno = error;
        return -1;
    }
    return copy;
}
