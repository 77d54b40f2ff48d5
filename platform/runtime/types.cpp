/*
 * Prints texts and byte strings as quoted ASCII, so GBK and binary content stays readable in any
 * terminal encoding.
 */
#include "platform/runtime/types.h"

#include <cstdio>
#include <ostream>

namespace rt {
namespace {

void PrintEscaped(std::string_view bytes, std::ostream* os) {
  *os << '"';
  // Unsigned, since a sign-extended 0xA1 would print as \xFFFFFFA1 and overrun hex.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      *os << static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      *os << hex;
    }
  }
  *os << '"';
}

}  // namespace

void PrintTo(const GbkText& text, std::ostream* os) { PrintEscaped(text.view(), os); }
void PrintTo(const Bytes& bytes, std::ostream* os) { PrintEscaped(bytes.view(), os); }

}  // namespace rt
