/*
 * Turns the bytes of a skin into its name and its still undecoded pictures, or into nothing at the
 * first rule broken. ParseSkin asks Reader for the fields in stored order, and each successful
 * read moves the position on.
 */
#include "platform/kit/skin.h"

#include <cstdint>
#include <cstring>

#include "platform/kit/limits.h"

namespace kit {
namespace {

// Reads little-endian integers from a byte range, failing once past its end.
class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool U16(std::uint32_t& v) { return Int(2, v); }
  bool U32(std::uint32_t& v) { return Int(4, v); }
  bool Take(std::size_t n, std::string_view& out) {
    // Comparing with what remains, rather than adding n to at_, can't overflow for a huge length;
    // at_ never passes the end, so the subtraction can't wrap.
    if (b_.size() - at_ < n) return false;
    out = b_.substr(at_, n);
    at_ += n;
    return true;
  }

 private:
  bool Int(std::size_t n, std::uint32_t& v) {
    if (b_.size() - at_ < n) return false;
    v = 0;
    for (std::size_t i = 0; i < n; ++i)
      v |= std::uint32_t{static_cast<unsigned char>(b_[at_ + i])} << (8 * i);
    at_ += n;
    return true;
  }
  std::string_view b_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<Skin> ParseSkin(std::string_view bytes) {
  // Input shorter than four bytes fails the comparison here, so the substr(4) below can't throw.
  if (bytes.size() > kMaxEncodedBytes || bytes.substr(0, 4) != "EXSK") return std::nullopt;
  Reader r(bytes.substr(4));
  std::uint32_t version = 0, nameLen = 0, count = 0;
  std::string_view name;
  if (!r.U16(version) || version != 1 || !r.U16(nameLen) || !r.Take(nameLen, name) ||
      !r.U16(count) || count > static_cast<std::uint32_t>(kMaxSkinPictures)) {
    return std::nullopt;
  }
  Skin skin;
  skin.name = std::string(name);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t len = 0;
    std::string_view png;
    if (!r.U32(len) || !r.Take(len, png)) return std::nullopt;
    // Decoded when first drawn: most of a window's skins aren't on its first frame.
    auto picture = Image::DeferredPng(png);
    if (!picture) return std::nullopt;
    skin.pictures.push_back(std::move(picture));
  }
  return skin;
}

}  // namespace kit
