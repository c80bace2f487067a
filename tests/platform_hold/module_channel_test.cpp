#include <gtest/gtest.h>

#include <vector>

#include "platform/hold/x11_module_channel.h"

namespace {

using x11::ChannelBytes;
using x11::HolderRecord;
using x11::ModuleRecord;
using x11::ToHolder;
using x11::ToModule;

HolderRecord Holder(ToModule kind) {
    HolderRecord record;
    record.kind = kind;
    return record;
}

TEST(ModuleChannel, HolderRecordsComeThroughWhole) {
    HolderRecord hello = Holder(ToModule::Hello);
    hello.grabsHeld = true;
    hello.wrongAttempts = 7;
    hello.sinceWrongMs = 123456;
    HolderRecord key = Holder(ToModule::Key);
    key.down = true;
    key.keycode = 255;
    key.state = 0xFFFF;
    HolderRecord button = Holder(ToModule::Button);
    button.button = 9;
    button.rootX = -32768;
    button.rootY = 32767;
    HolderRecord motion = Holder(ToModule::Motion);
    motion.rootX = 1919;
    motion.rootY = -5;
    HolderRecord grabs = Holder(ToModule::Grabs);
    for (const HolderRecord& sent : {hello, key, button, motion, grabs}) {
        const ChannelBytes bytes = x11::Encode(sent);
        const auto got = x11::DecodeHolderRecord(bytes.data());
        ASSERT_TRUE(got) << static_cast<int>(sent.kind);
        EXPECT_EQ(got->kind, sent.kind);
        EXPECT_EQ(got->grabsHeld, sent.grabsHeld);
        EXPECT_EQ(got->wrongAttempts, sent.wrongAttempts);
        EXPECT_EQ(got->sinceWrongMs, sent.sinceWrongMs);
        EXPECT_EQ(got->down, sent.down);
        EXPECT_EQ(got->keycode, sent.keycode);
        EXPECT_EQ(got->state, sent.state);
        EXPECT_EQ(got->button, sent.button);
        EXPECT_EQ(got->rootX, sent.rootX);
        EXPECT_EQ(got->rootY, sent.rootY);
        EXPECT_EQ(x11::Encode(*got), bytes);
    }
}

// Each row: a record as bytes that no holder sends.
TEST(ModuleChannel, RefusesWhatNoHolderSends) {
    const std::vector<std::pair<const char*, ChannelBytes>> refused = {
        {"no kind", ChannelBytes{}},
        {"unknown kind", ChannelBytes{9}},
        {"key code below 8", ChannelBytes{2, 1, 7}},
        {"key code above a byte", ChannelBytes{2, 1, 0, 1}},
        {"key state above 16 bits", ChannelBytes{2, 0, 10, 0, 0, 0, 1}},
        {"key flag unknown", ChannelBytes{2, 2, 10}},
        {"button 0", ChannelBytes{3, 1, 0}},
        {"pointer past the protocol's range", ChannelBytes{4, 0, 0, 0, 0, 0x80, 0, 0}},
        {"motion with a button", ChannelBytes{4, 0, 1}},
        {"grabs with more than a flag", ChannelBytes{5, 2}},
        {"bytes past the record's fields", ChannelBytes{5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const auto& [what, bytes] : refused) EXPECT_FALSE(x11::DecodeHolderRecord(bytes.data())) << what;
}

TEST(ModuleChannel, ModuleRecordsAndTheirRefusals) {
    for (const ModuleRecord& sent : {ModuleRecord{ToHolder::Read, 42}, ModuleRecord{ToHolder::OwnWindow, 0x1e00004},
                                     ModuleRecord{ToHolder::WrongAttempt, 3}, ModuleRecord{ToHolder::Unlocked, 0}}) {
        const auto got = x11::DecodeModuleRecord(x11::Encode(sent).data());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->kind, sent.kind);
        EXPECT_EQ(got->value, sent.value);
    }
    const std::vector<std::pair<const char*, ChannelBytes>> refused = {
        {"no kind", ChannelBytes{}},
        {"unknown kind", ChannelBytes{5}},
        {"unlocked with a value", ChannelBytes{4, 0, 0, 0, 1}},
        {"window 0", ChannelBytes{2}},
        {"flags set", ChannelBytes{1, 1}},
        {"bytes past the value", ChannelBytes{1, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const auto& [what, bytes] : refused) EXPECT_FALSE(x11::DecodeModuleRecord(bytes.data())) << what;
}

TEST(ModuleChannel, ReaderCutsAStreamIntoRecordsWhateverTheChunks) {
    std::vector<std::uint8_t> stream;
    for (std::uint32_t i = 1; i <= 5; ++i) {
        const ChannelBytes bytes = x11::Encode(ModuleRecord{ToHolder::Read, i});
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    for (std::size_t chunk : {1u, 7u, 16u, 33u, 80u}) {
        x11::RecordReader reader;
        std::vector<std::uint32_t> seen;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            reader.Append(stream.data() + at, std::min(chunk, stream.size() - at));
            while (const std::uint8_t* record = reader.Next()) seen.push_back(x11::DecodeModuleRecord(record)->value);
        }
        EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3, 4, 5})) << "chunks of " << chunk;
    }
}

}  // namespace
