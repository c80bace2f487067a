/*
 * Feeds a ModuleLedger the byte stream of a module and checks what it makes of it. Sent counts
 * what went to the module, Take reads the module's records, and questions such as AllRead and
 * Unlocked are answered from these. Take returns false once a record cannot be true, and after
 * that the ledger accepts nothing more.
 */
#include "holder/module_ledger.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using x11::ModuleRecord;
using x11::ToHolder;

// Joins the records into one piece, so a single Take has to work through several.
bool Tell(ModuleLedger& ledger, const std::vector<ModuleRecord>& records) {
    std::vector<std::uint8_t> bytes;
    for (const ModuleRecord& record : records) {
        const x11::ChannelBytes one = x11::Encode(record);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return ledger.Take(bytes.data(), bytes.size());
}

TEST(ModuleLedger, KeepsWhatTheModuleSaid) {
    ModuleLedger ledger;
    for (int i = 0; i < 3; ++i) ledger.Sent();
    EXPECT_FALSE(ledger.AllRead());
    ASSERT_TRUE(Tell(ledger, {{ToHolder::OwnWindow, 10}, {ToHolder::Read, 2}, {ToHolder::WrongAttempt, 2},
                              {ToHolder::WrongAttempt, 1}, {ToHolder::OwnWindow, 10}, {ToHolder::OwnWindow, 11}}));
    EXPECT_FALSE(ledger.AllRead());
    // Window 10 was named twice but is given out once, and asking empties the list.
    EXPECT_EQ(ledger.NewWindows(), (std::vector<std::uint32_t>{10, 11}));
    EXPECT_TRUE(ledger.NewWindows().empty());
    EXPECT_EQ(ledger.WrongAttempts(), 2u) << "a count never goes down";
    EXPECT_FALSE(ledger.Unlocked());
    ASSERT_TRUE(Tell(ledger, {{ToHolder::Read, 3}, {ToHolder::Unlocked, 0}}));
    EXPECT_TRUE(ledger.AllRead());
    EXPECT_TRUE(ledger.Unlocked());
}

// Each row condemns the module, and nothing it says afterwards counts.
TEST(ModuleLedger, CondemnsAModuleThatSaysWhatCannotBe) {
    // Both rows are measured against two sent records: 3 exceeds 2, and 1 falls back behind 2.
    const std::vector<std::pair<const char*, std::vector<ModuleRecord>>> rows = {
        {"more read than was sent", {{ToHolder::Read, 3}}},
        {"less read than it said before", {{ToHolder::Read, 2}, {ToHolder::Read, 1}}},
    };
    for (const auto& [what, records] : rows) {
        ModuleLedger ledger;
        ledger.Sent();
        ledger.Sent();
        EXPECT_FALSE(Tell(ledger, records)) << what;
        EXPECT_FALSE(Tell(ledger, {{ToHolder::Unlocked, 0}})) << what;
        EXPECT_FALSE(ledger.Unlocked()) << what;
    }
    ModuleLedger garbled;
    // The bytes after the first are zero; the array has the length of one record, so Take has a
    // whole one to judge.
    const std::uint8_t noise[16] = {0xFF};
    EXPECT_FALSE(garbled.Take(noise, sizeof noise));
    EXPECT_FALSE(Tell(garbled, {{ToHolder::Unlocked, 0}}));
    EXPECT_FALSE(garbled.Unlocked());
}

TEST(ModuleLedger, HalfARecordWaitsForTheRest) {
    ModuleLedger ledger;
    const x11::ChannelBytes unlocked = x11::Encode(ModuleRecord{ToHolder::Unlocked, 0});
    // An incomplete record is no offence: Take returns true for 9 bytes and acts when the rest has
    // come.
    ASSERT_TRUE(ledger.Take(unlocked.data(), 9));
    EXPECT_FALSE(ledger.Unlocked());
    ASSERT_TRUE(ledger.Take(unlocked.data() + 9, unlocked.size() - 9));
    EXPECT_TRUE(ledger.Unlocked());
}

TEST(ModuleLedger, AModuleNamingEndlessWindowsIsNotTheModule) {
    ModuleLedger ledger;
    bool accepted = true;
    // The windows all differ and are not collected in between, so the ledger must refuse one by
    // the thousandth.
    for (std::uint32_t window = 1; window <= 1000 && accepted; ++window) {
        accepted = Tell(ledger, {{ToHolder::OwnWindow, window}});
    }
    EXPECT_FALSE(accepted);
}

}  // namespace
