// What the checking child sends its parent: records of one kind byte, a
// 16-bit length (little-endian) and that many bytes of text. The result
// record comes last; without it the check has failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace login {

enum RecordKind : char {
    kInfoRecord = 'I',    // PAM_TEXT_INFO
    kErrorRecord = 'E',   // PAM_ERROR_MSG
    kResultRecord = 'R',  // pam_authenticate's result: its code in decimal, a blank, its text
};

constexpr std::size_t kRecordHeader = 3;
constexpr std::size_t kLongestRecordText = 2048;
// All the records of one check together; more is not a well-behaved module.
constexpr std::size_t kLongestAnswer = 64 * 1024;

inline std::string Record(RecordKind kind, std::string_view text) {
    if (text.size() > kLongestRecordText) text = text.substr(0, kLongestRecordText);
    std::string record(1, kind);
    record += static_cast<char>(text.size() & 0xFF);
    record += static_cast<char>(text.size() >> 8);
    record += text;
    return record;
}

// The child's side, in the child alone: reads the password from passwordFd,
// asks PAM for user, writes the records to answerFd, and ends the process.
[[noreturn]] void RunCheckingChild(int passwordFd, int answerFd, const char* user);

}  // namespace login
