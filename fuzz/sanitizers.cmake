# Sanitizer and fuzzing builds. SCURRIMPS_SANITIZE builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer, any finding ending the
# program; SCURRIMPS_FUZZ adds the coverage that libFuzzer steers by and the
# harnesses of this folder (clang only). Included before any target exists.
option(SCURRIMPS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SCURRIMPS_FUZZ "Also build the libFuzzer harnesses in fuzz/ (needs clang)" OFF)

# The environment that the sanitizer build's tests run in: the suppressions
# of the system's font libraries' allocations (lsan.supp).
set(SCURRIMPS_SANITIZER_ENVIRONMENT "")
if(SCURRIMPS_SANITIZE OR SCURRIMPS_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    set(SCURRIMPS_SANITIZER_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
endif()

if(SCURRIMPS_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "SCURRIMPS_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
