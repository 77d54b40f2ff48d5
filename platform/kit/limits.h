// Limits that guard the kit against hostile input: pictures and skins come from the network
// or from the program's data, and a picture's header may claim anything.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// Largest picture accepted, by side and by pixel count (a 1920 x 882 skin is 1.7 M pixels).
inline constexpr std::int32_t kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = 40'000'000;
// Largest box a picture may be scaled to on loading.
inline constexpr std::int32_t kMaxScaledSide = 8192;
// Largest encoded picture and skin accepted.
inline constexpr std::size_t kMaxEncodedBytes = 64u << 20;
// Pictures in one skin.
inline constexpr int kMaxSkinPictures = 16;
// Element slots of one item layout, and items added by one insertion.
inline constexpr std::int32_t kMaxElementSlots = 64;
inline constexpr std::int32_t kMaxItemsPerInsert = 4096;
// Font sizes taken from a FontDescriptor, in pixels (others give the default size).
inline constexpr int kMaxFontPixels = 400;
// Text shown by one label or element, in bytes (longer texts are cut for drawing only).
inline constexpr std::size_t kMaxDrawnTextBytes = 8192;

}  // namespace kit
