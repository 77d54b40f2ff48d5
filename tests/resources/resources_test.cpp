// The built-in pictures, skins and sound: each decodes as what the program and the kit take
// it for, with the right size, format and key colours.
#include "resources/resources.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Decodes the embedded resources with small readers and compares the result with fixed sizes,
// formats, colours and sound levels. DecodePng and ParseSkin give nullopt for malformed input, so
// the tests assert the result before using it. A skin's pictures are PNG bytes themselves:
// ParseSkin cuts them out and the button skin test hands each to DecodePng. Le serves the skin and
// sound formats, which store the low byte first; it reads from the highest offset down, so bytes
// 22 56 give 0x5622. Neither Le nor Be32 checks its range, so callers make sure the bytes exist
// first.
std::uint32_t Le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// PNG stores its numbers high byte first: 00 00 03 E8 gives 1000. Without the cast to unsigned
// char, bytes from 0x80 up could be sign-extended and spoil the higher bits.
std::uint32_t Be32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

struct Rgba {
  int r, g, b, a;
  friend bool operator==(const Rgba&, const Rgba&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X/%d", c.r, c.g, c.b, c.a);
    return os << buf;
  }
};

// 0x16C4AF becomes 22, 196, 175 with alpha 255. Red isn't masked, so the argument must stay below
// 0x1000000.
Rgba Opaque(std::uint32_t rgb) {
  return {int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF), 255};
}

// A PNG as stored (from its header) and as decoded by libpng to straight RGBA.
struct Png {
  int width = 0, height = 0, bitDepth = 0, colourType = 0;
  std::vector<std::uint8_t> rgba;

  // Four bytes a pixel, rows without padding: in a picture 70 wide, (35, 6) starts at byte (6 * 70
  // + 35) * 4 = 1820. Coordinates aren't checked and must lie inside the picture.
  Rgba At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Counts the pixels pred accepts; x1 and y1 are excluded, so 0 to width covers a full row. pred
  // must return a bool, as its result is added up.
  template <class Pred>
  int Count(int x0, int y0, int x1, int y1, Pred pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(x, y));
    return n;
  }
};

// Fails the test (and gives nothing) unless the bytes are one complete, valid PNG.
std::optional<Png> DecodePng(const std::string& bytes) {
  static const std::string kSignature = "\x89PNG\r\n\x1a\n";
  // 33 bytes are the 8 of the signature plus a whole IHDR chunk: length 4, type 4, data 13,
  // checksum 4. That keeps the fixed offsets read below in range.
  if (bytes.size() < 33 || bytes.compare(0, 8, kSignature) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    ADD_FAILURE() << "no PNG header";
    return std::nullopt;
  }
  Png png;
  png.width = static_cast<int>(Be32(bytes, 16));
  png.height = static_cast<int>(Be32(bytes, 20));
  // Depth and colour type come from the raw header because libpng is asked for RGBA below,
  // whatever the stored form, and its pixels would no longer show them.
  png.bitDepth = static_cast<unsigned char>(bytes[24]);
  png.colourType = static_cast<unsigned char>(bytes[25]);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << "libpng: " << image.message;
    return std::nullopt;
  }
  // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format as well as
  // the dimensions.
  image.format = PNG_FORMAT_RGBA;
  png.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << "libpng: " << image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  EXPECT_EQ(static_cast<int>(image.width), png.width);
  EXPECT_EQ(static_cast<int>(image.height), png.height);
  return png;
}

// A skin in the kit's format, read strictly: every length must fit and nothing may follow.
struct Skin {
  std::string name;
  std::vector<std::string> pictures;
};

