// Pictures, skins and font blocks: decoding, scaling, and bytes that are no picture.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>

#include "platform/kit/font.h"
#include "platform/kit/headless.h"
#include "platform/kit/image.h"
#include "platform/kit/kit.h"
#include "platform/kit/limits.h"
#include "platform/kit/skin.h"
#include "tests/kit/pictures.h"

namespace {

using kit::DecodeJpeg;
using kit::Image;
using kittest::Jpeg;
using kittest::BigEndian;
using kittest::JpegClaiming;
using kittest::PngBomb;
using kittest::SolidPng;

// A PNG whose header claims w x h; its chunks are otherwise well formed (CRCs aside).
std::string PngClaiming(std::uint32_t w, std::uint32_t h) {
  std::string s = "\x89PNG\r\n\x1a\n";
  s += BigEndian(13) + "IHDR" + BigEndian(w) + BigEndian(h) + std::string("\x08\x06\x00\x00\x00", 5) +
       BigEndian(0);
  s += BigEndian(0) + "IEND" + BigEndian(0xAE426082);
  return s;
}

TEST(LoadImageEx, DecodesPngAndJpegAtNaturalOrGivenSize) {
  const rt::Bytes png = SolidPng(70, 70, 0xFF16C4AF);
  const rt::Bytes jpeg = Jpeg(200, 100, {0xFF204080});
  const rt::Bytes progressive = Jpeg(200, 100, {0xFF204080}, 90, TJFLAG_PROGRESSIVE);  // many scans
  for (const auto& [bytes, w, h, ew, eh] :
       {std::tuple{png, 0, 0, 70, 70}, std::tuple{png, 30, 20, 30, 20},
        std::tuple{jpeg, 0, 0, 200, 100}, std::tuple{jpeg, 90, 90, 90, 90},
        std::tuple{progressive, 0, 0, 200, 100}, std::tuple{progressive, 50, 25, 50, 25}}) {
    auto img = Image::FromBytes(bytes.view(), w, h);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Width(), ew);
    EXPECT_EQ(img->Height(), eh);
    auto px = img->ForBox(ew, eh);
    ASSERT_TRUE(px);
    EXPECT_TRUE(kittest::Near(px->pixels[px->pixels.size() / 2],
                              bytes == png ? 0xFF16C4AF : 0xFF204080));
  }
  const kit::KitImageHandle h = kit::LoadImageEx(png);
  EXPECT_NE(h, 0);
  EXPECT_EQ(kit::DestroyImageEx(h), 1);
  EXPECT_EQ(kit::DestroyImageEx(h), 0);  // its one reference is gone
}

TEST(LoadImageEx, BytesThatAreNoPictureGiveZero) {
  const std::string png = SolidPng(40, 30, 0xFF112233).str();
  const std::string jpeg = Jpeg(64, 48, {0xFF445566}).str();
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"png signature only", png.substr(0, 8)},
      {"png cut in its data", png.substr(0, png.size() / 2)},
      {"png without IEND", png.substr(0, png.size() - 12)},
      {"png of 0 x 0", PngClaiming(0, 0)},
      {"png claiming 100000 x 100000", PngClaiming(100000, 100000)},
      {"png claiming 2^31 x 1", PngClaiming(0x80000000u, 1)},
      {"png with a chunk longer than the bytes", png.substr(0, 33) + BigEndian(0x7FFFFF00) + "IDAT"},
      {"jpeg SOI only", jpeg.substr(0, 2)},
      {"jpeg cut in its scan", jpeg.substr(0, jpeg.size() / 2)},
      {"jpeg without EOI", jpeg.substr(0, jpeg.size() - 2)},
      {"jpeg claiming 0 x 0", JpegClaiming(0, 0)},
      {"jpeg claiming 65000 x 65000", JpegClaiming(65000, 65000)},
      {"text", "<html>not found</html>"},
  };
  for (const auto& [what, bytes] : cases) {
    EXPECT_EQ(kit::LoadImageEx(rt::Bytes(bytes)), 0) << what;
    EXPECT_EQ(kit::LoadImageEx(rt::Bytes(bytes), {}, 90, 90), 0) << what;
  }
}

