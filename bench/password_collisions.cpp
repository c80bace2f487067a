// How many typed passwords open one lock: every password of 1 to 3 printable
// characters (blank to tilde) is encoded as the unlock prompt encodes it, and
// the passwords are grouped by what the prompt takes as the same stored text,
// compared exactly and, as it once was, without regard to letter case.
// Passwords that differ only in letter case are one password (the prompt
// upper-cases what is typed), so a to z are left out of the characters.
//
// usage: password_collisions
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "password/password_encoding.h"
#include "platform/kernel.h"

namespace {

constexpr int kFirstPrintable = 0x20;
constexpr int kLastPrintable = 0x7E;

bool IsCharacterOfItsOwn(int c) { return c < 'a' || c > 'z'; }

struct Figures {
    double meanOpeners = 0;  // over every password: the passwords that open its lock
    double meanPerForm = 0;  // over every stored form: the passwords that give it
    std::size_t mostOpeners = 0;
    std::size_t sharedLocks = 0;  // passwords whose lock another password opens
    std::size_t distinctForms = 0;
};

// counts[form]: how many passwords give that form.
Figures FiguresOf(const std::unordered_map<std::string, std::size_t>& counts, std::size_t passwords) {
    Figures figures;
    double total = 0;
    for (const auto& [form, count] : counts) {
        // each of the count passwords has a lock that count passwords open
        total += static_cast<double>(count) * static_cast<double>(count);
        figures.mostOpeners = std::max(figures.mostOpeners, count);
        if (count > 1) figures.sharedLocks += count;
    }
    figures.meanOpeners = total / static_cast<double>(passwords);
    figures.distinctForms = counts.size();
    figures.meanPerForm = static_cast<double>(passwords) / static_cast<double>(counts.size());
    return figures;
}

std::string FoldedToCapitals(std::string text) {
    AnsiUpper(text.data());
    return text;
}

void Measure(int length) {
    std::vector<char> characters;
    for (int c = kFirstPrintable; c <= kLastPrintable; ++c) {
        if (IsCharacterOfItsOwn(c)) characters.push_back(static_cast<char>(c));
    }
    std::unordered_map<std::string, std::size_t> exact, noCase;
    std::vector<std::size_t> digits(static_cast<std::size_t>(length), 0);
    std::size_t passwords = 0;
    for (;;) {
        std::string text;
        for (std::size_t digit : digits) text += characters[digit];
        EncodePassword(text.data());
        ++exact[text];
        ++noCase[FoldedToCapitals(text)];
        ++passwords;
        int position = length - 1;
        while (position >= 0 && digits[static_cast<std::size_t>(position)] == characters.size() - 1) {
            digits[static_cast<std::size_t>(position--)] = 0;
        }
        if (position < 0) break;
        ++digits[static_cast<std::size_t>(position)];
    }
    for (const auto& [name, counts] : {std::pair{"exactly", &exact}, std::pair{"without case", &noCase}}) {
        Figures f = FiguresOf(*counts, passwords);
        std::printf("%d characters, %6zu passwords, compared %-12s: %6zu stored forms (%.2f passwords each); "
                    "%.2f passwords open each password's lock on average, %zu at most; "
                    "%zu passwords (%.1f%%) share their lock\n",
                    length, passwords, name, f.distinctForms, f.meanPerForm, f.meanOpeners, f.mostOpeners,
                    f.sharedLocks, 100.0 * static_cast<double>(f.sharedLocks) / static_cast<double>(passwords));
    }
}

}  // namespace

int main() {
    for (int length = 1; length <= 3; ++length) Measure(length);
    return 0;
}