// The layout is "EXSK", a 2-byte 1, a 2-byte name length, the name, a 2-byte picture count, then a
// 4-byte length and the bytes for each picture. The smallest skin, with no name and no pictures,
// is therefore 10 bytes.
std::optional<Skin> ParseSkin(const std::string& s) {
  std::size_t at = 0;
  // Moves at past n bytes if that many are left, else leaves it alone. at never passes s.size(),
  // so the subtraction can't wrap. Each field is read only after its take succeeded.
  auto take = [&](std::size_t n) { return s.size() - at >= n ? (at += n, true) : false; };
  if (!take(4) || s.compare(0, 4, "EXSK") != 0) return std::nullopt;
  if (!take(2) || Le(s, 4, 2) != 1) return std::nullopt;
  if (!take(2)) return std::nullopt;
  const std::size_t nameLen = Le(s, 6, 2);
  if (!take(nameLen)) return std::nullopt;
  Skin skin{s.substr(8, nameLen), {}};
  if (!take(2)) return std::nullopt;
  const std::uint32_t count = Le(s, at - 2, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!take(4)) return std::nullopt;
    const std::size_t len = Le(s, at - 4, 4);
    if (!take(len)) return std::nullopt;
    skin.pictures.push_back(s.substr(at - len, len));
  }
  if (at != s.size()) return std::nullopt;
  return skin;
}

constexpr int kRgb = PNG_COLOR_TYPE_RGB;
constexpr int kRgbaType = PNG_COLOR_TYPE_RGB_ALPHA;

TEST(Pictures, DimensionsAndFormats) {
  struct Case {
    const char* name;
    const rt::Bytes& bytes;
    int width, height, colourType;
  };
  const Case cases[] = {
      {"WindowBackground", resources::WindowBackground(), 1000, 650, kRgb},
      {"DoneMarkImage", resources::DoneMarkImage(), 70, 70, kRgbaType},
      {"HoverOverlayImage", resources::HoverOverlayImage(), 90, 90, kRgbaType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = DecodePng(c.bytes.str());
    // An ASSERT leaves the whole test, so a picture that can't be decoded also keeps the later
    // cases from being checked.
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, c.width);
    EXPECT_EQ(png->height, c.height);
    EXPECT_EQ(png->bitDepth, 8);
    EXPECT_EQ(png->colourType, c.colourType);
  }
}

TEST(Pictures, BackgroundIsTitleStripOverLightGround) {
  const auto png = DecodePng(resources::WindowBackground().str());
  ASSERT_TRUE(png);
  const Rgba strip = Opaque(0x2A2A2A), ground = Opaque(0xF0F0F1);
  EXPECT_EQ(png->At(0, 0), strip);
  EXPECT_EQ(png->At(999, 45), strip);
  EXPECT_EQ(png->At(0, 46), ground);
  EXPECT_EQ(png->At(500, 300), ground);
  EXPECT_EQ(png->At(999, 649), ground);
  // Rows 46 on are nothing but the ground.
  EXPECT_EQ(png->Count(0, 46, 1000, 650, [&](Rgba c) { return c != ground; }), 0);
  // The title: white ink from x 21 between y 16 and 32, and nothing else in the strip.
  auto bright = [](Rgba c) { return c.r > 0xF0 && c.g > 0xF0 && c.b > 0xF0; };
  EXPECT_GT(png->Count(21, 16, 400, 32, bright), 100);
  // Looks for anything unlike the strip, not just bright pixels, so a faint edge in column 21 or
  // 22 is enough.
  EXPECT_GT(png->Count(21, 16, 23, 32, [&](Rgba c) { return c != strip; }), 0)
      << "the title starts at x 21";
  EXPECT_GT(png->Count(21, 16, 400, 18, bright), 0) << "the title reaches up to y 16";
  EXPECT_GT(png->Count(21, 29, 400, 32, bright), 0) << "the title reaches down to y 32";
  int outside = 0;
  for (int y = 0; y < 46; ++y)
    for (int x = 0; x < 1000; ++x) {
      const bool inTitleBox = x >= 21 && x < 400 && y >= 16 && y < 32;
      // Adds 1 for each stray pixel; checking the sum once gives a single failure instead of one
      // per pixel.
      outside += !inTitleBox && png->At(x, y) != strip;
    }
  EXPECT_EQ(outside, 0);
}

