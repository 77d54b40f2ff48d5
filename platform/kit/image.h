// Pictures: PNG and JPEG decoding with checks against hostile bytes, area-filter scaling, and
// the shared picture object behind a KitImageHandle.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kit/canvas.h"

namespace kit {

enum class ImageFormat { None, Png, Jpeg };

// The format and size a picture's bytes claim, after a walk over their structure that checks
// every length and requires the end marker (IEND, EOI): truncated bytes are no picture, and
// neither are bytes whose image data are too few for the pixels the header claims, nor a JPEG
// with more than one frame header.
struct ImageInfo {
  ImageFormat format = ImageFormat::None;
  int width = 0;
  int height = 0;
};
ImageInfo ProbeImage(std::string_view bytes);

// Decodes a PNG at its natural size; nullopt on any error or when ProbeImage refuses the bytes.
std::optional<Pixmap> DecodePng(std::string_view bytes);
// Decodes a JPEG at the smallest reduced scale whose picture covers boxW x boxH (0 x 0: the
// natural size), every pixel opaque. Damaged data the decoder gets through whole give the
// picture as decoded; nullopt when damage leaves pixels undecoded, on any other error, or when
// ProbeImage refuses the bytes or read another size.
std::optional<Pixmap> DecodeJpeg(std::string_view bytes, int boxW = 0, int boxH = 0);
// The picture resampled to w x h: an area (box) filter where it shrinks, linear where it grows.
Pixmap Resample(const Pixmap& src, int w, int h);
// PNG bytes of the pixels (8-bit RGBA); empty on failure.
std::string EncodePng(const std::uint32_t* pixels, int width, int height);

// A decoded picture. It keeps either its pixels or, for a JPEG loaded without a size, its bytes
// until the boxes it is shown in are known, so a big picture shown small never keeps its
// full-size pixels. Safe to share between threads.
class Image {
 public:
  static std::shared_ptr<Image> FromBytes(std::string_view bytes, int width, int height);
  // A PNG that comes with the program, decoded when it is first drawn (its size is read from
  // its header now); one that fails to decode then draws nothing. Null for bytes that are no
  // whole PNG.
  static std::shared_ptr<Image> DeferredPng(std::string_view bytes);
  ~Image();

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The pixels for a box of w x h: made once per box size and shared while someone holds them.
  // Null when the picture can't be drawn at that size.
  std::shared_ptr<const Pixmap> ForBox(int w, int h);
  // Drops the encoded bytes once only elements hold the picture: their boxes are made.
  void DropSource();

  static int LiveCount() { return live_.load(); }

 private:
  Image() { ++live_; }

  int width_ = 0;
  int height_ = 0;
  std::mutex m_;
  std::shared_ptr<const std::string> jpeg_;  // encoded bytes kept for boxes to come
  std::shared_ptr<const std::string> png_;   // a deferred PNG until it is first drawn
  std::shared_ptr<const Pixmap> base_;       // pixels at width_ x height_, when decoded
  std::vector<std::pair<std::pair<int, int>, std::weak_ptr<const Pixmap>>> boxes_;
  bool broken_ = false;  // its bytes failed to decode: not tried again at every paint
  static std::atomic<int> live_;
};

}  // namespace kit
