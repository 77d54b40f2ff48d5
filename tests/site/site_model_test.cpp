// The stand-in site's data against the program's own reading of them: the manifest's names
// must be what the URL codec, the text cutting and the JSON document make of the served
// texts, or the end-to-end checks would compare against the wrong files.
#include <turbojpeg.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "json/script_json.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/commands.h"
#include "tests/site/pictures.h"
#include "tests/site/site_model.h"
#include "web/text_cut.h"
#include "web/url_codec.h"

namespace {

using rt::GbkText;

// The start mark stops before the opening quote, so the cut text begins with that quote. It lands
// in the first skin's name and goes away with the other double quotes later.
const GbkText kListStart = "<ul class=\"pic-pf-list pic-pf-list3\" data-imgname=";
const GbkText kListEnd = "\">";

class SiteReading : public testing::TestWithParam<int> {};

TEST_P(SiteReading, HeroListReadsAsTheManifestSays) {
  const site::Site s = site::MakeSite(1, GetParam());
  json::ScriptJson doc;
  // The whole document is decoded before it is parsed, so an escape such as "%41" is already an
  // "A" when the JSON is read.
  doc.Parse(web::UrlDecode(GbkText(site::HeroListJson(s)), true));
  ASSERT_EQ(doc.GetArrayCount(), GetParam());
  std::set<std::string> folders;
  for (const site::Hero& h : s.heroes) {
    std::string p = "[" + std::to_string(h.index) + "]";
    EXPECT_EQ(rt::Utf8(doc.GetText(GbkText(p + ".cname"))), h.shown) << "hero " << h.index;
    // The id is fetched as an object and turned into text, so that numbers and digit strings
    // compare alike.
    EXPECT_EQ(doc.GetObject(GbkText(p + ".ename")).ToText().str(), std::to_string(h.ename))
        << "hero " << h.index;
    EXPECT_TRUE(folders.insert(h.folder).second) << "two heroes share folder " << h.folder;
  }
}

TEST_P(SiteReading, HeroPagesCutIntoTheManifestsSkins) {
  const site::Site s = site::MakeSite(1, GetParam());
  for (const site::Hero& h : s.heroes) {
    SCOPED_TRACE("hero " + std::to_string(h.index));
    const std::string raw = site::HeroPage(s, h);
    EXPECT_GE(raw.size(), 20000u);
    EXPECT_LE(raw.size(), 100000u);
    // GbkText ends at its first zero byte, so one in the page would cut off the rest unnoticed.
    EXPECT_EQ(raw.find('\0'), std::string::npos);

    // Decoded once as a page and once more as the cut attribute, the two passes the skin tokens
    // are built for: "%2541" needs both to become "A".
    GbkText page = web::UrlDecode(GbkText(raw));
    rt::TextArray pieces =
        rt::SplitText(web::UrlDecode(web::TextBetween(page, kListStart, kListEnd)), "|");
    // The count must hold despite hero 4's trailing "|" and hero 5's empty piece. It is an ASSERT
    // because indexing past the end below would stop the whole test program.
    ASSERT_EQ(pieces.Count(), static_cast<int>(h.skins.size()));
    std::set<std::string> files;
    for (const site::Skin& k : h.skins) {
      // k.n counts from 1, as TextArray does. An empty replacement deletes the quotes, both the
      // opening one and those that came from "%22".
      GbkText name = web::ReplaceMany(web::TextBefore(pieces[k.n], "&"), {}, {}, {},
                                      GbkText("\""), GbkText(""));
      EXPECT_EQ(rt::Utf8(name), k.shown) << "skin " << k.n;
      EXPECT_TRUE(files.insert(k.file).second) << "two skins share file " << k.file;
    }
  }
}

// 30 heroes already include the specially named ones; 150 add many random names, and with them
// more chances for two folders or files to clash.
INSTANTIATE_TEST_SUITE_P(Counts, SiteReading, testing::Values(30, 150));

TEST(SiteData, SameSeedSameSiteOtherSeedOtherSite) {
  const site::Site a = site::MakeSite(7, 30), b = site::MakeSite(7, 30), c = site::MakeSite(8, 30);
  EXPECT_EQ(site::HeroListJson(a), site::HeroListJson(b));
  EXPECT_EQ(site::SkinsTsv(a), site::SkinsTsv(b));
  EXPECT_EQ(site::HeroPage(a, a.heroes[9]), site::HeroPage(b, b.heroes[9]));
  EXPECT_NE(site::HeroListJson(a), site::HeroListJson(c));
}

// Guards the other tests: if a change to the generator dropped a special case, they would still
// pass while checking less. With 30 heroes the string ids are at 1, 5, 10 and 21.
TEST(SiteData, TheAwkwardCasesAreThere) {
  const site::Site s = site::MakeSite(1, 30);
  int stringIds = 0, twoDigitSkins = 0;
  for (const site::Hero& h : s.heroes) {
    stringIds += h.enameAsString;
    twoDigitSkins += h.skins.size() >= 10;
  }
  EXPECT_GE(stringIds, 2);
  EXPECT_GE(twoDigitSkins, 1);
  EXPECT_EQ(s.heroes[0].skins.size(), 1u);
  EXPECT_EQ(s.heroes[4].skins.size(), static_cast<std::size_t>(site::kMaxSkins));
  EXPECT_EQ(site::SkinAttribute(s.heroes[4]).back(), '|');
  EXPECT_NE(site::HeroListJson(s).find("%41"), std::string::npos);
}

TEST(SiteData, FileComponentTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"云 月", "云 月"}, {"风/雪", "风_雪"},    {"a\\b:c*d?e", "a_b_c_d_e"},
      {"\"<>|", "____"},  {"..", "_"},          {" . ", "_"},
      {"", "_"},          {"a\x01" "b", "a_b"}, {"瑋流榎", "瑋流榎"},
      {"x.", "x."},
  };
  for (const Case& c : cases) EXPECT_EQ(site::FileComponent(c.in), c.out) << c.in;
}

struct JpegInfo {
  int width = 0, height = 0;
};
// Reads the header without decoding the picture. The fields start at zero, so a header that yields
// no size shows up as a mismatch in the callers.
JpegInfo Header(const std::string& jpeg) {
  JpegInfo info;
  int sub = 0, space = 0;
  tjhandle tj = tjInitDecompress();
  tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                      &info.width, &info.height, &sub, &space);
  tjDestroy(tj);
  return info;
}

TEST(SitePictures, SkinsAreFullSizeAndWeighWhatRealOnesWeigh) {
  for (std::uint64_t key : {1u, 2u, 99u}) {
    std::string jpeg = site::SkinJpeg(key);
    JpegInfo info = Header(jpeg);
    EXPECT_EQ(info.width, site::kSkinWidth);
    EXPECT_EQ(info.height, site::kSkinHeight);
    EXPECT_GE(jpeg.size(), site::kSkinMinBytes);
    EXPECT_LE(jpeg.size(), site::kSkinMaxBytes);
  }
  // Drawing and compressing the same key twice checks that the quality search is repeatable, too;
  // a neighbouring key must give different bytes.
  EXPECT_EQ(site::SkinJpeg(5), site::SkinJpeg(5));
  EXPECT_NE(site::SkinJpeg(5), site::SkinJpeg(6));
}

TEST(SitePictures, IconsAreSmallSquares) {
  JpegInfo info = Header(site::IconJpeg(3));
  EXPECT_EQ(info.width, site::kIconSize);
  EXPECT_EQ(info.height, site::kIconSize);
}

}  // namespace
