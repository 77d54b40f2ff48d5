/*
 * Draws RGB pictures in memory from a numeric key and compresses them to JPEG with TurboJPEG. Both
 * entry points draw first and then encode: an icon once at fixed quality, a skin repeatedly from
 * the same pixels until its size fits. All randomness comes from generators seeded from the key,
 * so the order of the draws is part of the result. A failed compression, or a skin that can't be
 * brought into its size range, ends in a runtime_error.
 */
#include "tests/site/pictures.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "tests/site/site_model.h"

namespace site {
namespace {

struct Rgb {
  float r, g, b;
};

Rgb RandomColour(Random& r) {
  // A braced list is evaluated left to right, so the three draws keep a fixed order; ordinary
  // function arguments would not promise that.
  return {static_cast<float>(r.Between(20, 235)), static_cast<float>(r.Between(20, 235)),
          static_cast<float>(r.Between(20, 235))};
}

// A diagonal gradient between two colours, a few soft discs, a ripple and per-pixel noise of
// the given amplitude: smooth enough to look like a picture, busy enough to weigh something.
std::vector<unsigned char> Draw(std::uint64_t key, int w, int h, int noise) {
  Random r(key);
  Rgb a = RandomColour(r), b = RandomColour(r);
  struct Disc {
    float x, y, radius;
    Rgb colour;
  };
  std::vector<Disc> discs(static_cast<std::size_t>(r.Between(3, 6)));
  // The radius is the divisor of the falloff below, so the height must be at least 8 for h / 8 to
  // stay above zero; an icon of 90 gets 11 to 45.
  for (Disc& d : discs)
    d = {static_cast<float>(r.Between(0, w)), static_cast<float>(r.Between(0, h)),
         static_cast<float>(r.Between(h / 8, h / 2)), RandomColour(r)};
  float waveX = static_cast<float>(r.Between(20, 90)), waveY = static_cast<float>(r.Between(15, 70));

  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
  Random n(key * 31 + 7);
  std::uint64_t bits = 0;
  int left = 0;
  // One 64-bit draw serves eight calls, a byte each. With noise 14 the byte is spread over 29
  // steps: 0 gives -14, 128 gives 0 and 255 gives 14.
  auto nextNoise = [&] {
    if (left == 0) {
      bits = n.Next();
      left = 8;
    }
    int v = static_cast<int>(bits & 0xFF);
    bits >>= 8;
    --left;
    return (v * (2 * noise + 1)) / 256 - noise;
  };
  for (int y = 0; y < h; ++y) {
    float ripple = 18.0f * std::sin(static_cast<float>(y) / waveY);
    for (int x = 0; x < w; ++x) {
      float t = (static_cast<float>(x) / w + static_cast<float>(y) / h) * 0.5f;
      Rgb c{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
      for (const Disc& d : discs) {
        float dx = x - d.x, dy = y - d.y;
        // k is 1 at the centre and falls to 0 at the rim, so a disc has no hard edge. The factor
        // 0.8 leaves a fifth of what lies beneath, and later discs cover earlier ones.
        float k = 1.0f - (dx * dx + dy * dy) / (d.radius * d.radius);
        if (k > 0) {
          k *= 0.8f;
          c = {c.r + (d.colour.r - c.r) * k, c.g + (d.colour.g - c.g) * k,
               c.b + (d.colour.b - c.b) * k};
        }
      }
      float wave = ripple * std::sin(static_cast<float>(x) / waveX);
      unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
      // The wave is added to red and taken from blue, which shifts the hue. Clamping is needed:
      // 235 + 18 + 14 is 267, which would wrap in a byte.
      p[0] = static_cast<unsigned char>(std::clamp(static_cast<int>(c.r + wave) + nextNoise(), 0, 255));
      p[1] = static_cast<unsigned char>(std::clamp(static_cast<int>(c.g) + nextNoise(), 0, 255));
      p[2] = static_cast<unsigned char>(std::clamp(static_cast<int>(c.b - wave) + nextNoise(), 0, 255));
    }
  }
  return px;
}

std::string Encode(const std::vector<unsigned char>& px, int w, int h, int quality) {
  tjhandle tj = tjInitCompress();
  if (!tj) throw std::runtime_error("tjInitCompress failed");
  // A null buffer of size 0 makes TurboJPEG allocate the output, which therefore goes back through
  // tjFree. The result is copied out first, and the error is thrown after the buffer and handle
  // are released.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  int rc = tjCompress2(tj, px.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, quality,
                       TJFLAG_ACCURATEDCT);
  std::string bytes;
  if (rc == 0) bytes.assign(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  tjDestroy(tj);
  if (rc != 0) throw std::runtime_error("tjCompress2 failed");
  return bytes;
}

}  // namespace

std::string SkinJpeg(std::uint64_t key) {
  std::vector<unsigned char> px = Draw(key, kSkinWidth, kSkinHeight, 14);
  // Bisect the quality until the size lands in the wanted range; the steps depend on the
  // picture alone, so the result stays deterministic.
  int lo = 30, hi = 95, q = 75;
  std::string jpeg;
  for (int step = 0; step < 8; ++step) {
    jpeg = Encode(px, kSkinWidth, kSkinHeight, q);
    // The search aims 10 KB inside both limits. A file too small at 75 moves on to (76 + 95) / 2 =
    // 85, one too large to (30 + 74) / 2 = 52.
    if (jpeg.size() < kSkinMinBytes + 10 * 1024)
      lo = q + 1;
    else if (jpeg.size() > kSkinMaxBytes - 10 * 1024)
      hi = q - 1;
    else
      return jpeg;
    if (lo > hi) break;
    q = (lo + hi) / 2;
  }
  // The last attempt may have missed the narrower target and still lie within the real limits, so
  // it is judged once more against those.
  if (jpeg.size() < kSkinMinBytes || jpeg.size() > kSkinMaxBytes)
    throw std::runtime_error("skin picture size out of range: " + std::to_string(jpeg.size()));
  return jpeg;
}

std::string IconJpeg(std::uint64_t key) {
  return Encode(Draw(key, kIconSize, kIconSize, 6), kIconSize, kIconSize, 88);
}

}  // namespace site
