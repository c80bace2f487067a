# Runs zikview with ARGS and checks its exit status, its standard output
# (the contents of EXPECT_FILE, or nothing) and, for a usage error, that it
# said why on standard error.
set(expected "")
if(EXPECT_FILE)
    file(READ ${EXPECT_FILE} expected)
endif()
execute_process(COMMAND ${ZIKVIEW} ${ARGS}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status STREQUAL "${EXPECT_STATUS}")
    message(FATAL_ERROR "zikview ${ARGS}: exit status ${status}, expected ${EXPECT_STATUS}\n${errors}")
endif()
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "zikview ${ARGS} printed:\n${output}\nexpected:\n${expected}")
endif()
if(EXPECT_STATUS EQUAL 2 AND NOT errors MATCHES "usage: zikview")
    message(FATAL_ERROR "zikview ${ARGS}: no usage message on standard error:\n${errors}")
endif()
