// Conversions between GBK texts, UTF-8 and UTF-16LE byte strings.
#include "web/code_pages.h"

#include <gtest/gtest.h>

using namespace web;
using rt::Bytes;
using rt::GbkText;

namespace {
Bytes B(std::string_view s) { return Bytes(s); }
}  // namespace

TEST(CodePageConversions, ThroughUtf16) {
  EXPECT_EQ(MultiByteToWide(B("AB"), 936), B(std::string_view("A\0B\0\0\0", 6)));
  EXPECT_EQ(MultiByteToWide(B(""), 936), Bytes());
  EXPECT_EQ(MultiByteToWide(B(std::string_view("\0A", 2)), 936), Bytes());
  EXPECT_EQ(MultiByteToWide(B("\xE4\xB8\xAD"), 65001), B(std::string_view("\x2D\x4E\0\0", 4)));
  // the input stops at its first zero unit; no terminator in the result
  EXPECT_EQ(WideToMultiByte(B(std::string_view("A\0\0\0B\0", 6)), 936), B("A"));
  EXPECT_EQ(WideToMultiByte(B(std::string_view("\0\0A\0", 4)), 936), Bytes());
  // an odd last byte is a unit of its own, as if two zero bytes followed it
  EXPECT_EQ(WideToMultiByte(B(std::string_view("A\0B", 3)), 936), B("AB"));
  EXPECT_EQ(WideToGbk(B(std::string_view("\x2D\x4E\x41", 3))), GbkText("\xD6\xD0" "A"));
  EXPECT_EQ(WideToGbk(B(std::string_view("\x2D\x4E", 2))), GbkText("\xD6\xD0"));
  EXPECT_EQ(WideToText(B(std::string_view("\x2D\x4E", 2)), 65001), GbkText("\xE4\xB8\xAD"));
  EXPECT_EQ(WideToText(B(std::string_view("\x2D\x4E", 2))), GbkText("\xD6\xD0"));  // 0: GBK here
  EXPECT_EQ(Utf8ToGbk(B("\xE4\xB8\xAD")), GbkText("\xD6\xD0"));
  EXPECT_EQ(Utf8ToGbk(B(std::string_view("a\0\xE4\xB8\xAD", 5))), GbkText("a"));
  EXPECT_EQ(Utf8ToGbk(B("\xF0\x9F\x98\x80")), GbkText("?"));
  EXPECT_EQ(TextToWide("\xD6\xD0"), B(std::string_view("\x2D\x4E\0\0", 4)));
  EXPECT_EQ(TextToWide("\xD6\xD0", true), B(std::string_view("\x2D\x4E", 2)));
  EXPECT_EQ(TextToWide(""), Bytes());
  // a pair that maps to nothing is one U+FFFD; the byte after it starts the next character
  EXPECT_EQ(TextToWide("\xA2\xA0" "AB", true), B(std::string_view("\xFD\xFF" "A\0B\0", 6)));
  EXPECT_EQ(TextToUtf8("\xD6\xD0"), GbkText("\xE4\xB8\xAD"));
  EXPECT_EQ(TextToUtf8Bytes("a\xD6\xD0"), B("a\xE4\xB8\xAD"));
}

TEST(TrimWideAtNull, StopsAtTheFirstZeroUnit) {
  EXPECT_EQ(TrimWideAtNull(B(std::string_view("A\0B", 3))), B(std::string_view("A\0", 2)));
  EXPECT_EQ(TrimWideAtNull(B(std::string_view("\0\0A\0", 4))), Bytes());
  EXPECT_EQ(TrimWideAtNull(B(std::string_view("A\0\0\0", 4)), true), B(std::string_view("A\0\0\0", 4)));
  EXPECT_EQ(TrimWideAtNull(B("A")), Bytes());
  // a zero byte that is half of a unit doesn't stop it
  EXPECT_EQ(TrimWideAtNull(B(std::string_view("\0A\0\0", 4))), B(std::string_view("\0A", 2)));
}
