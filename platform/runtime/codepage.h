// Conversions between GBK (code page 936), UTF-8 and UTF-16. They never fail: a GBK byte
// sequence that is not valid GBK and invalid UTF-8 become U+FFFD, a lone surrogate becomes
// U+FFFD in UTF-8, and a character that GBK lacks becomes "?". Every routine is safe on any
// thread; the GBK tables are built from glibc's CP936 converter on first use.
//
// Every byte of 0x80 or above is a lead byte, as the runtime's text commands see it, so no
// text these conversions produce holds a one-byte character there: the euro sign, a single
// 0x80 in the Windows code page, is written as its two-byte form A2 E3 and read back from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/types.h"

namespace rt::cp {

std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// The same into a caller's buffer: at most `capacity` units are written, and the answer is
// the number of units the whole conversion needs (more than capacity: the output is cut).
std::size_t GbkToUtf16(std::string_view gbk, char16_t* out, std::size_t capacity);
std::size_t Utf16ToGbk(std::u16string_view utf16, char* out, std::size_t capacity);
std::size_t Utf8ToUtf16(std::string_view utf8, char16_t* out, std::size_t capacity);
std::size_t Utf16ToUtf8(std::u16string_view utf16, char* out, std::size_t capacity);

// The lengths those conversions give, in units of their output, counted without writing it.
std::size_t GbkToUtf16Length(std::string_view gbk);
std::size_t Utf16ToGbkLength(std::u16string_view utf16);
std::size_t Utf8ToUtf16Length(std::string_view utf8);
std::size_t Utf16ToUtf8Length(std::u16string_view utf16);

// The tables behind the GBK conversions, for readers that work on GBK bytes directly.
struct GbkTables {
  std::array<char16_t, 256> single;           // one-byte forms; U+FFFD from 0x80 on
  std::array<char16_t, 126 * 256> pair;       // [(lead - 0x81) * 256 + trail]; 0: no character
  std::array<std::uint16_t, 0x10000> reverse; // unit -> GBK (one or two bytes); 0: GBK lacks it
};
const GbkTables& GbkTable();

// A byte that can follow a lead byte in a two-byte GBK character.
inline bool IsGbkTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Decodes the GBK character at s[i] (s[i] >= 0x80) and advances i past it. A lead byte and a
// trail byte are one character, U+FFFD when the pair maps to nothing; a lead byte without a
// trail byte is U+FFFD alone, and the byte after it starts the next character.
inline char16_t DecodeGbkChar(const GbkTables& t, std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (i + 1 < s.size() && IsGbkTrail(static_cast<unsigned char>(s[i + 1]))) {
    const char16_t u =
        b >= 0x81 && b <= 0xFE ? t.pair[(b - 0x81) * 256 + static_cast<unsigned char>(s[i + 1])] : 0;
    i += 2;
    return u ? u : char16_t{0xFFFD};
  }
  ++i;
  return t.single[b];
}

// Length in bytes of the GBK character that starts at s[i]: 2 for a lead byte of 0x80 or
// above with a byte after it, else 1. This is the runtime's rule for where characters start.
inline std::size_t CharLen(std::string_view s, std::size_t i) {
  return (static_cast<unsigned char>(s[i]) >= 0x80 && i + 1 < s.size()) ? 2 : 1;
}

}  // namespace rt::cp

namespace rt {

// A GBK text from UTF-8 (for texts written in the source).
inline GbkText Gbk(std::string_view utf8) { return GbkText(cp::Utf8ToGbk(utf8)); }
// The UTF-8 form of a GBK text (for the screen, the file system and messages).
inline std::string Utf8(const GbkText& t) { return cp::GbkToUtf8(t.view()); }

namespace detail {
template <std::size_t N>
struct Utf8Literal {
  char bytes[N];
  constexpr Utf8Literal(const char (&s)[N]) { std::copy_n(s, N, bytes); }
};
}  // namespace detail

inline namespace literals {
// "英雄总数量："_gbk: the literal's UTF-8 turned into a GbkText once, on first use.
template <detail::Utf8Literal S>
const GbkText& operator""_gbk() {
  static const GbkText text = Gbk(std::string_view(S.bytes, sizeof(S.bytes) - 1));
  return text;
}
}  // namespace literals

}  // namespace rt
