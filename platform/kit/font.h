// Fonts and text: a FontDescriptor picks a face through fontconfig (asking for Chinese
// coverage, so "微软雅黑" finds a face with Chinese glyphs), SDL2_ttf renders it. Not
// thread-safe: the engine calls it under the kit lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/canvas.h"
#include "platform/kit/limits.h"
#include "platform/runtime/types.h"

namespace kit {

inline constexpr int kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleStrikeout = 8;

struct FontSpec {
  std::string face;  // UTF-8; empty: the kit's default face
  int pixels = 12;   // em height
  int style = 0;     // kStyle* bits
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

inline constexpr int kDefaultFontPixels = 12;

// The font of an 84-byte FontDescriptor: UTF-16LE face in bytes 0-63 up to its zero unit, then
// int32 size in pixels and int32 style bits; the three int32 after them are not used. Nullopt
// for bytes of any other length; a size outside 1..kMaxFontPixels is the default size.
std::optional<FontSpec> ParseFontDescriptor(const rt::Bytes& block);

enum class TextLayout {
  WrapTopLeft,  // lines wrapped to the box width, from its top-left corner
  WrapCentred,  // wrapped, each line centred across, the block centred down
  LineCentred,  // one line centred both ways; cut with an ellipsis when too wide
};

// The text's coverage laid out in a box of w x h (0 x 0: as big as the text), for
// Canvas::DrawMask at the box's corner. An empty mask for empty text or a face that can't load.
Mask RenderText(const FontSpec& font, std::string_view utf8, int w, int h, TextLayout layout);

// The font file fontconfig picked for the font ("" when none).
std::string FaceFileFor(const FontSpec& font);

// Width in pixels of one line of text.
int TextWidth(const FontSpec& font, std::string_view utf8);

}  // namespace kit