TEST(Pictures, DoneMarkIsTealDiscWithCheckAboveCaption) {
  const auto png = DecodePng(resources::DoneMarkImage().str());
  ASSERT_TRUE(png);
  for (auto [x, y] : {std::pair{0, 0}, {69, 0}, {0, 40}, {69, 40}})
    EXPECT_EQ(png->At(x, y).a, 0) << x << "," << y;
  const Rgba disc = Opaque(0x16C4AF), white = Opaque(0xFFFFFF);
  EXPECT_EQ(png->At(35, 6), disc);
  EXPECT_EQ(png->At(20, 24), disc);
  EXPECT_GT(png->Count(0, 0, 70, 50, [&](Rgba c) { return c == white; }), 60) << "the check";
  // The caption below the disc: opaque pixels all in the darker teal, and enough of them.
  const Rgba caption = Opaque(0x18B7A4);
  EXPECT_GT(png->Count(0, 48, 70, 70, [&](Rgba c) { return c == caption; }), 60);
  // Pixels with alpha below 255 are let through, which leaves room for soft edges. An opaque disc
  // pixel from row 48 down would be counted as well.
  EXPECT_EQ(png->Count(0, 48, 70, 70, [&](Rgba c) { return c.a == 255 && c != caption; }), 0);
}

TEST(Pictures, HoverOverlayShadesWithWhiteExpandSign) {
  const auto png = DecodePng(resources::HoverOverlayImage().str());
  ASSERT_TRUE(png);
  const Rgba shade{0, 0, 0, 71}, white = Opaque(0xFFFFFF);
  for (auto [x, y] : {std::pair{0, 0}, {89, 89}, {45, 5}, {5, 45}, {45, 45}})
    EXPECT_EQ(png->At(x, y), shade) << x << "," << y;
  // The whole border band is shade; an arrow head sits in each quadrant.
  EXPECT_EQ(png->Count(0, 0, 90, 20, [&](Rgba c) { return c != shade; }), 0);
  EXPECT_EQ(png->Count(0, 70, 90, 90, [&](Rgba c) { return c != shade; }), 0);
  // 31 + 58 = 89, the last index, so the four points mirror each other about the centre.
  for (auto [x, y] : {std::pair{31, 31}, {58, 31}, {31, 58}, {58, 58}})
    EXPECT_EQ(png->At(x, y), white) << x << "," << y;
  // Every pixel lies between the shade and white.
  EXPECT_EQ(png->Count(0, 0, 90, 90, [](Rgba c) { return c.a < 71 || c.r != c.g || c.g != c.b; }),
            0);
}

TEST(Skins, NamesPicturesAndColours) {
  struct Case {
    const char* what;
    const rt::Bytes& bytes;
    const char* name;
    int width, height;
    std::vector<std::uint32_t> faces;  // the face colour of each picture
    std::pair<int, int> faceProbe;     // a pixel of plain face colour
  };
  const Case cases[] = {
      {"DownloadButtonSkin",
       resources::DownloadButtonSkin(),
       "默认皮肤按钮",
       90,
       30,
       {0xBE7E57, 0xD2936E},
       {4, 15}},
      {"DownloadAllButtonSkin",
       resources::DownloadAllButtonSkin(),
       "默认皮肤按钮",
       90,
       26,
       {0xBB7E59, 0xD1916A},
       {4, 13}},
      {"BackButtonSkin",
       resources::BackButtonSkin(),
       "默认皮肤按钮",
       30,
       30,
       {0xCD7032, 0xD87B3D},
       {4, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto skin = ParseSkin(c.bytes.str());
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->name, c.name);
    ASSERT_EQ(skin->pictures.size(), c.faces.size());
    for (std::size_t i = 0; i < c.faces.size(); ++i) {
      SCOPED_TRACE(i);
      const auto png = DecodePng(skin->pictures[i]);
      ASSERT_TRUE(png);
      EXPECT_EQ(png->width, c.width);
      EXPECT_EQ(png->height, c.height);
      EXPECT_EQ(png->bitDepth, 8);
      EXPECT_EQ(png->colourType, kRgbaType);
      EXPECT_EQ(png->At(c.faceProbe.first, c.faceProbe.second), Opaque(c.faces[i]));
      // Curved corners: the very corner pixels are transparent.
      EXPECT_EQ(png->At(0, 0).a, 0);
      EXPECT_EQ(png->At(c.width - 1, c.height - 1).a, 0);
      // A white caption or chevron in the middle.
      const int w = c.width, h = c.height;
      // For 90 by 30 the box covers x 22 to 67 and y 7 to 22. The face probe at x 4 lies left of
      // it, clear of the caption.
      EXPECT_GT(png->Count(w / 4, h / 4, w - w / 4, h - h / 4,
                           [](Rgba p) {
                             return p == Rgba{255, 255, 255, 255};
                           }),
                8);
    }
  }
}

TEST(Skins, WindowAndListSkins) {
  const auto window = ParseSkin(resources::WindowSkin().str());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->name, "exui默认窗口皮肤");
  ASSERT_EQ(window->pictures.size(), 1u);
  // The skin must hold the very same bytes as the separate background, so the pixel checks on that
  // one cover both, and changing one means changing the other.
  EXPECT_EQ(window->pictures[0], resources::WindowBackground().str());

  const auto heroes = ParseSkin(resources::HeroListSkin().str());
  ASSERT_TRUE(heroes);
  EXPECT_EQ(heroes->name, "EX_UI默认皮肤_图标列表框");
  // A count of 0 is valid: ParseSkin then requires the data to end right after the count.
  EXPECT_TRUE(heroes->pictures.empty());
  const auto skins = ParseSkin(resources::SkinListSkin().str());
  ASSERT_TRUE(skins);
  EXPECT_EQ(skins->name, "EX_UI默认皮肤_普通列表框");
  EXPECT_TRUE(skins->pictures.empty());
}

