// The channel between the Wayland holder and its module: a record and the
// descriptor that goes with it arrive together; a packet that is no record
// closes the channel, and every descriptor that came with it is closed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/wayland_hold/held_channel.h"

namespace {

using wayland_hold::Receive;
using wayland_hold::Record;
using wayland_hold::Send;

class HeldChannelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0); }
    void TearDown() override {
        for (int end : ends)
            if (end >= 0) close(end);
    }
    int ends[2] = {-1, -1};
};

int OpenDescriptors() {
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd)
        if (fcntl(fd, F_GETFD) != -1) ++count;
    return count;
}

TEST_F(HeldChannelTest, ARecordAndItsDescriptorArriveTogether) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    Record sent;
    sent.kind = static_cast<std::uint8_t>(wayland_hold::ToModule::Keymap);
    sent.value[0] = 1234;
    ASSERT_TRUE(Send(ends[0], sent, pipe_ends[1]));
    ASSERT_TRUE(Send(ends[0], sent));
    close(pipe_ends[1]);

    int fd = -1;
    bool closed = true;
    std::optional<Record> got = Receive(ends[1], &fd, &closed);
    ASSERT_TRUE(got);
    EXPECT_FALSE(closed);
    EXPECT_EQ(std::memcmp(&*got, &sent, sizeof sent), 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << "a descriptor received would go to every program started";
    ASSERT_EQ(write(fd, "k", 1), 1);  // the pipe's own end
    char byte = 0;
    ASSERT_EQ(read(pipe_ends[0], &byte, 1), 1);
    close(fd);
    close(pipe_ends[0]);

    got = Receive(ends[1], &fd, &closed);
    ASSERT_TRUE(got);
    EXPECT_EQ(fd, -1) << "a record sent alone brought a descriptor";
    EXPECT_FALSE(Receive(ends[1], &fd, &closed)) << "nothing more was sent";
    EXPECT_FALSE(closed);
}

TEST_F(HeldChannelTest, WhatIsNoRecordClosesTheChannelAndLeavesNoDescriptorOpen) {
    const int before = OpenDescriptors();
    for (std::size_t size : {std::size_t{1}, sizeof(Record) - 1, sizeof(Record) + 1}) {
        char bytes[sizeof(Record) + 1] = {};
        const int spare = dup(0);
        ASSERT_GE(spare, 0);
        iovec data{bytes, size};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &spare, sizeof spare);
        ASSERT_EQ(sendmsg(ends[0], &message, 0), static_cast<ssize_t>(size));
        close(spare);

        int fd = 7;
        bool closed = false;
        EXPECT_FALSE(Receive(ends[1], &fd, &closed)) << size << " bytes";
        EXPECT_TRUE(closed) << size << " bytes";
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(OpenDescriptors(), before) << "the descriptor that came with " << size << " bytes is still open";
    }
}

TEST_F(HeldChannelTest, TheOtherEndGoneClosesTheChannel) {
    close(ends[0]);
    ends[0] = -1;
    int fd = -1;
    bool closed = false;
    EXPECT_FALSE(Receive(ends[1], &fd, &closed));
    EXPECT_TRUE(closed);
}

// A reader that has stopped reading: the sender gives up after a short
// wait, and at once when asked not to wait.
TEST_F(HeldChannelTest, AFullChannelRefusesWithoutWaitingLong) {
    Record record;
    record.kind = static_cast<std::uint8_t>(wayland_hold::ToModule::Motion);
    int sent = 0;
    while (Send(ends[0], record, -1, 0) && sent < 1000000) ++sent;
    EXPECT_GT(sent, 0);
    EXPECT_FALSE(Send(ends[0], record)) << "a full channel took another record";
}

}  // namespace
