/*
 * Turns shapes and text into premultiplied floating-point pixels, and those into PNG bytes. A
 * shape is a closure answering inside or outside for a point; Canvas::Fill samples it into a
 * coverage and hands that to Blend, the one place where pixels change. Text goes in two steps:
 * Font::Layout renders the glyph maps and measures their ink, then DrawText places the run by that
 * ink. Paint order matters, as Blend lays colour over what is there. Rounding to bytes waits until
 * Rgba or Rgb, whose result goes to EncodePng with the matching alpha flag.
 */
#include "resources/gen/draw.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <limits>
#include <stdexcept>

namespace gen {

namespace {

// Samples per pixel side when measuring how much of a pixel a shape covers: 16 x 16 gives
// 256 coverage levels, as many as an 8-bit channel holds.
constexpr int kSamples = 16;

double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // t is the projection of p on the line, 0 at a and 1 at b; clamping it makes the ends round. A
  // zero-length segment takes t = 0, which avoids dividing by zero and measures to a.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

std::uint8_t ToByte(double v) {
  // Clamping comes first, so a value slightly above 1 gives 255 instead of wrapping in the cast;
  // 0.5 gives 127.5, rounded to 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Decodes UTF-8; a malformed byte stands for itself (the generator's texts are ours).
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length, and 0x7F >> len then keeps its payload bits. E9 9D 92 has
    // length 3: E9 & 0x0F = 9, then 0x25D, then 0x9752. A stray continuation byte (0x80 to 0xBF)
    // gets length 1.
    int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is taken byte by byte, so the loop below cannot
    // read past it.
    if (i + len > s.size()) len = 1;
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

}  // namespace

// The radius must not exceed half of either side, or the clamp bounds cross. With corner (0, 0)
// and radius 5, the point (1, 1) clamps to (5, 5): 16 + 16 = 32 > 25, so it is outside, while (2,
// 2) gives 18 and is inside.
Shape RoundedRect(double x0, double y0, double x1, double y1, double radius) {
  return [=](double x, double y) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    // Distance to the inner rectangle whose rounded offset is the shape.
    const double cx = std::clamp(x, x0 + radius, x1 - radius);
    const double cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
}

Shape Disc(Point c, double radius) {
  return [=](double x, double y) {
    return (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= radius * radius;
  };
}

Shape Stroke(std::vector<Point> line, double halfWidth) {
  return [line = std::move(line), halfWidth](double x, double y) {
    // Written as i + 1 < size because size - 1 would wrap for an empty line, which covers nothing.
    // A single point has no segment and becomes a disc below.
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
      if (SegmentDistance({x, y}, line[i], line[i + 1]) <= halfWidth) return true;
    return line.size() == 1 && std::hypot(x - line[0].x, y - line[0].y) <= halfWidth;
  };
}

Shape ConvexPolygon(std::vector<Point> corners) {
  return [c = std::move(corners)](double x, double y) {
    bool pos = false, neg = false;
    for (std::size_t i = 0; i < c.size(); ++i) {
      const Point a = c[i], b = c[(i + 1) % c.size()];
      // The sign tells on which side of edge a-b the point lies. Inside, all signs agree,
      // whichever way the corners run; zero, on an edge line, sets neither flag, so the border
      // counts as inside.
      const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
      pos |= cross > 0;
      neg |= cross < 0;
    }
    return !(pos && neg);
  };
}

// Filling the union blends each pixel once; filling overlapping parts one by one would blend their
// shared edge pixels twice.
Shape Union(std::vector<Shape> parts) {
  return [parts = std::move(parts)](double x, double y) {
    return std::any_of(parts.begin(), parts.end(), [&](const Shape& s) { return s(x, y); });
  };
}

// Every pixel starts fully transparent. The cast makes the size product run in size_t rather than
// int.
Canvas::Canvas(int width, int height)
    : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height * 4, 0.0) {}

void Canvas::Blend(int x, int y, Color c, double coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
  // Source-over on premultiplied values: the new colour is scaled by a, the old pixel by what a
  // leaves, 1 - a. At a = 1 the old pixel vanishes.
  const double a = c.a / 255.0 * std::min(coverage, 1.0);
  double* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 4];
  p[0] = c.r / 255.0 * a + p[0] * (1 - a);
  p[1] = c.g / 255.0 * a + p[1] * (1 - a);
  p[2] = c.b / 255.0 * a + p[2] * (1 - a);
  p[3] = a + p[3] * (1 - a);
}

void Canvas::FillBox(int x0, int y0, int x1, int y1, Color c) {
  for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x) Blend(x, y, c, 1.0);
}

void Canvas::Fill(const Shape& shape, Color c, int x0, int y0, int x1, int y1) {
  for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x) {
      int inside = 0;
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
          inside += shape(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples);
      Blend(x, y, c, inside / double(kSamples * kSamples));
    }
}

std::vector<std::uint8_t> Canvas::Rgba() const {
  std::vector<std::uint8_t> out(px_.size());
  for (std::size_t i = 0; i < px_.size(); i += 4) {
    const std::uint8_t a = ToByte(px_[i + 3]);
    if (a == 0) continue;  // fully transparent pixels carry no colour
    const double alpha = a / 255.0;
    // Divides by the rounded alpha, the one a reader of the bytes will see. The quotient can pass
    // 1: white at alpha 1.4/255 is stored with alpha 1 and yields 1.4, which ToByte clamps.
    for (int k = 0; k < 3; ++k) out[i + k] = ToByte(px_[i + k] / alpha);
    out[i + 3] = a;
  }
  return out;
}