TEST(Sound, IsMonoPcmChimeThatFadesOut) {
  const std::string& wav = resources::DoneSound().str();
  ASSERT_GE(wav.size(), 12u);
  ASSERT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size leaves out the 8 bytes of its own id and size field.
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  ASSERT_EQ(wav.substr(8, 4), "WAVE");
  // Walk the chunks for "fmt " and "data".
  std::optional<std::string> fmt, data;
  for (std::size_t at = 12; at + 8 <= wav.size();) {
    const std::string id = wav.substr(at, 4);
    const std::size_t len = Le(wav, at + 4, 4);
    // The loop condition guarantees the 8 header bytes, so the subtraction can't wrap. A length
    // beyond the end stops the test here.
    ASSERT_LE(len, wav.size() - at - 8) << id;
    if (id == "fmt ") fmt = wav.substr(at + 8, len);
    if (id == "data") data = wav.substr(at + 8, len);
    // Chunks start at even offsets, and the pad byte isn't part of len: a length of 5 advances 8 +
    // 5 + 1 = 14.
    at += 8 + len + (len & 1);
  }
  ASSERT_TRUE(fmt && data);
  ASSERT_GE(fmt->size(), 16u);
  EXPECT_EQ(Le(*fmt, 0, 2), 1u) << "PCM";
  EXPECT_EQ(Le(*fmt, 2, 2), 1u) << "channels";
  EXPECT_EQ(Le(*fmt, 4, 4), 22050u) << "rate";
  EXPECT_EQ(Le(*fmt, 8, 4), 44100u) << "bytes per second";
  EXPECT_EQ(Le(*fmt, 12, 2), 2u) << "block align";
  EXPECT_EQ(Le(*fmt, 14, 2), 16u) << "bits";
  // 24593 samples of 2 bytes, about 1.1 seconds at 22050 a second. An exact, even size also means
  // the loop below never reads half a sample.
  ASSERT_EQ(data->size(), 24593u * 2);

  std::vector<double> samples;
  // The cast brings back the sign: FF FF is read as 65535 and becomes -1.
  for (std::size_t i = 0; i < data->size(); i += 2)
    samples.push_back(static_cast<std::int16_t>(Le(*data, i, 2)));
  // Root mean square over from up to, but not including, to; an empty range would divide by zero.
  auto rms = [&](std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
    return std::sqrt(sum / double(to - from));
  };
  const std::size_t tenth = samples.size() / 10;
  const double first = rms(0, tenth), last = rms(samples.size() - tenth, samples.size());
  EXPECT_GT(first, 1000) << "audible";
  // Measured against the opening tenth, so the check doesn't depend on overall loudness.
  EXPECT_LT(last, first / 4) << "fades out";
  // 64 is about 0.2 % of full scale; stopping at a much higher level would be heard as a click.
  EXPECT_LT(std::abs(samples.back()), 64) << "ends in silence";
}

}  // namespace
