/*
 * Paints rectangles, pictures, text coverage and strokes into a frame of 32-bit pixels that the
 * caller owns. Each operation first cuts its target rectangle down to the clip, which stays inside
 * the frame, so the row loops index pixels with no further bounds checks. Shapes with soft edges
 * turn the distance from a pixel's centre to the shape into a coverage between 0 and 1, scale the
 * colour's alpha by it and blend the result over what is there.
 */
#include "platform/kit/canvas.h"

#include <cmath>
#include <cstring>

namespace kit {

void Canvas::Fill(const Rect& r, std::uint32_t colour) {
  const Rect c = clip_.Intersect(r);
  if (c.Empty()) return;
  const unsigned a = colour >> 24;
  if (a == 0) return;
  for (int y = c.y; y < c.Bottom(); ++y) {
    std::uint32_t* row = Row(y) + c.x;
    if (a == 255) {
      std::fill(row, row + c.w, colour);
    } else {
      for (int i = 0; i < c.w; ++i) row[i] = Blend(row[i], colour, a);
    }
  }
}

void Canvas::FillRounded(const Rect& r, int radius, std::uint32_t colour) {
  // At most half the shorter side, so the corners can't overlap: a 20 by 10 rectangle with radius
  // 8 gets radius 5, and its middle band is then empty.
  radius = std::clamp(radius, 0, std::min(r.w, r.h) / 2);
  if (radius == 0) return Fill(r, colour);
  // The band between the corners is a plain fill; only the corner rows need coverage.
  Fill({r.x, r.y + radius, r.w, r.h - 2 * radius}, colour);
  const Rect c = clip_.Intersect(r);
  if (c.Empty()) return;
  const unsigned a = colour >> 24;
  const float rad = static_cast<float>(radius);
  const float left = static_cast<float>(r.x) + rad, right = static_cast<float>(r.Right()) - rad;
  for (int y = c.y; y < c.Bottom(); ++y) {
    // The middle band is already filled; blending it a second time would make a translucent colour
    // too dense.
    if (y >= r.y + radius && y < r.Bottom() - radius) continue;
    std::uint32_t* row = Row(y);
    const float py = static_cast<float>(y) + 0.5f;
    const float cy = py < static_cast<float>(r.y) + rad ? static_cast<float>(r.y) + rad
                                                        : static_cast<float>(r.Bottom()) - rad;
    const float dy = py - cy;
    for (int x = c.x; x < c.Right(); ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      const float dx = px < left ? px - left : (px > right ? px - right : 0.0f);
      const float d = std::sqrt(dx * dx + dy * dy);
      // The half pixel centres the soft edge on the circle. With radius 4, the second pixel of the
      // top row is 2.5 across and 3.5 down from the corner's centre: d is about 4.30, cover about
      // 0.20.
      const float cover = std::clamp(rad + 0.5f - d, 0.0f, 1.0f);
      if (cover > 0) row[x] = Blend(row[x], colour, static_cast<unsigned>(cover * a + 0.5f));
    }
  }
}

void Canvas::Draw(const Pixmap& p, int x, int y) {
  const Rect c = clip_.Intersect({x, y, p.width, p.height});
  if (c.Empty()) return;
  for (int yy = c.y; yy < c.Bottom(); ++yy) {
    // yy - y and c.x - x skip what the clip cut off: a picture at x = -3 starts from its column 3.
    const std::uint32_t* src =
        p.pixels.data() + static_cast<std::ptrdiff_t>(yy - y) * p.width + (c.x - x);
    std::uint32_t* dst = Row(yy) + c.x;
    if (p.opaque) {
      std::memcpy(dst, src, static_cast<std::size_t>(c.w) * sizeof(std::uint32_t));
    } else {
      for (int i = 0; i < c.w; ++i) dst[i] = Blend(dst[i], src[i], src[i] >> 24);
    }
  }
}

void Canvas::DrawMask(const Mask& m, int x, int y, std::uint32_t colour) {
  const Rect c = clip_.Intersect({x, y, m.width, m.height});
  if (c.Empty()) return;
  const unsigned ca = colour >> 24;
  for (int yy = c.y; yy < c.Bottom(); ++yy) {
    const std::uint8_t* src =
        m.alpha.data() + static_cast<std::ptrdiff_t>(yy - y) * m.width + (c.x - x);
    std::uint32_t* dst = Row(yy) + c.x;
    for (int i = 0; i < c.w; ++i) {
      if (src[i] == 0) continue;
      // Divides by 255 with rounding but no division: coverage 128 with alpha 128 gives t = 16512,
      // then 64.
      const unsigned t = src[i] * ca + 128;
      dst[i] = Blend(dst[i], colour, (t + (t >> 8)) >> 8);
    }
  }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, std::uint32_t colour) {
  const float half = width / 2;
  const int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
  const int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
  const int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
  const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
  const Rect c = clip_.Intersect({left, top, right - left, bottom - top});
  const float dx = x1 - x0, dy = y1 - y0;
  const float len2 = dx * dx + dy * dy;
  const unsigned a = colour >> 24;
  for (int y = c.y; y < c.Bottom(); ++y) {
    for (int x = c.x; x < c.Right(); ++x) {
      const float px = static_cast<float>(x) + 0.5f - x0, py = static_cast<float>(y) + 0.5f - y0;
      // The nearest point of the segment, as a fraction of its length. Clamping rounds the ends,
      // and a line of no length becomes a dot.
      const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
      const float d = std::hypot(px - t * dx, py - t * dy);
      const float cover = std::clamp(half + 0.5f - d, 0.0f, 1.0f);
      if (cover > 0) Row(y)[x] = Blend(Row(y)[x], colour, static_cast<unsigned>(cover * a + 0.5f));
    }
  }
}

}  // namespace kit