std::vector<std::uint8_t> Canvas::Rgb() const {
  std::vector<std::uint8_t> out;
  out.reserve(px_.size() / 4 * 3);
  for (std::size_t i = 0; i < px_.size(); i += 4)
    for (int k = 0; k < 3; ++k) out.push_back(ToByte(px_[i + k]));
  return out;
}

struct Font::Impl {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
};

Font::Font(const std::string& path, long face) : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->lib)) throw std::runtime_error("FreeType did not start");
  if (FT_New_Face(impl_->lib, path.c_str(), face, &impl_->face)) {
    // The destructor does not run when the constructor throws, so the library is released here.
    FT_Done_FreeType(impl_->lib);
    throw std::runtime_error("cannot open font " + path);
  }
}

Font::~Font() {
  // The face goes first: it belongs to the library, which destroys its remaining faces when it
  // closes.
  FT_Done_Face(impl_->face);
  FT_Done_FreeType(impl_->lib);
}

std::string Font::FamilyName() const {
  return impl_->face->family_name ? impl_->face->family_name : "";
}

// Although const, this sets the size of the shared face and overwrites its glyph slot, so one Font
// must not lay out text on two threads at once.
TextRun Font::Layout(std::string_view utf8, int pixelSize, double embolden) const {
  FT_Face face = impl_->face;
  if (FT_Set_Pixel_Sizes(face, 0, pixelSize)) throw std::runtime_error("bad pixel size");
  TextRun run;
  // Inverted bounds, so the first inked pixel replaces all four; if they are still inverted at the
  // end, the run has no ink.
  run.inkLeft = run.inkTop = std::numeric_limits<int>::max();
  run.inkRight = run.inkBottom = std::numeric_limits<int>::min();
  FT_Pos pen = 0;  // 26.6 fixed point
  for (char32_t cp : CodePoints(utf8)) {
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) throw std::runtime_error("font lacks a character of the text");
    // Embedded bitmaps are refused because emboldening needs an outline.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT))
      throw std::runtime_error("glyph does not load");
    FT_GlyphSlot slot = face->glyph;
    if (embolden > 0) FT_Outline_Embolden(&slot->outline, std::lround(embolden * 64));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) throw std::runtime_error("no render");
    const FT_Bitmap& bm = slot->bitmap;
    TextRun::Glyph g;
    // Adding 32, half a pixel in 26.6, rounds the pen to the nearest pixel: 934 (about 14.6)
    // becomes 966 >> 6 = 15. The pen itself keeps its fraction, so rounding errors do not add up.
    g.left = static_cast<int>((pen + 32) >> 6) + slot->bitmap_left;
    g.top = -slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
    // Copied row by row because pitch, the distance between bitmap rows, may exceed the width; the
    // next glyph reuses the slot.
    for (int y = 0; y < g.rows; ++y)
      std::copy_n(bm.buffer + y * bm.pitch, g.width, g.coverage.begin() + y * g.width);
    // Emboldening the outline leaves the slot's advance alone, so the extra width is added here.
    pen += slot->advance.x + std::lround(embolden * 64);
    // Ink bounds from the map's non-zero pixels, not from the map's box.
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.coverage[y * g.width + x]) {
          run.inkLeft = std::min(run.inkLeft, g.left + x);
          run.inkRight = std::max(run.inkRight, g.left + x + 1);
          run.inkTop = std::min(run.inkTop, g.top + y);
          run.inkBottom = std::max(run.inkBottom, g.top + y + 1);
        }
    run.glyphs.push_back(std::move(g));
  }
  if (run.inkLeft > run.inkRight) run.inkLeft = run.inkRight = run.inkTop = run.inkBottom = 0;
  return run;
}

void DrawText(Canvas& canvas, const TextRun& run, int x, int y, Color c) {
  // Cancels the ink's offset from the pen: with inkLeft 2 and x 21 the pen starts at 19.
  const int ox = x - run.inkLeft, oy = y - run.inkTop;
  for (const auto& g : run.glyphs)
    for (int j = 0; j < g.rows; ++j)
      for (int i = 0; i < g.width; ++i)
        canvas.Blend(ox + g.left + i, oy + g.top + j, c, g.coverage[j * g.width + i] / 255.0);
}

void DrawTextCentred(Canvas& canvas, const TextRun& run, int x0, int y0, int x1, int y1, Color c) {
  // Integer halves keep glyphs on whole pixels: ink 57 wide in a box of 90 gets 16 pixels on the
  // left and 17 on the right.
  DrawText(canvas, run, x0 + (x1 - x0 - run.InkWidth()) / 2, y0 + (y1 - y0 - run.InkHeight()) / 2,
           c);
}

namespace {

void AppendPng(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}

}  // namespace

// The pixels must hold height rows of width * 4 bytes with alpha, width * 3 without; the size is
// not checked.
std::string EncodePng(const std::vector<std::uint8_t>& pixels, int width, int height, bool alpha) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) throw std::runtime_error("libpng did not start");
  // libpng reports errors by jumping back here, past C++ destructors. Keep objects that need
  // destroying out of the code below, and leave png and info unchanged there so that they are
  // still valid for the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoding failed");
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(width) * (alpha ? 4 : 3);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels.data() + y * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace gen
