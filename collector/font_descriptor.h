// The kit's 84-byte font block: the face name in UTF-16LE in bytes 0-63 (at most 31 units and
// a zero unit, zero-filled), then five little-endian int32: size in pixels, style bits (1 bold,
// 2 italic, 4 underline, 8 strikeout) and three values kept by the kit (0 from every caller).
#pragma once

#include <cstdint>

#include "platform/runtime/types.h"

namespace collector {

constexpr std::size_t kFontDescriptorSize = 84;
constexpr std::size_t kFaceBytes = 64;
constexpr int kFontStyleBold = 1;

struct FontSpec {
  rt::Bytes face;  // UTF-16LE with its zero unit
  std::int32_t size = 0, style = 0, extra1 = 0, extra2 = 0, extra3 = 0;
};

// The face converted from GBK to UTF-16LE with its zero unit; a lone zero unit when the
// conversion yields nothing.
rt::Bytes GbkToWide(const rt::GbkText& text);
// The 84-byte block of spec; a face longer than 31 units is cut to 31, never between the two
// halves of a surrogate pair.
rt::Bytes PackFontDescriptor(const FontSpec& spec);
rt::Bytes MakeFontDescriptor(const rt::GbkText& face, std::int32_t size, std::int32_t style,
                             std::int32_t extra1, std::int32_t extra2, std::int32_t extra3);

}  // namespace collector