// How much a call raises the peak resident memory, in MB: measured in a child process, whose
// peak starts at what it has on being made, so nothing else the test did counts.
double PeakGrowthMb(const std::function<void()>& call) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    call();
    getrusage(RUSAGE_SELF, &after);
    const long grown = after.ru_maxrss - before.ru_maxrss;
    _exit(write(fds[1], &grown, sizeof grown) == sizeof grown ? 0 : 1);
  }
  close(fds[1]);
  long grownKb = -1024;
  if (pid < 0 || read(fds[0], &grownKb, sizeof grownKb) != sizeof grownKb) grownKb = -1024;
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return grownKb / 1024.0;
}

TEST(LoadImageEx, HeadersClaimingMorePixelsThanTheirBytesHoldGiveZeroInLittleMemory) {
  const std::string png = PngBomb();
  const std::string jpeg = JpegClaiming(16384, 2441);
  for (const auto& [what, bytes] : {std::pair{"png", png}, std::pair{"jpeg", jpeg}}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(kit::LoadImageEx(rt::Bytes(bytes)), 0);
    EXPECT_EQ(kit::LoadImageEx(rt::Bytes(bytes), {}, 90, 90), 0);
    EXPECT_FALSE(kit::DecodePng(bytes));
    EXPECT_FALSE(DecodeJpeg(bytes));
    const double mb = PeakGrowthMb([&bytes] {
      kit::LoadImageEx(rt::Bytes(bytes), {}, 90, 90);
      kit::DecodePng(bytes);
      DecodeJpeg(bytes);
    });
    std::printf("peak growth decoding the %s header bomb: %.1f MB\n", what, mb);
    EXPECT_GE(mb, 0);
    EXPECT_LT(mb, 20);
  }
  // Real pictures that compress as far as their formats allow still decode, and the same
  // measure sees their pixels (4096 x 4096 x 4 bytes: 64 MB).
  const std::string solidPng = SolidPng(4096, 4096, 0xFF000000).str();
  const std::string solidJpeg = Jpeg(4096, 4096, {0xFF000000}, 1).str();
  std::printf("solid 4096 x 4096: PNG %zu bytes, JPEG %zu bytes\n", solidPng.size(), solidJpeg.size());
  const double mb = PeakGrowthMb([&] {
    if (!kit::DecodePng(solidPng)) _exit(2);
  });
  EXPECT_GT(mb, 60);
  EXPECT_TRUE(DecodeJpeg(solidJpeg, 512, 512));
}

TEST(LoadImageEx, SurvivesMangledPictures) {
  // Damage anywhere must never crash (the sanitizer builds check memory use as well).
  const std::string png = SolidPng(33, 17, 0x80FF0000).str();
  const std::string jpeg = Jpeg(97, 41, {0xFF0000FF, 0xFFFFFF00}).str();
  std::mt19937 rng(7);
  const int before = kit::headless::LivePictureCount();
  for (const std::string* base : {&png, &jpeg}) {
    for (int i = 0; i < 300; ++i) {
      std::string b = *base;
      for (int k = 0; k < 4; ++k) b[rng() % b.size()] = static_cast<char>(rng());
      if (i % 3 == 0) b.resize(rng() % b.size());
      auto img = Image::FromBytes(b, i % 2 ? 0 : 20, i % 2 ? 0 : 20);
      if (img) img->ForBox(20, 20);
    }
  }
  EXPECT_EQ(kit::headless::LivePictureCount(), before);
}

TEST(JpegDecode, UsesTheSmallestScaleThatCoversTheBox) {
  const rt::Bytes jpeg = Jpeg(1920, 882, {0xFF808080});
  for (const auto& [bw, bh, ew, eh] : {std::tuple{260, 110, 480, 221},   // 1/8 is 240 x 111
                                       std::tuple{240, 110, 240, 111},   // 1/8 covers
                                       std::tuple{0, 0, 1920, 882},      // natural
                                       std::tuple{4000, 2000, 1920, 882}}) {
    auto p = DecodeJpeg(jpeg.view(), bw, bh);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, ew) << bw << "x" << bh;
    EXPECT_EQ(p->height, eh) << bw << "x" << bh;
  }
}

// Where the JPEG segment starting at `at` ends; for a scan, past its coded data.
std::size_t SegmentEnd(const std::string& s, std::size_t at) {
  auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  std::size_t end = at + 2 + static_cast<std::size_t>((byte(at + 2) << 8) | byte(at + 3));
  if (byte(at + 1) != 0xDA) return end;
  while (end + 1 < s.size() &&
         !(byte(end) == 0xFF && byte(end + 1) != 0 && (byte(end + 1) < 0xD0 || byte(end + 1) > 0xD7)))
    ++end;
  return end;
}

