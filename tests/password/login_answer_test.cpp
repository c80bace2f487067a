// What a login check's child may answer, and what of it can open the lock:
// only a whole answer whose one result, last, has a code of digits alone,
// from a child that ended by itself with 0.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "platform/login/login_answer.h"
#include "platform/login/login_protocol.h"

namespace {

using login::Record;

constexpr int kExitedWell = 0;               // as waitpid tells an exit with 0
constexpr int kExitedWith1 = 1 << 8;
constexpr int kKilledBySegv = SIGSEGV;       // ended by a signal
constexpr int kKilledByTheLock = -1;         // killed for being slow

std::string Result(const std::string& text) { return Record(login::kResultRecord, text); }

struct Case {
    const char* what;
    std::string records;
    int status;
    LoginVerdict verdict;
};

TEST(LoginAnswer, OnlyAWholeAnswerFromAChildThatEndedWellCanOpen) {
    const std::string info = Record(login::kInfoRecord, "hello");
    const std::string whole = Result("0 Success");
    const Case cases[] = {
        {"success, exit 0", whole, kExitedWell, LoginVerdict::Right},
        {"success after a message", info + whole, kExitedWell, LoginVerdict::Right},
        {"success without its text", Result("0"), kExitedWell, LoginVerdict::Right},
        {"a wrong password", Result("7 Authentication failure"), kExitedWell, LoginVerdict::Wrong},
        {"another PAM error", Result("9 Authentication service cannot retrieve authentication info"), kExitedWell,
         LoginVerdict::Failed},
        {"success, but exit 1", whole, kExitedWith1, LoginVerdict::Failed},
        {"success, but a crash", whole, kKilledBySegv, LoginVerdict::Failed},
        {"success, but killed for taking too long", whole, kKilledByTheLock, LoginVerdict::Failed},
        {"no result at all", info, kExitedWell, LoginVerdict::Failed},
        {"nothing", "", kExitedWell, LoginVerdict::Failed},
        {"a record after the result", whole + info, kExitedWell, LoginVerdict::Failed},
        {"two results", whole + whole, kExitedWell, LoginVerdict::Failed},
        {"the result cut short", whole.substr(0, whole.size() - 1), kExitedWell, LoginVerdict::Failed},
        {"a stray byte after it", whole + "R", kExitedWell, LoginVerdict::Failed},
        {"a negative code", Result("-0 Success"), kExitedWell, LoginVerdict::Failed},
        {"a signed code", Result("+0 Success"), kExitedWell, LoginVerdict::Failed},
        {"a negative error", Result("-7"), kExitedWell, LoginVerdict::Failed},
        {"a code in hexadecimal", Result("0x0"), kExitedWell, LoginVerdict::Failed},
        {"a code with a blank before it", Result(" 0"), kExitedWell, LoginVerdict::Failed},
        {"no code", Result(""), kExitedWell, LoginVerdict::Failed},
        {"a code too long for a number", Result("00000000000000000000"), kExitedWell, LoginVerdict::Failed},
        {"a record of no kind", Record(static_cast<login::RecordKind>('X'), "0") + whole, kExitedWell, LoginVerdict::Failed},
        {"more than an answer may hold", std::string(login::kLongestAnswer, '\0') + whole,
         kExitedWell, LoginVerdict::Failed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(login::ParseAnswer(c.records, c.status).verdict, c.verdict) << c.what;
    }
}

TEST(LoginAnswer, MessagesComeInOrderAndAFailureSaysWhy) {
    const LoginAnswer right = login::ParseAnswer(
        Record(login::kInfoRecord, "one") + Record(login::kErrorRecord, "two") + Result("0"), kExitedWell);
    ASSERT_EQ(right.messages.size(), 2u);
    EXPECT_FALSE(right.messages[0].error);
    EXPECT_EQ(right.messages[0].text, "one");
    EXPECT_TRUE(right.messages[1].error);
    EXPECT_EQ(right.messages[1].text, "two");
    EXPECT_EQ(login::ParseAnswer(Result("0"), kKilledBySegv).problem, "the password check crashed (signal 11)");
    EXPECT_EQ(login::ParseAnswer(Result("4 Memory buffer error"), kExitedWell).problem, "Memory buffer error");
}

}  // namespace
