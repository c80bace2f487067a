// Loads the font library's configuration, as the dialogs' first text does,
// and leaks one allocation of its own: under the sanitizer build's
// suppressions the font library's allocations pass, and ours is reported.
#include <fontconfig/fontconfig.h>

#include <cstdio>

int main() {
    if (!FcInit()) return 2;
    char* leaked = new char[72];
    std::printf("%p\n", static_cast<void*>(leaked));
    return 0;
}