bool AllOpaque(const kit::Pixmap& p) {
  return std::all_of(p.pixels.begin(), p.pixels.end(), [](std::uint32_t px) { return px >> 24 == 0xFF; });
}

TEST(JpegDecode, DamagedPicturesDecodeWholeAtTheProbedSizeOrNotAtAll) {
  const std::string baseline = Jpeg(48, 32, {0xFF3060C0, 0xFFC06030}).str();
  const std::string progressive = Jpeg(48, 32, {0xFF3060C0, 0xFFC06030}, 90, TJFLAG_PROGRESSIVE).str();
  const std::size_t eoi = baseline.size() - 2;
  const std::string junk(8, '\x55');  // bytes where a marker should be: a warning
  std::string junkAfterScan = baseline;
  junkAfterScan.insert(eoi, junk);
  // A second scan in a one-scan picture: an error, once every row is out.
  const std::size_t sos = baseline.find("\xFF\xDA");
  std::string scanAfterTheLast = baseline;
  scanAfterTheLast.insert(eoi, baseline.substr(sos, SegmentEnd(baseline, sos) - sos));
  // The first scan sent again (a warning), then a scan header naming no component (an error
  // before any row is out).
  std::string repeatedThenBroken = progressive;
  const std::size_t first = progressive.find("\xFF\xDA");
  const std::size_t firstEnd = SegmentEnd(progressive, first);
  repeatedThenBroken.insert(firstEnd, progressive.substr(first, firstEnd - first));
  repeatedThenBroken[repeatedThenBroken.rfind("\xFF\xDA") + 4] = 0;
  // After junk (a warning), a second frame header of 24 x 16 where the decoder stops.
  const std::size_t sof = baseline.find("\xFF\xC0");
  std::string frame = baseline.substr(sof, SegmentEnd(baseline, sof) - sof);
  frame[6] = 16;
  frame[8] = 24;
  std::string twoFrames = baseline;
  twoFrames.insert(eoi, junk + frame);

  for (const auto& [what, bytes, decodes] :
       {std::tuple{"junk after the scan", junkAfterScan, true},
        std::tuple{"a scan after the last", scanAfterTheLast, true},
        std::tuple{"a scan repeated, then one naming no component", repeatedThenBroken, false},
        std::tuple{"two frame headers", twoFrames, false}}) {
    SCOPED_TRACE(what);
    const auto natural = DecodeJpeg(bytes);
    const auto boxed = DecodeJpeg(bytes, 20, 10);
    EXPECT_EQ(natural.has_value(), decodes);
    EXPECT_EQ(boxed.has_value(), decodes);
    EXPECT_EQ(Image::FromBytes(bytes, 20, 10) != nullptr, decodes);
    if (natural) {
      EXPECT_EQ(natural->width, 48);
      EXPECT_EQ(natural->height, 32);
      EXPECT_TRUE(AllOpaque(*natural));
      EXPECT_TRUE(kittest::Near(natural->pixels[16 * 48 + 8], 0xFF3060C0, 8));
    }
    if (boxed) {
      EXPECT_TRUE(AllOpaque(*boxed));
    }
    // Loaded without a size it is decoded at its first drawing: then it draws nothing.
    if (auto img = Image::FromBytes(bytes, 0, 0)) {
      EXPECT_EQ(img->Width(), 48);
      EXPECT_EQ(img->Height(), 32);
      EXPECT_EQ(img->ForBox(20, 10) != nullptr, decodes);
    }
  }
  EXPECT_EQ(kit::ProbeImage(twoFrames).format, kit::ImageFormat::None);
}

TEST(JpegDecode, APictureDecodesTheSameWhateverWasDecodedBefore) {
  // Without its quantization tables a picture is no picture, nor with the tables of the picture
  // decoded before it.
  std::string noTables = Jpeg(32, 16, {0xFF808080}).str();
  for (std::size_t at; (at = noTables.find("\xFF\xDB")) != std::string::npos;)
    noTables.erase(at, SegmentEnd(noTables, at) - at);
  EXPECT_FALSE(DecodeJpeg(noTables));
  ASSERT_TRUE(DecodeJpeg(Jpeg(32, 16, {0xFF204080}).view()));
  EXPECT_FALSE(DecodeJpeg(noTables));
  EXPECT_FALSE(DecodeJpeg(noTables, 8, 4));
}

