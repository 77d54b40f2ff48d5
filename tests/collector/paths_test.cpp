// URLs and the names of the picture files.
#include "collector/paths.h"

#include <gtest/gtest.h>

#include "platform/runtime/codepage.h"

using namespace collector;
using rt::GbkText;

TEST(Urls, HeroListPageIconAndSkinPicture) {
  EXPECT_EQ(HeroListUrl(), "https://www.qywy.example/web201605/js/herolist.json");
  EXPECT_EQ(HeroPageUrl("105"), "https://www.qywy.example/web201605/herodetail/105.shtml");
  EXPECT_EQ(HeroIconUrl("105"), "http://img.qywy.example/images/qywy/img201606/heroimg/105/105.jpg");
  EXPECT_EQ(SkinPictureUrl("105", 10),
            "https://img.qywy.example/images/qywy/img201606/skin/hero-info/105/105-bigskin-10.jpg");
  EXPECT_EQ(HeroIconUrl(""), "http://img.qywy.example/images/qywy/img201606/heroimg//.jpg");
}

TEST(MakePathComponent, OneComponentWhateverTheWebSends) {
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"plain", "plain"},
      {"a/b", "a_b"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
      {"tab\there\x01", "tab_here_"},
      {"..", "_"},
      {".", "_"},
      {" . ", "_"},
      {"", "_"},
      {"...x", "...x"},
      {"../../etc", ".._.._etc"},
      // GBK characters whose second byte is a backslash or a bar stay whole, and so do pairs
      // that map to nothing (one U+FFFD in UTF-8): their second byte is no character
      {"\x81\x5C\x81\x7C", "\x81\x5C\x81\x7C"},
      {"\xA2\xA0\x5C", "\xA2\xA0_"},
      {"\x80\x5C\xFF\x7C", "\x80\x5C\xFF\x7C"},
      // but a slash, a control byte or 0x7F is never a second byte, so nothing hides in one
      {"\x81/x", "\x81_x"},
      {"\x80/", "\x80_"},
      {"\x81\x7F\\\x81\x01", "\x81\x7F_\x81_"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakePathComponent(GbkText(c.in)), GbkText(c.out)) << c.in;
}

TEST(SkinFile, UnderTheProgramsDirectory) {
  EXPECT_EQ(rt::Utf8(SkinFile("/opt/sc", rt::Gbk("青/岩"), rt::Gbk(".."))),
            "/opt/sc/皮肤资源/青_岩/_.jpg");
}
