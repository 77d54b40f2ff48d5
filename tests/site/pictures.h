// JPEG pictures of the stand-in site, drawn from a seed: skin wallpapers with enough detail
// to weigh what real ones weigh, and small hero icons.
#pragma once

#include <cstdint>
#include <string>

namespace site {

// A kSkinWidth x kSkinHeight JPEG of kSkinMinBytes to kSkinMaxBytes; the same key gives the
// same bytes.
std::string SkinJpeg(std::uint64_t key);

// A kIconSize x kIconSize JPEG.
std::string IconJpeg(std::uint64_t key);

}  // namespace site
