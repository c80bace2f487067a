// A system library that only some runs need, opened when it is first needed
// rather than linked: a run that never needs it never maps it.
//
//     dynamic::Library so("libfoo.so.1");
//     so.Find("foo_open", &table.open);
//     ...
//     return so.Complete("dialogs show no text");
#pragma once

#include <string>

namespace dynamic {

class Library {
public:
    explicit Library(const char* soname);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Puts the address of the function called name into slot (nullptr when
    // it is missing, which fails the whole library).
    template <class Function>
    void Find(const char* name, Function* slot) {
        *slot = reinterpret_cast<Function>(Address(name));
    }

    // True when the library opened and had every function asked for; it then
    // stays open for the rest of the run. Else says on stderr what failed and
    // what that means (consequence), closes it and answers false.
    bool Complete(const char* consequence);

private:
    void* Address(const char* name);

    const char* soname_;
    void* handle_ = nullptr;
    const char* missing_ = nullptr;
    std::string whyNotOpened_;
    bool kept_ = false;
};

}  // namespace dynamic
