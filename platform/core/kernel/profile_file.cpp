#include "platform/core/kernel/profile_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {
namespace {

constexpr mode_t kNewFileMode = 0600;
constexpr mode_t kNewDirectoryMode = 0700;

// Why a file that opens is no regular file.
std::string KindProblem(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a directory";
    if (S_ISFIFO(mode)) return "it is a FIFO (named pipe), not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}

std::string OpenProblem(int error) {
    if (error == EACCES || error == EPERM) return "no permission to read it";
    return std::strerror(error);
}

// Read straight into the content, a chunk at a time (the file's size and one
// byte more first, to see its end), so that no large buffer sits on the stack.
ProfileRead ReadFrom(int fd, std::string* content, std::string* problem = nullptr) {
    content->clear();
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        if (problem) *problem = std::strerror(errno);
        return ProfileRead::Partial;
    }
    if (!S_ISREG(status.st_mode)) {
        if (problem) *problem = KindProblem(status.st_mode);
        return ProfileRead::Partial;
    }
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t wanted = status.st_size >= 0 ? static_cast<std::size_t>(status.st_size) + 1 : kChunk;
    while (content->size() <= kMaxProfileBytes) {
        wanted = std::min(wanted, kMaxProfileBytes + 1 - content->size());
        const std::size_t had = content->size();
        content->resize(had + wanted);
        ssize_t got = read(fd, content->data() + had, wanted);
        content->resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (problem) *problem = OpenProblem(errno);
            return ProfileRead::Partial;
        }
        if (got == 0) return ProfileRead::Complete;
        wanted = kChunk;
    }
    content->resize(kMaxProfileBytes);
    if (problem) *problem = "it is larger than 1 MiB, the most that is read";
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

// An exclusive advisory lock on the folder that holds the file: every writer
// of the file renames in that folder, the lock outlives each rename, and it
// leaves no file of its own behind.
class FolderLock {
public:
    explicit FolderLock(const std::string& directory) {
        fd_ = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        int result;
        do {
            result = flock(fd_, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        held_ = result == 0;
    }
    ~FolderLock() {
        if (fd_ >= 0) close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// Where the file's bytes live: the file itself, or the end of its chain of
// links (dotfile managers link it), which is replaced in its own folder so
// that the link stays. Nothing for a link that leads nowhere.
struct FilePlace {
    std::string directory;
    std::string file;
    bool operator==(const FilePlace&) const = default;
};

std::optional<FilePlace> PlaceOf(const std::string& directory, const std::string& file) {
    const std::string path = directory + "/" + file;
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return FilePlace{directory, file};
        return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) return FilePlace{directory, file};
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    const std::string target = resolved;
    std::free(resolved);
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos || slash + 1 == target.size()) return std::nullopt;
    return FilePlace{slash == 0 ? "/" : target.substr(0, slash), target.substr(slash + 1)};
}

// Earlier versions locked a "<file>.lock" beside the file; an empty one of
// this user is removed.
void RemoveOldLockFile(const std::string& directory, const std::string& file) {
    const std::string path = directory + "/" + file + ".lock";
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return;
    if (S_ISREG(status.st_mode) && status.st_size == 0 && status.st_uid == geteuid()) unlink(path.c_str());
}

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

// Under the folder's lock: reads the file where it lives, makes the new
// content and puts it in place.
bool ReplaceLocked(const std::string& directory, const std::string& file, const FilePlace& place,
                   const std::function<std::string(const std::string&)>& edit) {
    RemoveLeftoverTempFiles(place.directory, place.file);
    RemoveOldLockFile(directory, file);
    // The place is at the end of every link: one that is a link now was put
    // there meanwhile, and is refused.
    const std::string path = place.directory + "/" + place.file;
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
    return WriteAndRename(place.directory, place.file, updated, mode);
}

}  // namespace

ProfileRead ReadProfileFile(const std::string& path, std::string* content, std::string* problem) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        content->clear();
        if (error == ENOENT) return ProfileRead::Missing;
        if (problem) *problem = OpenProblem(error);
        return ProfileRead::Partial;
    }
    ProfileRead result = ReadFrom(fd, content, problem);
    close(fd);
    return result;
}

bool ReplaceProfileFile(const std::string& directory, const std::string& file,
                        const std::function<std::string(const std::string&)>& edit) {
    if (!EnsureDirectory(directory)) return false;
    // A link moved to another file between finding its end and taking the
    // lock is followed again; one that keeps moving is left alone.
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::optional<FilePlace> place = PlaceOf(directory, file);
        if (!place) return false;
        FolderLock lock(place->directory);
        if (!lock.Held()) return false;
        if (PlaceOf(directory, file) != place) continue;
        return ReplaceLocked(directory, file, *place, edit);
    }
    return false;
}

}  // namespace platform
