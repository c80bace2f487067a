#include "platform/dynamic/dynamic_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace dynamic {

// Opened into the global scope and looked up there, as the dynamic linker
// does for a linked library: a library preloaded in front of it (such as
// pam_wrapper before libpam) still comes first.
Library::Library(const char* soname) : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_GLOBAL)) {
    if (handle_ == nullptr) {
        const char* why = dlerror();
        whyNotOpened_ = why != nullptr ? why : "unknown error";
    }
}

Library::~Library() {
    if (handle_ != nullptr && !kept_) dlclose(handle_);
}

void* Library::Address(const char* name) {
    if (handle_ == nullptr) return nullptr;
    void* address = dlsym(RTLD_DEFAULT, name);
    if (address == nullptr && missing_ == nullptr) missing_ = name;
    return address;
}

bool Library::Complete(const char* consequence) {
    if (handle_ == nullptr) {
        std::fprintf(stderr, "scurrimps: cannot load %s (%s); %s\n", soname_, whyNotOpened_.c_str(), consequence);
        return false;
    }
    if (missing_ != nullptr) {
        std::fprintf(stderr, "scurrimps: %s lacks %s; %s\n", soname_, missing_, consequence);
        dlclose(handle_);
        handle_ = nullptr;
        return false;
    }
    kept_ = true;
    return true;
}

}  // namespace dynamic
