# Turns files into one table of the module's resources: the sprite images
# into its bitmaps, the help files into its help files.
#   cmake -DOUTPUT=file.cpp -DKIND=bitmaps|help_files -DFILES="NAME=path;..." -P embed_files.cmake
# A bitmap must be a 48 x 48 one-bit .bmp: the 14-byte file header, the
# 40-byte info header, a colour table of black then white, and 48 rows of 8
# bytes stored bottom row first. The file header is dropped; the rest (432
# bytes) becomes the resource, as a module holds it. A help file is
# Windows-1252 text in the help engine's topic form, embedded byte for byte.
# An unchanged output keeps its time stamp.

cmake_minimum_required(VERSION 3.25)

# The little-endian number of `bytes` bytes at byte `offset` of the hex text.
function(read_le hex offset bytes out)
    set(value 0)
    set(shift 0)
    math(EXPR last "${bytes} - 1")
    foreach(i RANGE 0 ${last})
        math(EXPR at "(${offset} + ${i}) * 2")
        string(SUBSTRING "${hex}" ${at} 2 byte)
        math(EXPR value "${value} + (0x${byte} << ${shift})")
        math(EXPR shift "${shift} + 8")
    endforeach()
    set(${out} ${value} PARENT_SCOPE)
endfunction()

function(expect hex offset bytes wanted what path)
    read_le("${hex}" ${offset} ${bytes} value)
    if(NOT value EQUAL wanted)
        message(FATAL_ERROR "${path}: ${what} is ${value}, must be ${wanted}")
    endif()
endfunction()

# The hex text of the bitmap at path without its file header, once checked.
function(bitmap_resource path out)
    file(SIZE "${path}" size)
    if(NOT size EQUAL 446)
        message(FATAL_ERROR "${path}: ${size} bytes, a 48 x 48 one-bit .bmp has 446")
    endif()
    file(READ "${path}" hex HEX)
    string(SUBSTRING "${hex}" 0 4 magic)
    if(NOT magic STREQUAL "424d")
        message(FATAL_ERROR "${path}: not a .bmp file")
    endif()
    expect("${hex}" 10 4 62 "the pixel offset" "${path}")
    expect("${hex}" 14 4 40 "the info header size" "${path}")
    expect("${hex}" 18 4 48 "the width" "${path}")
    expect("${hex}" 22 4 48 "the height" "${path}")
    expect("${hex}" 26 2 1 "the number of planes" "${path}")
    expect("${hex}" 28 2 1 "the bits per pixel" "${path}")
    expect("${hex}" 30 4 0 "the compression" "${path}")
    expect("${hex}" 34 4 384 "the image size" "${path}")
    expect("${hex}" 54 4 0 "colour 0 (must be black)" "${path}")
    expect("${hex}" 58 4 16777215 "colour 1 (must be white)" "${path}")
    string(SUBSTRING "${hex}" 28 -1 hex)
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# The hex text of the help file at path.
function(help_file_resource path out)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" digits)
    if(digits EQUAL 0)
        message(FATAL_ERROR "${path}: the help file is empty")
    endif()
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

if(KIND STREQUAL "bitmaps")
    set(type BitmapResource)
    set(table moduleBitmaps)
    set(count moduleBitmapCount)
    set(data "const BYTE")
    set(as "")
elseif(KIND STREQUAL "help_files")
    set(type HelpFileResource)
    set(table moduleHelpFiles)
    set(count moduleHelpFileCount)
    set(data "const unsigned char")
    set(as "reinterpret_cast<const char*>")
else()
    message(FATAL_ERROR "KIND must be bitmaps or help_files, not '${KIND}'")
endif()

set(arrays "")
set(entries "")
set(index 0)
foreach(pair IN LISTS FILES)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${pair}")
    if(NOT matched)
        message(FATAL_ERROR "bad entry '${pair}': expected NAME=path")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    if(KIND STREQUAL "bitmaps")
        bitmap_resource("${path}" hex)
    else()
        help_file_resource("${path}" hex)
    endif()
    # 16 bytes to a line
    string(REGEX REPLACE "(................................)" "\\1\n   " bytes "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" " 0x\\1," bytes "${bytes}")
    get_filename_component(file_name "${path}" NAME)
    string(APPEND arrays "\n// ${name}, from ${file_name}\n${data} data${index}[] = {\n   ${bytes}\n};\n")
    string(APPEND entries "    {\"${name}\", ${as}(data${index}), sizeof data${index}},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp"
"// Made at build time by resources/embed_files.cmake; edit the files it was
// made from, not this.
#include \"resources/module_parts.h\"

namespace {
${arrays}
}  // namespace

const ${type} ${table}[] = {
${entries}};
const std::size_t ${count} = sizeof ${table} / sizeof ${table}[0];
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
