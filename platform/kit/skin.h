// The kit's skin format, all integers little-endian: "EXSK", u16 version 1, u16 n and n bytes
// of the skin's name in UTF-8, u16 picture count, then per picture a u32 length and that many
// bytes of PNG. A skin that breaks any rule is no skin: its unit draws its plain default look.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/image.h"

namespace kit {

struct Skin {
  std::string name;
  std::vector<std::shared_ptr<Image>> pictures;
};

// The parsed skin; nullopt when the bytes are malformed or a picture is no PNG.
std::optional<Skin> ParseSkin(std::string_view bytes);

}  // namespace kit
