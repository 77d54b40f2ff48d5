// Pixels and the few drawing primitives the units need: fills, pictures, text masks and
// anti-aliased strokes, all clipped. Pixels are 0xAARRGGBB, not premultiplied.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kit {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int Right() const { return x + w; }
  int Bottom() const { return y + h; }
  bool Empty() const { return w <= 0 || h <= 0; }
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  Rect Intersect(const Rect& o) const {
    const int l = std::max(x, o.x), t = std::max(y, o.y);
    const int r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A picture's pixels.
struct Pixmap {
  int width = 0;
  int height = 0;
  bool opaque = false;  // every alpha is 255: drawn by copying
  std::vector<std::uint32_t> pixels;

  std::size_t Bytes() const { return pixels.size() * sizeof(std::uint32_t); }
  void UpdateOpaque() {
    opaque = std::all_of(pixels.begin(), pixels.end(),
                         [](std::uint32_t p) { return (p >> 24) == 0xFF; });
  }
};

// Coverage of rendered text, one byte a pixel.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;
};

// Draws into a frame of pixels it doesn't own; every operation stays inside the clip.
class Canvas {
 public:
  Canvas(std::uint32_t* pixels, int width, int height)
      : px_(pixels), width_(width), height_(height), clip_{0, 0, width, height} {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  const Rect& Clip() const { return clip_; }
  // Narrows the clip to r (within the frame); returns the previous clip for restoring.
  Rect PushClip(const Rect& r) {
    const Rect old = clip_;
    clip_ = clip_.Intersect(r);
    return old;
  }
  void SetClip(const Rect& r) { clip_ = r.Intersect({0, 0, width_, height_}); }

  // Fills r with colour, blending by its alpha.
  void Fill(const Rect& r, std::uint32_t colour);
  // Fills r with rounded corners of the radius given (anti-aliased).
  void FillRounded(const Rect& r, int radius, std::uint32_t colour);
  // Draws the picture with its top-left corner at x, y, blending by its alpha.
  void Draw(const Pixmap& p, int x, int y);
  // Draws the mask's coverage in colour, its top-left corner at x, y.
  void DrawMask(const Mask& m, int x, int y, std::uint32_t colour);
  // An anti-aliased line of the given width from (x0, y0) to (x1, y1), in pixel units.
  void Line(float x0, float y0, float x1, float y1, float width, std::uint32_t colour);

 private:
  std::uint32_t* Row(int y) { return px_ + static_cast<std::ptrdiff_t>(y) * width_; }

  std::uint32_t* px_;
  int width_;
  int height_;
  Rect clip_;
};

// Source-over of one pixel with coverage a (0..255) applied to colour's own alpha.
inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, unsigned a) {
  if (a == 0) return dst;
  if (a == 255) return src | 0xFF000000u;
  const unsigned na = 255 - a;
  auto ch = [&](int shift) {
    const unsigned t = ((src >> shift) & 0xFF) * a + ((dst >> shift) & 0xFF) * na + 128;
    return ((t + (t >> 8)) >> 8) << shift;
  };
  const unsigned da = dst >> 24;
  const unsigned outA = a + ((da * na + 127) / 255);
  return (std::min(outA, 255u) << 24) | ch(16) | ch(8) | ch(0);
}

}  // namespace kit
