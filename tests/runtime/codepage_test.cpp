// GBK, UTF-8 and UTF-16 conversions, and the _gbk literal.
#include "platform/runtime/codepage.h"

#include <gtest/gtest.h>

using namespace rt;

TEST(CodePages, KnownCharactersInEveryDirection) {
  EXPECT_EQ(cp::GbkToUtf8("\xD6\xD0"), "中");
  EXPECT_EQ(cp::Utf8ToGbk("中"), "\xD6\xD0");
  EXPECT_EQ(cp::GbkToUtf16("\xD6\xD0"), u"\u4E2D");
  EXPECT_EQ(cp::Utf16ToGbk(u"\u4E2D"), "\xD6\xD0");
  EXPECT_EQ(cp::Utf16ToUtf8(u"\u4E2D"), "\xE4\xB8\xAD");
  EXPECT_EQ(cp::Utf8ToUtf16("\xE4\xB8\xAD"), u"\u4E2D");
  // the euro sign in its two-byte form, and the full-width blank
  EXPECT_EQ(cp::GbkToUtf8("\xA2\xE3"), "€");
  EXPECT_EQ(cp::Utf8ToGbk("€"), "\xA2\xE3");
  EXPECT_EQ(cp::Utf8ToGbk("\u3000"), "\xA1\xA1");
  EXPECT_EQ(cp::Utf8ToGbk("皮肤资源"), "\xC6\xA4\xB7\xF4\xD7\xCA\xD4\xB4");
}

TEST(CodePages, SubstitutesInsteadOfFailing) {
  EXPECT_EQ(cp::Utf8ToGbk("a\xF0\x9F\x98\x80z"), "a?z");  // no GBK form
  EXPECT_EQ(cp::Utf8ToGbk("a\xFFz"), "a?z");               // invalid UTF-8
  EXPECT_EQ(cp::Utf8ToGbk("\xE4\xB8"), "??");              // truncated sequence
  EXPECT_EQ(cp::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
  EXPECT_EQ(cp::GbkToUtf16("\xD6"), u"\uFFFD");            // lone lead byte at the end
  EXPECT_EQ(cp::GbkToUtf16("\x81\x20"), u"\uFFFD ");       // lead byte without a trail
  EXPECT_EQ(cp::GbkToUtf16("\xA2\xA0" "AB"), u"\uFFFD" "AB"); // a pair that maps to nothing
  EXPECT_EQ(cp::GbkToUtf16("\xFF" "AB"), u"\uFFFD" "B");      // 0xFF leads a pair too
  EXPECT_EQ(cp::GbkToUtf16("\x80\r\n"), u"\uFFFD\r\n");     // 0x80 is no character alone
  EXPECT_EQ(cp::Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx"); // lone surrogate
  EXPECT_EQ(cp::Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(cp::Utf16ToGbk(u"\U0001F600"), "?");
}

TEST(CodePages, EveryGbkCharacterRoundTrips) {
  // Every two-byte character the code page defines comes back as itself.
  int defined = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string u = cp::GbkToUtf16(std::string_view(two, 2));
      if (u.size() != 1 || u[0] == 0xFFFD) continue;
      ++defined;
      ASSERT_EQ(cp::Utf16ToGbk(u), std::string(two, 2)) << std::hex << lead << " " << trail;
    }
  EXPECT_GT(defined, 21000);
}

TEST(CodePages, GbkOutputSplitsAsTheRuntimeSplits) {
  // Whatever a unit becomes, a CR after it starts a character of its own.
  for (char32_t u = 1; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const std::string g = cp::Utf16ToGbk(std::u16string{char16_t(u), u'\r'});
    ASSERT_EQ(cp::CharLen(g, 0), g.size() - 1) << std::hex << unsigned(u);
    ASSERT_EQ(cp::GbkToUtf16(g).size(), 2u) << std::hex << unsigned(u);
  }
}

TEST(Literal, ConvertsSourceUtf8Once) {
  using namespace rt::literals;
  const GbkText& a = "英雄总数量："_gbk;
  const GbkText& b = "英雄总数量："_gbk;
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(Utf8(a), "英雄总数量：");
  EXPECT_EQ("中"_gbk, GbkText("\xD6\xD0"));
  EXPECT_EQ("abc"_gbk, "abc");
}
