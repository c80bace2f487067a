#include "platform/core/kernel/profile_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform {
namespace {

constexpr mode_t kNewFileMode = 0600;
constexpr mode_t kNewDirectoryMode = 0700;

// Read straight into the content, a chunk at a time (the file's size and one
// byte more first, to see its end), so that no large buffer sits on the stack.
ProfileRead ReadFrom(int fd, std::string* content) {
    content->clear();
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return ProfileRead::Partial;
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t wanted = status.st_size >= 0 ? static_cast<std::size_t>(status.st_size) + 1 : kChunk;
    while (content->size() <= kMaxProfileBytes) {
        wanted = std::min(wanted, kMaxProfileBytes + 1 - content->size());
        const std::size_t had = content->size();
        content->resize(had + wanted);
        ssize_t got = read(fd, content->data() + had, wanted);
        content->resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ProfileRead::Partial;
        if (got == 0) return ProfileRead::Complete;
        wanted = kChunk;
    }
    content->resize(kMaxProfileBytes);
    return ProfileRead::Partial;
}

// Creates the directory and any missing parent, owner-only.
bool EnsureDirectory(const std::string& directory) {
    struct stat status {};
    if (stat(directory.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
    for (std::size_t slash = directory.find('/', 1); slash != std::string::npos;
         slash = directory.find('/', slash + 1)) {
        mkdir(directory.substr(0, slash).c_str(), kNewDirectoryMode);
    }
    mkdir(directory.c_str(), kNewDirectoryMode);
    return stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// An exclusive advisory lock on a file of its own, which outlives every
// rename of the profile file itself.
class WriterLock {
public:
    explicit WriterLock(const std::string& path) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK,
                   kNewFileMode);
        if (fd_ < 0) return;
        struct stat status {};
        if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return;
        int result;
        do {
            result = flock(fd_, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        held_ = result == 0;
    }
    ~WriterLock() {
        if (fd_ >= 0) close(fd_);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t wrote = write(fd, data.data() + done, data.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

void SyncDirectory(const std::string& directory) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The temporary file beside file is named "." + file + "." and six letters or
// digits, as mkostemp fills them in.
std::string TempFilePattern(const std::string& directory, const std::string& file) {
    return directory + "/." + file + ".XXXXXX";
}

bool IsTempFileName(std::string_view name, std::string_view file) {
    constexpr std::size_t kRandomPart = 6;
    if (name.size() != file.size() + 2 + kRandomPart || name[0] != '.') return false;
    if (name.substr(1, file.size()) != file || name[file.size() + 1] != '.') return false;
    for (char c : name.substr(file.size() + 2)) {
        bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) return false;
    }
    return true;
}

// A writer killed between making its temporary file and the rename leaves the
// file behind. Under the writers' lock no other writer's file can be in the
// making, so the ones found are removed: regular files of this user only.
void RemoveLeftoverTempFiles(const std::string& directory, const std::string& file) {
    DIR* folder = opendir(directory.c_str());
    if (folder == nullptr) return;
    const int folderFd = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        if (!IsTempFileName(entry->d_name, file)) continue;
        struct stat status {};
        if (fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(status.st_mode) || status.st_uid != geteuid()) continue;
        unlinkat(folderFd, entry->d_name, 0);
    }
    closedir(folder);
}

bool WriteAndRename(const std::string& directory, const std::string& file,
                    const std::string& content, mode_t mode) {
    std::string pattern = TempFilePattern(directory, file);
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = mkostemp(tempName.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
    if (fd < 0) return false;
    bool ok = (mode == kNewFileMode || fchmod(fd, mode) == 0) && WriteAll(fd, content) &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    std::string target = directory + "/" + file;
    if (ok) ok = rename(tempName.data(), target.c_str()) == 0;
    if (!ok) {
        unlink(tempName.data());
        return false;
    }
    SyncDirectory(directory);
    return true;
}

}  // namespace

ProfileRead ReadProfileFile(const std::string& path, std::string* content) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        content->clear();
        return errno == ENOENT ? ProfileRead::Missing : ProfileRead::Partial;
    }
    ProfileRead result = ReadFrom(fd, content);
    close(fd);
    return result;
}

bool ReplaceProfileFile(const std::string& directory, const std::string& file,
                        const std::function<std::string(const std::string&)>& edit) {
    if (!EnsureDirectory(directory)) return false;
    WriterLock lock(directory + "/" + file + ".lock");
    if (!lock.Held()) return false;
    RemoveLeftoverTempFiles(directory, file);

    // A symlinked file is refused: rename would replace the link, not its target.
    std::string path = directory + "/" + file;
    std::string old;
    mode_t mode = kNewFileMode;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT) return false;
    } else {
        ProfileRead state = ReadFrom(fd, &old);
        struct stat status {};
        bool statOk = fstat(fd, &status) == 0;
        close(fd);
        // Never rewrite what could not be read whole: the rest would be lost.
        if (state != ProfileRead::Complete || !statOk) return false;
        mode = status.st_mode & 0777;
    }

    std::string updated = edit(old);
    if (updated == old) return true;
    return WriteAndRename(directory, file, updated, mode);
}

}  // namespace platform
