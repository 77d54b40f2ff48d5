// A small anti-aliased painter for the built-in pictures: a premultiplied RGBA canvas, filled
// shapes with supersampled coverage, text from a FreeType face, and PNG encoding. Everything
// is deterministic: the same inputs give the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

struct Color {
  std::uint8_t r, g, b, a = 255;
};

// A colour given as 0xRRGGBB, opaque.
constexpr Color Rgb(std::uint32_t rgb) {
  return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
}

struct Point {
  double x, y;
};

// Inside tests in picture coordinates: pixel (x, y) covers [x, x+1) x [y, y+1).
using Shape = std::function<bool(double x, double y)>;

Shape RoundedRect(double x0, double y0, double x1, double y1, double radius);
Shape Disc(Point centre, double radius);
// The points within halfWidth of the polyline: round caps and joins.
Shape Stroke(std::vector<Point> polyline, double halfWidth);
// A convex polygon, its corners in either order.
Shape ConvexPolygon(std::vector<Point> corners);
Shape Union(std::vector<Shape> parts);

class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return w_; }
  int height() const { return h_; }

  // Paints colour over the pixels of the box [x0, x1) x [y0, y1), fully covered.
  void FillBox(int x0, int y0, int x1, int y1, Color c);
  // Paints colour over the shape, each pixel weighted by the share of it the shape covers.
  // Only the pixels of the given bounding box are sampled.
  void Fill(const Shape& shape, Color c, int x0, int y0, int x1, int y1);
  // Paints colour with the given coverage (0..1) at one pixel; outside the canvas nothing.
  void Blend(int x, int y, Color c, double coverage);

  // Straight (not premultiplied) 8-bit pixels, row by row: RGBA, or RGB with alpha dropped.
  std::vector<std::uint8_t> Rgba() const;
  std::vector<std::uint8_t> Rgb() const;

 private:
  int w_, h_;
  std::vector<double> px_;  // premultiplied r, g, b, a in 0..1
};

// One line of text laid out at a pixel size: the glyphs' coverage maps and where their ink
// lies relative to the pen's start on the baseline.
struct TextRun {
  struct Glyph {
    int left, top;  // top-left of the map, relative to the pen start (y grows down)
    int width, rows;
    std::vector<std::uint8_t> coverage;
  };
  std::vector<Glyph> glyphs;
  // The union of the glyphs' ink, relative to the pen start; empty when no glyph has ink.
  int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
  int InkWidth() const { return inkRight - inkLeft; }
  int InkHeight() const { return inkBottom - inkTop; }
};

class Font {
 public:
  // Opens face index `face` of a font file; throws std::runtime_error on failure.
  Font(const std::string& path, long face);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  std::string FamilyName() const;
  // Lays out UTF-8 text at the given pixel size, grey-scale anti-aliased; embolden widens
  // the outlines by that many pixels (0: as designed).
  TextRun Layout(std::string_view utf8, int pixelSize, double embolden = 0) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Paints a run with its ink's top-left corner at (x, y).
void DrawText(Canvas& canvas, const TextRun& run, int x, int y, Color c);
// Paints a run with its ink centred in the box [x0, x1) x [y0, y1), whole pixels.
void DrawTextCentred(Canvas& canvas, const TextRun& run, int x0, int y0, int x1, int y1, Color c);

// PNG bytes of 8-bit pixels, RGBA (alpha true) or RGB; fixed compression, no time stamp.
std::string EncodePng(const std::vector<std::uint8_t>& pixels, int width, int height, bool alpha);

}  // namespace gen
