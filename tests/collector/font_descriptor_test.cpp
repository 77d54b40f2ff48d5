// The 84-byte font blocks handed to the kit.
#include "collector/font_descriptor.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/codepage.h"

using namespace collector;
using namespace rt::literals;

namespace {

// Gives two hex digits and a space for each byte. The range isn't checked, so from + n must stay
// within the block.
std::string Hex(const rt::Bytes& b, std::size_t from, std::size_t n) {
  std::string s;
  char buf[4];
  for (std::size_t i = from; i < from + n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", b[i]);
    s += buf;
  }
  // Drops the last space; n must be at least 1, as pop_back on an empty string is undefined.
  s.pop_back();
  return s;
}

rt::GbkText Repeat(const char* gbkChar, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += gbkChar;
  return rt::GbkText(s);
}

TEST(MakeFontDescriptor, FaceSizeAndStyleBytes) {
  const rt::Bytes bold = MakeFontDescriptor("微软雅黑"_gbk, 15, 1, 0, 0, 0);
  ASSERT_EQ(bold.size(), 84u);
  // The face is stored as UTF-16, low byte first: U+5FAE becomes AE 5F.
  EXPECT_EQ(Hex(bold, 0, 8), "AE 5F 6F 8F C5 96 D1 9E");
  EXPECT_EQ(bold.view().substr(8, 56), std::string(56, '\0'));
  EXPECT_EQ(Hex(bold, 64, 8), "0F 00 00 00 01 00 00 00");
  EXPECT_EQ(bold.view().substr(72, 12), std::string(12, '\0'));

  const rt::Bytes regular = MakeFontDescriptor("微软雅黑"_gbk, 15, 0, 0, 0, 0);
  // The weight change from 1 to 0 may touch byte 68 alone.
  for (std::size_t i = 0; i < 84; ++i) {
    if (i == 68) continue;
    EXPECT_EQ(regular[i], bold[i]) << i;
  }
  EXPECT_EQ(regular[68], 0);
}

TEST(MakeFontDescriptor, EmptyLongAndNegative) {
  EXPECT_EQ(MakeFontDescriptor("", 15, 0, 0, 0, 0).view().substr(0, 64), std::string(64, '\0'));

  // 31 units fill bytes 0 to 61, so the last 'a' is at 60 and the terminator at 62.
  const rt::Bytes exact = MakeFontDescriptor(Repeat("a", 31), 14, 0, 0, 0, 0);
  EXPECT_EQ(exact[60], 'a');
  EXPECT_EQ(Hex(exact, 62, 2), "00 00");
  EXPECT_EQ(exact[64], 14);

  // D6 D0 is U+4E2D in GBK. Of the 40 characters 31 stay, and the numbers from byte 64 on aren't
  // overwritten.
  const rt::Bytes cut = MakeFontDescriptor(Repeat("\xD6\xD0", 40), 15, 1, 7, 8, 9);
  EXPECT_EQ(Hex(cut, 60, 4), "2D 4E 00 00");
  EXPECT_EQ(Hex(cut, 64, 20), "0F 00 00 00 01 00 00 00 07 00 00 00 08 00 00 00 09 00 00 00");

  const rt::Bytes negative = MakeFontDescriptor("a", -1, -2, 0, 0, INT32_MIN);
  EXPECT_EQ(Hex(negative, 64, 8), "FF FF FF FF FE FF FF FF");
  EXPECT_EQ(Hex(negative, 80, 4), "00 00 00 80");
}

TEST(PackFontDescriptor, NeverCutsASurrogatePair) {
  // 30 units of 'a', then a pair: unit 31 would be the pair's first half, so it goes too.
  std::u16string face(30, u'a');
  face += u"\U0001F600";
  face += u'\0';
  std::string le;
  for (char16_t u : face) le += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  const rt::Bytes block = PackFontDescriptor({rt::Bytes(le), 15});
  // Byte 58 holds the thirtieth 'a', the last unit kept.
  EXPECT_EQ(block[58], 'a');
  EXPECT_EQ(Hex(block, 60, 4), "00 00 00 00");
}

}  // namespace
