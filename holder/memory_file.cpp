#include "holder/memory_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Executable memory files are asked for by name on kernels that tell them
// from the others (6.3 on); older ones refuse the flag, and make them so.
constexpr unsigned kExecutable = 0x0010U;

bool CopyAll(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = write(to, buffer + written, static_cast<size_t>(got - written));
            if (put < 0 && errno != EINTR) return false;
            if (put > 0) written += put;
        }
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
