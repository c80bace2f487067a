# Every folder of the program, and every part of the platform's core, is one
# library with the libraries it depends on declared. Each library has a header
# root: a folder in the build tree that holds links to the library's own
# headers at their paths in the source tree ("platform/core/gdi/dc.h"). A
# library's code, and the code that uses it, is compiled against the roots of
# that library and of what it links, and against no other: a header of a
# library that it does not depend on is not found, so an include against the
# direction of the layers fails to build.

# scurrimps_header_root(<target> <header>...): makes the target's header root
# from these headers and puts it on the target's include path and its users'.
function(scurrimps_header_root target)
    set(root ${PROJECT_BINARY_DIR}/header_roots/${target})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(header ${ARGN})
        get_filename_component(header ${header} ABSOLUTE)
        file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${header})
        get_filename_component(folder ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(CREATE_LINK ${header} ${root}/${path} SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# scurrimps_library(<name> [FOLDER <folder>] [SOURCES <file>...] [EXCLUDE <file>...]
#                   [HEADERS <file>...] [DEPENDS <library>...])
# A static library of the .cpp files of folder (or of SOURCES), less EXCLUDE,
# whose header root holds the .h files of folder and HEADERS, linked to
# DEPENDS. Without sources it is an interface library: headers only.
function(scurrimps_library name)
    cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;EXCLUDE;HEADERS;DEPENDS" ${ARGN})
    set(headers "")
    if(ARG_FOLDER)
        get_filename_component(folder ${ARG_FOLDER} ABSOLUTE)
        if(NOT ARG_SOURCES)
            file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${folder}/*.cpp)
        endif()
        file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
    endif()
    foreach(excluded ${ARG_EXCLUDE})
        get_filename_component(excluded ${excluded} ABSOLUTE)
        list(REMOVE_ITEM ARG_SOURCES ${excluded})
    endforeach()
    if(ARG_SOURCES)
        add_library(${name} STATIC ${ARG_SOURCES})
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
        # The saver runs for hours beside everything else: the code that it
        # never calls is dropped at link time (see shell/), and its square
        # roots never fail, so they need no errno.
        target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections -fno-math-errno)
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    endif()
    scurrimps_header_root(${name} ${headers} ${ARG_HEADERS})
endfunction()