TEST(JpegDecode, BigPictureInSmallBoxKeepsOnlyTheBox) {
  auto img = Image::FromBytes(Jpeg(1920, 882, {0xFFAA5500}).view(), 0, 0);
  ASSERT_TRUE(img);
  auto box = img->ForBox(260, 110);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->width, 260);
  EXPECT_EQ(box->Bytes(), 260u * 110 * 4);
  img->DropSource();
  // The same box is still there; another box is made from what is left.
  EXPECT_EQ(img->ForBox(260, 110), box);
  auto other = img->ForBox(130, 55);
  ASSERT_TRUE(other);
  EXPECT_TRUE(kittest::Near(other->pixels[0], 0xFFAA5500, 8));
}

TEST(Resample, AreaFilterAveragesWhereNearestWouldAlias) {
  // One-pixel stripes shrunk four times: every output pixel covers two black and two white.
  std::vector<std::uint32_t> px(400 * 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 400; ++x) px[static_cast<std::size_t>(y * 400 + x)] = x % 2 ? 0xFFFFFFFF : 0xFF000000;
  kit::Pixmap src{400, 40, true, px};
  const kit::Pixmap out = kit::Resample(src, 100, 10);
  for (std::uint32_t p : out.pixels) EXPECT_TRUE(kittest::Near(p, 0xFF808080, 2)) << std::hex << p;
  // Alpha is weighted: a transparent pixel's colour doesn't bleed into its neighbour.
  kit::Pixmap pair{2, 1, false, {0x00FF0000, 0xFF0000FF}};
  const kit::Pixmap one = kit::Resample(pair, 1, 1);
  EXPECT_EQ(one.pixels[0] >> 24, 0x80u);
  EXPECT_EQ(one.pixels[0] & 0xFFFFFF, 0x0000FFu);
}

TEST(Skin, ParsesTheKitFormatAndRejectsMalformedSkins) {
  const rt::Bytes a = SolidPng(30, 30, 0xFFCD7032), b = SolidPng(30, 30, 0xFFD87B3D);
  const std::string good = kittest::Skin("默认皮肤按钮", {a, b}).str();
  auto skin = kit::ParseSkin(good);
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->name, "默认皮肤按钮");
  ASSERT_EQ(skin->pictures.size(), 2u);
  EXPECT_EQ(skin->pictures[1]->Width(), 30);
  // Decoded at its first drawing, at any box.
  auto drawn = skin->pictures[0]->ForBox(15, 15);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->pixels[0], 0xFFCD7032u);
  EXPECT_EQ(skin->pictures[0]->ForBox(30, 30)->pixels[0], 0xFFCD7032u);
  EXPECT_TRUE(kit::ParseSkin(kittest::Skin("EX_UI默认皮肤_普通列表框", {}).view()));

  std::string badMagic = good, badVersion = good, moreCounted = good;
  badMagic[0] = 'X';
  badVersion[4] = 2;
  const std::size_t countAt = 4 + 2 + 2 + std::string("默认皮肤按钮").size();
  moreCounted[countAt] = 3;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"bad magic", badMagic},
      {"version 2", badVersion},
      {"cut in the name", good.substr(0, 10)},
      {"more pictures counted than held", moreCounted},
      {"cut in a picture", good.substr(0, good.size() - 5)},
      {"a picture that is no PNG", kittest::Skin("x", {Jpeg(8, 8, {0xFF000000})}).str()},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : cases) EXPECT_FALSE(kit::ParseSkin(bytes)) << what;
}

TEST(FontDescriptor, ReadsFaceSizeAndStyle) {
  auto f = kit::ParseFontDescriptor(kittest::FontBlock(u"微软雅黑", 15, 1));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->face, "微软雅黑");
  EXPECT_EQ(f->pixels, 15);
  EXPECT_EQ(f->style, kit::kStyleBold);
  EXPECT_EQ(kit::ParseFontDescriptor(kittest::FontBlock(u"", 0, 0))->pixels, kit::kDefaultFontPixels);
  EXPECT_EQ(kit::ParseFontDescriptor(kittest::FontBlock(u"x", -5, 0))->pixels, kit::kDefaultFontPixels);
  EXPECT_FALSE(kit::ParseFontDescriptor(rt::Bytes(std::string(83, '\0'))));
  EXPECT_FALSE(kit::ParseFontDescriptor(rt::Bytes()));
  // 31 units fill the face field; the zero unit ends it at bytes 62-63.
  const std::u16string longFace(31, u'字');
  EXPECT_EQ(kit::ParseFontDescriptor(kittest::FontBlock(longFace, 12, 0))->face.size(), 31u * 3);
}

