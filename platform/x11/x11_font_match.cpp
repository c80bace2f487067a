/*
 * Forks a child that matches the names and writes the results into a pipe; the parent reads until
 * that pipe closes, reaps the child and splits the text at its NULs. The names reach the child
 * with the fork's copy of memory, so the pipe carries answers alone. A timeout, a failed exit or a
 * wrong number of names gives an empty list, never a partial one.
 */
#include "platform/x11/x11_font_match.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/kernel/charset.h"

namespace x11 {
namespace {

// A child that takes longer is given up for matching here.
constexpr int kMatchMs = 5000;
// More than the names of two faces could ever take.
constexpr std::size_t kMostAnswer = 256 * 1024;

// A pipe may take only part of the bytes, so each round goes on where the last write stopped.
bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The characters of match's face that a dialog can draw.
void KeepShownCharacters(const XftLibrary& xft, FcPattern* match) {
    FcCharSet* has = nullptr;
    if (xft.patternGetCharSet(match, FC_CHARSET, 0, &has) != FcResultMatch) return;
    FcCharSet* shown = xft.charSetCreate();
    if (shown == nullptr) return;
    for (int byte = 1; byte <= 0xFF; ++byte) {
        xft.charSetAddChar(shown, platform::CodePointOfWindows1252(static_cast<unsigned char>(byte)));
    }
    FcCharSet* kept = xft.charSetIntersect(has, shown);
    xft.charSetDestroy(shown);
    if (kept == nullptr) return;
    // The set in has belongs to the pattern, so the intersection is made before this deletes it;
    // the pattern takes its own reference to kept, which is why kept is released afterwards.
    xft.patternDel(match, FC_CHARSET);
    xft.patternAddCharSet(match, FC_CHARSET, kept);
    xft.charSetDestroy(kept);
}

// The child: each match as a name ending in a NUL, then its own end.
[[noreturn]] void Match(const XftLibrary& xft, const char* displayName, int screen,
                        const std::vector<std::string>& names, int answer) {
    Display* own = XOpenDisplay(displayName);
    // _exit, as the parent's exit handlers and unwritten stdio buffers came along with the fork
    // and must not run a second time here.
    if (own == nullptr) _exit(1);
    for (const std::string& name : names) {
        FcPattern* wanted = xft.nameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
        if (wanted == nullptr) _exit(1);
        FcResult result = FcResultNoMatch;
        FcPattern* match = xft.fontMatch(own, screen, wanted, &result);
        if (match == nullptr) _exit(1);
        KeepShownCharacters(xft, match);
        FcChar8* text = xft.nameUnparse(match);
        if (text == nullptr) _exit(1);
        const char* bytes = reinterpret_cast<const char*>(text);
        if (!WriteAll(answer, bytes, std::strlen(bytes) + 1)) _exit(1);
    }
    _exit(0);
}

int MillisecondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative: from 10.9 s to 12.1 s gives 2000 - 800 = 1200.
    return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

// Everything the child writes until it closes its end, in kMatchMs at most.
bool ReadAnswer(int fd, std::string* answer) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    char chunk[4096];
    for (;;) {
        // Worked out anew each round, so that neither signals nor an answer in small pieces
        // stretch the limit.
        const int left = kMatchMs - MillisecondsSince(start);
        if (left <= 0) return false;
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        answer->append(chunk, static_cast<std::size_t>(got));
        if (answer->size() > kMostAnswer) return false;
    }
}

}  // namespace

std::vector<std::string> MatchFontsInChild(const XftLibrary& xft, const char* displayName, int screen,
                                           const std::vector<std::string>& names) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, and then no signal would come; a
        // changed parent id shows it.
        if (getppid() != parent) _exit(1);
        close(pipeEnds[0]);
        Match(xft, displayName, screen, names, pipeEnds[1]);
    }
    // While the parent holds this end open, its read never sees the end of the answer and would
    // run into the time limit.
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return {};
    }
    std::string answer;
    const bool whole = ReadAnswer(pipeEnds[0], &answer);
    close(pipeEnds[0]);
    // Killed first, or waitpid could block on a child that hangs.
    if (!whole) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that fails closes the pipe just as one that finishes, so its exit status is needed
    // to tell them apart.
    if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};

    std::vector<std::string> matches;
    for (std::size_t at = 0; at < answer.size();) {
        const std::size_t end = answer.find('\0', at);
        if (end == std::string::npos) return {};
        matches.push_back(answer.substr(at, end - at));
        at = end + 1;
    }
    if (matches.size() != names.size()) return {};
    return matches;
}

}  // namespace x11
