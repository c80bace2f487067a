// What a module process makes of the variables its holder hands it: what the
// holder writes comes through whole, and anything else is no held module.
// Either way the variables are gone afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "case_names.h"
#include "platform/hold/hold_protocol.h"

namespace {

using hold::HeldModuleOfEnvironment;
using hold::kModuleChannelVariable;
using hold::kModuleWindowVariable;
using hold::kSettingsAtStartVariable;

// The entries put into this process's environment, as the holder puts them
// into its module's.
void SetEntries(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        const std::size_t equals = entry.find('=');
        ASSERT_NE(equals, std::string::npos) << entry;
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

bool NoProtocolVariableLeft() {
    return std::getenv(kModuleChannelVariable) == nullptr && std::getenv(kModuleWindowVariable) == nullptr &&
           std::getenv(kSettingsAtStartVariable) == nullptr;
}

std::string SettingsFile(const std::string& content) {
    const std::string path = ::testing::TempDir() + "hold_protocol_control.ini";
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

class SocketPair {
public:
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
    ~SocketPair() {
        close(fds_[0]);
        close(fds_[1]);
    }
    int Module() const { return fds_[1]; }

private:
    int fds_[2] = {-1, -1};
};

TEST(HoldProtocol, WhatTheHolderHandsComesThroughWhole) {
    const std::string content = "[Scurrimps]\r\nZikCount=12\r\n";
    const int sealed = hold::SealSettingsFile(SettingsFile(content));
    ASSERT_GE(sealed, 0);
    SocketPair pair;
    SetEntries(hold::ModuleEntries(pair.Module(), 0x2a00005, sealed));

    const std::optional<hold::HeldModule> held = HeldModuleOfEnvironment();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->channel, pair.Module());
    EXPECT_EQ(held->window, 0x2a00005UL);
    EXPECT_EQ(held->settingsAtStart, content);
    // the channel is not handed on, and the settings' descriptor is read and closed
    EXPECT_EQ(fcntl(pair.Module(), F_GETFD), FD_CLOEXEC);
    EXPECT_EQ(fcntl(sealed, F_GETFD), -1);
    EXPECT_TRUE(NoProtocolVariableLeft());
}

TEST(HoldProtocol, WithoutSealedSettingsTheModuleHasNone) {
    SocketPair pair;
    const std::vector<std::string> entries = hold::ModuleEntries(pair.Module(), 77, -1);
    EXPECT_EQ(entries.size(), 2u);
    SetEntries(entries);
    const std::optional<hold::HeldModule> held = HeldModuleOfEnvironment();
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->settingsAtStart);
    EXPECT_TRUE(NoProtocolVariableLeft());
}

TEST(HoldProtocol, TheSealedSettingsCannotBeChanged) {
    const int sealed = hold::SealSettingsFile(SettingsFile("[Scurrimps]\r\n"));
    ASSERT_GE(sealed, 0);
    errno = 0;
    EXPECT_EQ(write(sealed, "x", 1), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(ftruncate(sealed, 0), -1);
    close(sealed);
    EXPECT_EQ(hold::SealSettingsFile(::testing::TempDir() + "hold_protocol_no_such.ini"), -1);
}

// What is no held module: the channel or the window missing or unsound.
struct Refused {
    const char* name;
    const char* channel;  // "socket" for a stream socket's number, "pipe" for a pipe's
    const char* window;
};

class HoldProtocolRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(HoldProtocolRefuses, AndTheVariablesAreGone) {
    const Refused& c = GetParam();
    SocketPair pair;
    int pipeFds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeFds), 0);
    if (c.channel != nullptr) {
        const std::string named = c.channel;
        const std::string channel = named == "socket" ? std::to_string(pair.Module())
                                    : named == "pipe" ? std::to_string(pipeFds[0])
                                                      : named;
        setenv(kModuleChannelVariable, channel.c_str(), 1);
    }
    if (c.window != nullptr) setenv(kModuleWindowVariable, c.window, 1);
    setenv(kSettingsAtStartVariable, "not a descriptor", 1);

    EXPECT_FALSE(HeldModuleOfEnvironment());
    EXPECT_TRUE(NoProtocolVariableLeft());
    close(pipeFds[0]);
    close(pipeFds[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, HoldProtocolRefuses,
                         ::testing::Values(Refused{"no channel", nullptr, "77"},
                                           Refused{"no window", "socket", nullptr},
                                           Refused{"window zero", "socket", "0"},
                                           Refused{"window beyond 32 bits", "socket", "4294967296"},
                                           Refused{"window not a number", "socket", "12x"},
                                           Refused{"channel a pipe", "pipe", "77"},
                                           Refused{"channel standard error", "2", "77"},
                                           Refused{"channel empty", "", "77"},
                                           Refused{"channel not a number", "5 ", "77"},
                                           Refused{"channel closed", "1000", "77"}),
                         CaseName());

TEST(HoldProtocol, OnlyItsOwnEntriesAreItsOwn) {
    struct Entry {
        const char* text;
        bool own;
    };
    for (const Entry& e : {Entry{"SCURRIMPS_MODULE_CHANNEL=5", true}, Entry{"SCURRIMPS_SAVER_WINDOW=", true},
                           Entry{"SCURRIMPS_SETTINGS_AT_START=9", true}, Entry{"SCURRIMPS_MODULE_CHANNELS=5", false},
                           Entry{"SCURRIMPS_SAVER_WINDOW", false}, Entry{"DISPLAY=:0", false}}) {
        EXPECT_EQ(hold::IsProtocolEntry(e.text), e.own) << e.text;
    }
}

}  // namespace
