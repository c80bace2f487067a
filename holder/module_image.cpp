/*
 * Copies the running program through /proc/self/exe, then leaves that copy only its owner's
 * execute bit.
 */
#include "holder/module_image.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "holder/memory_file.h"

int MakeModuleImage() {
    const int image = CopyIntoMemory("/proc/self/exe", true);
    if (image < 0) return -1;
    if (fchmod(image, S_IXUSR) != 0) {
        // close may change errno, so the error of fchmod is kept across it.
        const int error = errno;
        close(image);
        errno = error;
        return -1;
    }
    return image;
}
