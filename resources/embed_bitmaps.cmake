# Turns the sprite .bmp files into the module's bitmap resources.
#   cmake -DOUTPUT=file.cpp -DBITMAPS="NAME=path.bmp;NAME=path.bmp" -P embed_bitmaps.cmake
# Each file must be a 48 x 48 one-bit .bmp: the 14-byte file header, the
# 40-byte info header, a colour table of black then white, and 48 rows of
# 8 bytes stored bottom row first. The file header is dropped; the rest (432
# bytes) becomes the resource, as a module holds it.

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

set(arrays "")
set(entries "")
set(index 0)
foreach(pair IN LISTS BITMAPS)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${pair}")
    if(NOT matched)
        message(FATAL_ERROR "bad bitmap entry '${pair}': expected NAME=path")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")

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

    # everything after the file header, 12 bytes to a line
    set(bytes "")
    foreach(at RANGE 14 445)
        math(EXPR column "(${at} - 14) % 12")
        if(column EQUAL 0)
            string(APPEND bytes "\n   ")
        endif()
        math(EXPR digit "${at} * 2")
        string(SUBSTRING "${hex}" ${digit} 2 byte)
        string(APPEND bytes " 0x${byte},")
    endforeach()
    get_filename_component(file_name "${path}" NAME)
    string(APPEND arrays "\n// ${name}, from ${file_name}\nconst BYTE dib${index}[] = {${bytes}\n};\n")
    string(APPEND entries "    {\"${name}\", dib${index}, sizeof dib${index}},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp"
"// Made at build time by resources/embed_bitmaps.cmake from the sprite .bmp
// files; edit those, not this.
#include \"resources/module_parts.h\"

namespace {
${arrays}
}  // namespace

const BitmapResource moduleBitmaps[] = {
${entries}};
const std::size_t moduleBitmapCount = sizeof moduleBitmaps / sizeof moduleBitmaps[0];
")
# keep the old file, and its time stamp, when nothing changed
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
