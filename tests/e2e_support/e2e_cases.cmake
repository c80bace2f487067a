# e2e_cases(<prefix> <script> TIMEOUT <seconds> [SKIP_RETURN_CODE <code>]
#           ARGS <arg>... [WM_ARGS <arg>...])
# The end-to-end tests of a script, one for each case_<name> function in it,
# so that the script is the one list of its cases: <prefix>.<name> runs
# `bash <script> <name> ARGS...`. A function right after the line
#   # e2e: also under a window manager
# runs as <prefix>.wm.<name> too, with WM_ARGS after ARGS (skipped, code 77,
# when no window manager is installed); one right after
#   # e2e: for each input: <input>...
# runs as <prefix>.<name>.<input> once for each input, given after ARGS.
# TIMEOUT is the last resort: every step of a script has a limit of its own.
# SKIP_RETURN_CODE: the code by which every case of the script says that it
# cannot run here.
function(e2e_cases prefix script)
    cmake_parse_arguments(ARG "" "TIMEOUT;SKIP_RETURN_CODE" "ARGS;WM_ARGS" ${ARGN})
    set(skip "")
    if(ARG_SKIP_RETURN_CODE)
        set(skip SKIP_RETURN_CODE ${ARG_SKIP_RETURN_CODE})
    endif()
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${script})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} lines REGEX "^(case_[a-z0-9_]+\\(\\) \\{|# e2e: )")
    set(mark "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^# e2e: (.*)$")
            set(mark "${CMAKE_MATCH_1}")
            continue()
        endif()
        string(REGEX REPLACE "^case_([a-z0-9_]+).*$" "\\1" case "${line}")
        set(command bash ${path} ${case} ${ARG_ARGS})
        if(mark MATCHES "^for each input: (.+)$")
            string(REPLACE " " ";" inputs "${CMAKE_MATCH_1}")
            foreach(input IN LISTS inputs)
                add_test(NAME ${prefix}.${case}.${input} COMMAND ${command} ${input})
                set_tests_properties(${prefix}.${case}.${input} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                                     LABELS e2e ${skip})
            endforeach()
        else()
            add_test(NAME ${prefix}.${case} COMMAND ${command})
            set_tests_properties(${prefix}.${case} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS e2e
                                 ${skip})
        endif()
        if(mark STREQUAL "also under a window manager")
            add_test(NAME ${prefix}.wm.${case} COMMAND ${command} ${ARG_WM_ARGS})
            set_tests_properties(${prefix}.wm.${case} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS e2e
                                 SKIP_RETURN_CODE 77)
        elseif(mark AND NOT mark MATCHES "^for each input: ")
            message(FATAL_ERROR "${path}: unknown mark '# e2e: ${mark}'")
        endif()
        set(mark "")
    endforeach()
endfunction()
