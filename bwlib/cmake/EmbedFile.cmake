# Writes a C++ source holding a file's bytes as a constant array:
#   cmake -DINPUT=file -DOUTPUT=out.cpp -DSYMBOL=kName -DHEADER=core/x/Y.h -P EmbedFile.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Made by EmbedFile.cmake from ${INPUT}.\n#include \"${HEADER}\"\n\nnamespace KS50 {\n\n"
  "extern const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\nextern const unsigned long ${SYMBOL}Size = ${size};\n\n}  // namespace KS50\n")
