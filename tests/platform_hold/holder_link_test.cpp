// The module's end of the channel, against a socket pair whose other end
// writes what a holder would: the greeting opens it, the records come in
// order with the count of those read told back, and what is no record or a
// closed channel ends it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/hold/x11_holder_link.h"

namespace {

using x11::ChannelBytes;
using x11::HolderLink;
using x11::HolderRecord;
using x11::ModuleRecord;
using x11::ToHolder;
using x11::ToModule;

class HolderLinkTest : public ::testing::Test {
protected:
    HolderLinkTest() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
    ~HolderLinkTest() override {
        if (fds_[0] >= 0) close(fds_[0]);
        close(fds_[1]);
    }
    int Module() const { return fds_[1]; }

    void HolderSends(const HolderRecord& record) { ASSERT_TRUE(x11::WriteRecord(fds_[0], x11::Encode(record))); }
    void HolderSendsBytes(const ChannelBytes& bytes) { ASSERT_TRUE(x11::WriteRecord(fds_[0], bytes)); }
    void HolderCloses() {
        close(fds_[0]);
        fds_[0] = -1;
    }
    // What the module has said, as the holder reads it.
    std::vector<ModuleRecord> HolderHears() {
        x11::RecordReader reader;
        x11::ReadAvailable(fds_[0], &reader);
        std::vector<ModuleRecord> heard;
        while (const std::uint8_t* bytes = reader.Next()) {
            const std::optional<ModuleRecord> record = x11::DecodeModuleRecord(bytes);
            EXPECT_TRUE(record);
            if (record) heard.push_back(*record);
        }
        return heard;
    }

    static HolderRecord Hello(std::uint16_t wrongAttempts) {
        HolderRecord hello;
        hello.kind = ToModule::Hello;
        hello.grabsHeld = true;
        hello.wrongAttempts = wrongAttempts;
        hello.sinceWrongMs = 2500;
        return hello;
    }
    static HolderRecord Key(unsigned keycode) {
        HolderRecord key;
        key.kind = ToModule::Key;
        key.down = true;
        key.keycode = keycode;
        return key;
    }

private:
    int fds_[2] = {-1, -1};
};

TEST_F(HolderLinkTest, TheGreetingOpensItAndTheRecordsSentWithItWait) {
    HolderSends(Hello(3));
    HolderSends(Key(38));
    HolderSends(Key(39));
    HolderLink link;
    ASSERT_TRUE(link.Open(Module()));
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(link.Descriptor(), Module());
    EXPECT_TRUE(link.Greeting().grabsHeld);
    EXPECT_EQ(link.Greeting().wrongAttempts, 3);
    EXPECT_EQ(link.Greeting().sinceWrongMs, 2500u);
    // read with the greeting: no poll would wake for them
    EXPECT_TRUE(link.HasRecord());

    std::vector<unsigned> keys;
    EXPECT_EQ(link.Serve([&](const HolderRecord& record) { keys.push_back(record.keycode); }), nullptr);
    EXPECT_EQ(keys, (std::vector<unsigned>{38, 39}));
    EXPECT_FALSE(link.HasRecord());
    // the greeting and both keys
    const std::vector<ModuleRecord> heard = HolderHears();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, ToHolder::Read);
    EXPECT_EQ(heard[0].value, 3u);

    // nothing new, nothing told
    EXPECT_EQ(link.Serve([](const HolderRecord&) { ADD_FAILURE(); }), nullptr);
    EXPECT_TRUE(HolderHears().empty());
    HolderSends(Key(40));
    EXPECT_EQ(link.Serve([](const HolderRecord&) {}), nullptr);
    ASSERT_EQ(HolderHears().size(), 1u);

    ASSERT_TRUE(link.Tell(ModuleRecord{ToHolder::WrongAttempt, 4}));
    const std::vector<ModuleRecord> told = HolderHears();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, ToHolder::WrongAttempt);
    EXPECT_EQ(told[0].value, 4u);
}

TEST_F(HolderLinkTest, NoGreetingNoLink) {
    HolderLink closed;
    EXPECT_FALSE(closed.Open(-1));
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(closed.Descriptor(), -1);

    HolderSends(Key(38));  // a record, but not the greeting
    HolderLink link;
    EXPECT_FALSE(link.Open(Module()));
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(HolderLinkTest, WhatIsNoRecordEndsItAndNothingAfterIsHandedOn) {
    HolderSends(Hello(0));
    HolderLink link;
    ASSERT_TRUE(link.Open(Module()));
    HolderSends(Key(38));
    ChannelBytes garbage{};
    garbage[0] = 0xEE;
    HolderSendsBytes(garbage);
    HolderSends(Key(39));
    std::vector<unsigned> keys;
    EXPECT_NE(link.Serve([&](const HolderRecord& record) { keys.push_back(record.keycode); }), nullptr);
    EXPECT_EQ(keys, (std::vector<unsigned>{38}));
}

TEST_F(HolderLinkTest, AClosedChannelEndsIt) {
    HolderSends(Hello(0));
    HolderLink link;
    ASSERT_TRUE(link.Open(Module()));
    HolderCloses();
    EXPECT_NE(link.Serve([](const HolderRecord&) {}), nullptr);
}

}  // namespace
