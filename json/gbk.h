// GBK tables for the reader and the writer, which work on GBK bytes directly so that a
// document's text is neither converted as a whole nor copied on the way in and out. The
// tables are the runtime's own, so the JSON document maps exactly as its conversions do.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/codepage.h"

namespace json::gbk {

using Tables = rt::cp::GbkTables;

const Tables& Get();

// Decodes the GBK character at s[i] (s[i] >= 0x80) and advances i, as the runtime's
// GbkToUtf16 does.
inline char16_t Decode(const Tables& t, std::string_view s, std::size_t& i) {
  return rt::cp::DecodeGbkChar(t, s, i);
}

// Appends the GBK form of unit u (not a surrogate); a character GBK lacks becomes "?".
inline void AppendUnit(const Tables& t, std::string& out, char16_t u) {
  const std::uint16_t g = t.reverse[u];
  if (g == 0) {
    out += '?';
  } else if (g > 0xFF) {
    out += static_cast<char>(g >> 8);
    out += static_cast<char>(g & 0xFF);
  } else {
    out += static_cast<char>(g);
  }
}

// The GBK form of text as the runtime's Utf16ToGbk gives it ("?" for what GBK lacks, one
// "?" for a surrogate pair); with placeholder set, U+2400 becomes a backslash first.
void AppendText(std::string& out, std::u16string_view text, bool placeholder);

inline constexpr char16_t kPlaceholder = 0x2400;  // stands for a backslash in stored texts

}  // namespace json::gbk
