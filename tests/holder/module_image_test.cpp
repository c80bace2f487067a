#include "holder/module_image.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// All of fd from its start.
std::string Contents(int fd) {
    std::string all;
    char chunk[4096];
    ssize_t got = 0;
    for (off_t at = 0; (got = pread(fd, chunk, sizeof chunk, at)) > 0; at += got) all.append(chunk, got);
    return all;
}

// The kernel makes a program that its user cannot read not dumpable: the
// image may be run by its owner and nothing else, and is the whole program,
// byte for byte.
TEST(ModuleImage, TheWholeProgramRunnableNotReadable) {
    const int image = MakeModuleImage();
    ASSERT_GE(image, 0);
    struct stat copy {}, program {};
    ASSERT_EQ(fstat(image, &copy), 0);
    ASSERT_EQ(stat("/proc/self/exe", &program), 0);
    EXPECT_EQ(copy.st_mode & 07777, static_cast<mode_t>(S_IXUSR));
    EXPECT_EQ(copy.st_size, program.st_size);
    const int programFile = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(programFile, 0);
    EXPECT_EQ(Contents(image), Contents(programFile));
    close(programFile);
    EXPECT_NE(fcntl(image, F_GETFD) & FD_CLOEXEC, 0) << "no program started later may inherit it";
    close(image);
}

}  // namespace
