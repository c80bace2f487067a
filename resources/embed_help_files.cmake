# Turns the help files into the module's help file resources.
#   cmake -DOUTPUT=file.cpp -DHELP_FILES="name.hlp=path;..." -P embed_help_files.cmake
# A help file is Windows-1252 text in the help engine's topic form; it is
# embedded byte for byte.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/write_module_part.cmake)

set(arrays "")
set(entries "")
set(index 0)
foreach(pair IN LISTS HELP_FILES)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${pair}")
    if(NOT matched)
        message(FATAL_ERROR "bad help file entry '${pair}': expected name=path")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" digits)
    if(digits EQUAL 0)
        message(FATAL_ERROR "${path}: the help file is empty")
    endif()
    # 16 bytes to a line
    string(REGEX REPLACE "(................................)" "\\1\n   " bytes "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" " 0x\\1," bytes "${bytes}")
    get_filename_component(file_name "${path}" NAME)
    string(APPEND arrays "\n// ${name}, from ${file_name}\nconst unsigned char text${index}[] = {\n   ${bytes}\n};\n")
    string(APPEND entries "    {\"${name}\", reinterpret_cast<const char*>(text${index}), sizeof text${index}},\n")
    math(EXPR index "${index} + 1")
endforeach()

write_module_part("${OUTPUT}" "embed_help_files.cmake from the help files" HelpFileResource moduleHelpFiles moduleHelpFileCount "${arrays}" "${entries}")
