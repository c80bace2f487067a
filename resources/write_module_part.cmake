# What the embedding scripts share: writing one generated part of the module.
#   write_module_part(OUTPUT FROM TYPE ARRAY COUNT ARRAYS ENTRIES)
# writes OUTPUT, a C++ file with the byte arrays ARRAYS and the table ARRAY
# of TYPE made of ENTRIES, with its length as COUNT; FROM says what it was
# made from. An unchanged file keeps its time stamp.
function(write_module_part output from type array count arrays entries)
    file(WRITE "${output}.tmp"
"// Made at build time by resources/${from}; edit those, not this.
#include \"resources/module_parts.h\"

namespace {
${arrays}
}  // namespace

const ${type} ${array}[] = {
${entries}};
const std::size_t ${count} = sizeof ${array} / sizeof ${array}[0];
")
    file(COPY_FILE "${output}.tmp" "${output}" ONLY_IF_DIFFERENT)
    file(REMOVE "${output}.tmp")
endfunction()
