// The real program as a client of the tests' own compositor, with a
// configuration directory of its own (protected by the password "abc"):
// started, waited for while the compositor serves it, and ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e_session_lock/test_compositor.h"

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/scurrimps-lock-config.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        configDir_ = dir;
        // PWProtected=1 with the password "abc" as control.ini keeps it
        std::ofstream(configDir_ + "/control.ini")
            << "[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=kiC\r\n";
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        const std::string command = "rm -rf '" + configDir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // The program with mode ("/s", "/c"), a client of compositor.
    void StartProgram(const test_compositor::Compositor& compositor, const char* mode) {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            const int err = open((configDir_ + "/saver.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) dup2(err, 2);
            const std::string runtime = "XDG_RUNTIME_DIR=" + compositor.RuntimeDir();
            const std::string display = "WAYLAND_DISPLAY=" + compositor.SocketName();
            const std::string config = "SCURRIMPS_CONFIG_DIR=" + configDir_;
            // the lock in one process or under its holder, as the run asks
            const char* holder = std::getenv("SCURRIMPS_WAYLAND_HOLDER");
            const std::string held = std::string("SCURRIMPS_WAYLAND_HOLDER=") + (holder != nullptr ? holder : "");
            const char* env[] = {runtime.c_str(), display.c_str(), config.c_str(), "PATH=/usr/bin:/bin",
                                 holder != nullptr ? held.c_str() : nullptr, nullptr};
            execle(SCURRIMPS_PROGRAM, SCURRIMPS_PROGRAM, mode, nullptr, env);
            _exit(127);
        }
    }

    // Serves the compositor until the program ends or ms pass; its exit code,
    // -1 while it runs.
    int ExitCode(test_compositor::Compositor& compositor, int ms) {
        int status = 0;
        const bool ended = compositor.RunUntil(
            [&] {
                if (pid_ <= 0) return true;
                const pid_t done = waitpid(pid_, &status, WNOHANG);
                if (done != pid_) return false;
                pid_ = 0;
                return true;
            },
            ms);
        if (!ended || pid_ != 0) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    bool Running() const { return pid_ > 0 && kill(pid_, 0) == 0; }

    std::string SaverErrors() const {
        std::ifstream in(configDir_ + "/saver.err");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string configDir_;
    pid_t pid_ = 0;
};