TEST(Fonts, ChineseFaceNameFindsAFaceWithChineseGlyphs) {
  const std::string file = kit::FaceFileFor({"微软雅黑", 15, 1});
  EXPECT_NE(file.find("wqy"), std::string::npos) << file;
  // And the text is drawn: a mask with ink.
  const kit::Mask m = kit::RenderText({"微软雅黑", 15, 1}, "英雄总数量：", 0, 0, kit::TextLayout::WrapTopLeft);
  ASSERT_GT(m.width, 60);
  auto ink = [](const kit::Mask& mask) {
    int n = 0;
    for (auto a : mask.alpha) n += a;
    return n;
  };
  EXPECT_GT(ink(m) / 255, 100);
  // Bold comes from the style bits: the same text carries more ink.
  const kit::Mask regular =
      kit::RenderText({"微软雅黑", 15, 0}, "英雄总数量：", 0, 0, kit::TextLayout::WrapTopLeft);
  EXPECT_GT(ink(m), ink(regular) * 11 / 10);
}

TEST(Fonts, WrapsChineseTextInsideTheBoxAndCutsOneLineWithAnEllipsis) {
  const kit::FontSpec f{"微软雅黑", 15, 0};
  const std::string text = "正在加载当前皮肤数：正在加载当前皮肤数：";
  const kit::Mask wrapped = kit::RenderText(f, text, 100, 80, kit::TextLayout::WrapTopLeft);
  auto rowInk = [](const kit::Mask& m, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < m.width; ++x) n += m.alpha[static_cast<std::size_t>(y * m.width + x)] > 0;
    return n;
  };
  EXPECT_GT(rowInk(wrapped, 0, 18), 0);
  EXPECT_GT(rowInk(wrapped, 20, 38), 0);  // a second line
  const kit::Mask line = kit::RenderText(f, text, 100, 30, kit::TextLayout::LineCentred);
  EXPECT_EQ(line.width, 100);
  EXPECT_GT(rowInk(line, 0, 30), 0);
  EXPECT_EQ(kit::TextWidth(f, ""), 0);
}

// The cut as it was made one character at a time: the reference for the faster search.
std::string EllipsizedOneByOne(const kit::FontSpec& f, std::string s, int width) {
  if (width <= 0 || kit::TextWidth(f, s) <= width) return s;
  const std::string ellipsis = "\xE2\x80\xA6";
  while (!s.empty()) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < s.size();) {
      last = i;
      const unsigned char c = static_cast<unsigned char>(s[i]);
      i += std::min<std::size_t>(c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4, s.size() - i);
    }
    s.erase(last);
    if (kit::TextWidth(f, s + ellipsis) <= width) break;
  }
  return s + ellipsis;
}

TEST(Fonts, LongNamesAreCutWhereTheyWereCutOneCharacterAtATime) {
  const kit::FontSpec f{"微软雅黑", 15, 0};
  std::string chinese, mixed;
  for (int i = 0; i < 1000; ++i) chinese += "青岩物";
  for (int i = 0; i < 600; ++i) mixed += "Ab 青y";
  struct Case {
    const char* what;
    std::string text;
    int width;
  } cases[] = {{"3000 Chinese characters, past the drawn-text bound", chinese, 100},
               {"3000 mixed characters", mixed, 200},
               {"one character too many", "青岩物语", kit::TextWidth(f, "青岩物") + 1},
               {"no character fits", "青岩物语", 3},
               {"a fitting text stays whole", "青岩", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What the one-line layout measures: the drawn bytes, line breaks as spaces.
    const std::string drawn = c.text.substr(0, kit::kMaxDrawnTextBytes);
    const std::string expected = EllipsizedOneByOne(f, drawn, c.width);
    const kit::Mask cut = kit::RenderText(f, c.text, c.width, 30, kit::TextLayout::LineCentred);
    const kit::Mask reference = kit::RenderText(f, expected, c.width, 30, kit::TextLayout::LineCentred);
    EXPECT_EQ(cut.alpha, reference.alpha);
    EXPECT_LE(kit::TextWidth(f, expected), std::max(c.width, kit::TextWidth(f, "\xE2\x80\xA6")));
  }
}

}  // namespace
