// Checks shared by the picture targets: what a decoder gives and what the program's picture
// object makes of the same bytes.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/kit/image.h"
#include "platform/kit/limits.h"
#include "tests/fuzz/check.h"

namespace fuzz {

inline bool AllOpaque(const kit::Pixmap& p) {
  return std::all_of(p.pixels.begin(), p.pixels.end(),
                     [](std::uint32_t px) { return (px >> 24) == 0xFF; });
}

// A decoded picture is within the limits and holds width x height pixels.
inline void CheckPixmap(const kit::Pixmap& p) {
  FUZZ_CHECK(p.width > 0 && p.height > 0);
  FUZZ_CHECK(p.width <= kit::kMaxImageSide && p.height <= kit::kMaxImageSide);
  FUZZ_CHECK(static_cast<std::int64_t>(p.width) * p.height <= kit::kMaxImagePixels);
  FUZZ_CHECK(p.pixels.size() == static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
}

// Scaled to a box, the pixels fill the box and (with opacity) an opaque picture stays opaque.
inline void CheckResample(const kit::Pixmap& p, int w, int h, bool opacity = true) {
  const kit::Pixmap r = kit::Resample(p, w, h);
  FUZZ_CHECK(r.width == w && r.height == h);
  FUZZ_CHECK(r.pixels.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  if (opacity && p.opaque) FUZZ_CHECK(AllOpaque(r));
}

// The picture object the program loads from the bytes: it exists only for bytes the probe
// takes, and a box it gives has the box's size.
inline void CheckImageObject(std::string_view bytes, const kit::ImageInfo& info) {
  const auto img = kit::Image::FromBytes(bytes, 0, 0);
  if (info.format == kit::ImageFormat::None) FUZZ_CHECK(!img);
  if (!img) return;
  FUZZ_CHECK(img->Width() > 0 && img->Height() > 0);
  for (auto [w, h] : {std::pair{26, 11}, std::pair{3, 70}}) {
    if (auto box = img->ForBox(w, h)) {
      FUZZ_CHECK(box->width == w && box->height == h);
      FUZZ_CHECK(box->pixels.size() == static_cast<std::size_t>(w * h));
    }
  }
}

}  // namespace fuzz
