# Writes OUTPUT, a C++ file holding the bytes of INPUT as an array.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
    "// Generated from the built-in module library; do not edit.\n"
    "#include <cstddef>\n"
    "namespace pontix::builtin_image {\n"
    "extern const unsigned char kBytes[];\n"
    "extern const std::size_t kSize;\n"
    "const unsigned char kBytes[] = {\n${bytes}\n};\n"
    "const std::size_t kSize = ${size};\n"
    "} // namespace pontix::builtin_image\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
