# Turns one file into a C++ source defining its bytes as a constant array:
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DSYMBOL=<identifier> -P embed.cmake
# The array is resources::embedded::<SYMBOL>, its length <SYMBOL>_size.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(size EQUAL 0)
  set(body "0")
else()
  # 24 bytes to a line, each as 0xHH.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" body "${body}")
endif()
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// The bytes of ${name}, embedded by the build. Do not edit.
#include <cstddef>

namespace resources::embedded {
extern const unsigned char ${SYMBOL}[] = {
${body}
};
extern const std::size_t ${SYMBOL}_size = ${size};
}  // namespace resources::embedded
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
