/*
 * Builds the kit's font block from a GBK face name and five integers. MakeFontDescriptor converts
 * the face with GbkToWide, then PackFontDescriptor trims it and lays everything out in a zeroed
 * array.
 */
#include "collector/font_descriptor.h"

#include <array>
#include <string>

#include "platform/win32/win32.h"

namespace collector {

rt::Bytes GbkToWide(const rt::GbkText& text) {
  // The length -1 counts the terminating zero too, so an empty text gives 1 unit and only a failed
  // conversion gives 0.
  const int units = win32::MultiByteToWideChar(936, 0, text.c_str(), -1, nullptr, 0);
  if (units < 1) return rt::Bytes(std::string(2, '\0'));
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  win32::MultiByteToWideChar(936, 0, text.c_str(), -1, wide.data(), units);
  std::string le;
  le.reserve(wide.size() * 2);
  for (char16_t u : wide) {
    le += static_cast<char>(u & 0xFF);
    le += static_cast<char>(u >> 8);
  }
  return rt::Bytes(std::move(le));
}

rt::Bytes PackFontDescriptor(const FontSpec& spec) {
  std::array<unsigned char, kFontDescriptorSize> block{};
  // At most 31 units of the face, so a zero unit ends it by bytes 62-63 at the latest.
  std::size_t faceBytes = std::min(spec.face.size() & ~std::size_t{1}, kFaceBytes - 2);
  if (faceBytes >= 2) {
    const auto last = static_cast<char16_t>(spec.face[faceBytes - 2] | spec.face[faceBytes - 1] << 8);
    // A 40-unit face with its zero is 82 bytes: faceBytes is 62, last is bytes 60-61, and a high
    // surrogate there lowers faceBytes to 60.
    const bool cut = spec.face.size() > faceBytes;
    if (cut && last >= 0xD800 && last <= 0xDBFF) faceBytes -= 2;  // keep a surrogate pair whole
  }
  std::copy_n(spec.face.data(), faceBytes, block.begin());
  const std::int32_t ints[5] = {spec.size, spec.style, spec.extra1, spec.extra2, spec.extra3};
  for (int k = 0; k < 5; ++k) {
    const auto u = static_cast<std::uint32_t>(ints[k]);
    // Shifts on the unsigned copy write the low byte first on any host; k = 1 fills bytes 68-71.
    for (int b = 0; b < 4; ++b) block[kFaceBytes + 4 * k + b] = static_cast<unsigned char>(u >> (8 * b));
  }
  return rt::Bytes(block.data(), block.size());
}

rt::Bytes MakeFontDescriptor(const rt::GbkText& face, std::int32_t size, std::int32_t style,
                             std::int32_t extra1, std::int32_t extra2, std::int32_t extra3) {
  return PackFontDescriptor({GbkToWide(face), size, style, extra1, extra2, extra3});
}

}  // namespace collector
