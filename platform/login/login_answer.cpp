#include "platform/login/login_answer.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string_view>

#include "platform/core/kernel/charset.h"
#include "platform/login/login_protocol.h"

namespace login {
namespace {

constexpr int kPamSuccess = 0;  // PAM_SUCCESS
constexpr int kPamAuthErr = 7;  // PAM_AUTH_ERR

// Text from PAM in the platform's character set; what it cannot show is '?'.
std::string PlatformText(std::string_view utf8) {
    std::string text;
    for (char32_t cp : platform::CodePointsOfUtf8(utf8)) {
        unsigned char ch = platform::Windows1252OfCodePoint(cp);
        text += ch >= 0x20 || ch == '\n' ? static_cast<char>(ch) : '?';
    }
    return text;
}

std::string HowItEnded(int status) {
    if (status >= 0 && WIFSIGNALED(status)) {
        return "the password check crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    }
    return "the password check ended without an answer";
}

}  // namespace

LoginAnswer Failure(std::string problem) {
    LoginAnswer answer;
    answer.verdict = LoginVerdict::Failed;
    answer.problem = std::move(problem);
    return answer;
}

LoginAnswer ParseAnswer(const std::string& records, int status) {
    if (records.size() > kLongestAnswer) return Failure("the password check sent too much");
    LoginAnswer answer;
    bool result = false;
    int code = -1;
    std::string resultText;
    std::size_t at = 0;
    while (at + kRecordHeader <= records.size()) {
        const char kind = records[at];
        const std::size_t length = static_cast<unsigned char>(records[at + 1]) |
                                   (static_cast<std::size_t>(static_cast<unsigned char>(records[at + 2])) << 8);
        if (at + kRecordHeader + length > records.size()) break;
        const std::string_view text(records.data() + at + kRecordHeader, length);
        at += kRecordHeader + length;
        if (result) return Failure("the password check sent more than its answer");
        if (kind == kInfoRecord || kind == kErrorRecord) {
            answer.messages.push_back(LoginMessage{kind == kErrorRecord, PlatformText(text)});
        } else if (kind == kResultRecord) {
            result = true;
            // a code is digits alone: no sign, no blank, nothing strtol
            // would also take
            const std::string number(text.substr(0, text.find(' ')));
            if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) {
                return Failure("the password check sent a garbled answer");
            }
            code = std::atoi(number.c_str());
            if (number.size() < text.size()) resultText = PlatformText(text.substr(number.size() + 1));
        } else {
            return Failure("the password check sent a garbled answer");
        }
    }
    if (at != records.size() || !result || status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        LoginAnswer failed = Failure(HowItEnded(status));
        failed.messages = std::move(answer.messages);
        return failed;
    }
    if (code == kPamSuccess) {
        answer.verdict = LoginVerdict::Right;
    } else if (code == kPamAuthErr) {
        answer.verdict = LoginVerdict::Wrong;
    } else {
        answer.verdict = LoginVerdict::Failed;
        answer.problem = resultText.empty() ? "PAM error " + std::to_string(code) : resultText;
    }
    return answer;
}

}  // namespace login
