// Pictures, skins and font blocks made by the tests themselves.
#pragma once

#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/image.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/types.h"

namespace kittest {

// A PNG of w x h filled with one colour (0xAARRGGBB).
inline rt::Bytes SolidPng(int w, int h, std::uint32_t colour) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), colour);
  return rt::Bytes(kit::EncodePng(px.data(), w, h));
}

// A PNG from pixels given row after row.
inline rt::Bytes PngOf(const std::vector<std::uint32_t>& px, int w, int h) {
  return rt::Bytes(kit::EncodePng(px.data(), w, h));
}

// A JPEG of w x h in one colour, or in vertical stripes of the colours given (flags: TJFLAG_*).
inline rt::Bytes Jpeg(int w, int h, const std::vector<std::uint32_t>& stripes, int quality = 90,
                      int flags = 0) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = stripes[static_cast<std::size_t>(x) * stripes.size() / static_cast<std::size_t>(w)];
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3];
      p[0] = static_cast<unsigned char>(c >> 16);
      p[1] = static_cast<unsigned char>(c >> 8);
      p[2] = static_cast<unsigned char>(c);
    }
  }
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, quality, flags);
  rt::Bytes bytes(out, size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

// v as four bytes, most significant first (PNG's byte order).
inline std::string BigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A JPEG whose frame header claims w x h.
inline std::string JpegClaiming(int w, int h) {
  std::string s = Jpeg(16, 16, {0xFF336699}).str();
  const std::size_t sof = s.find("\xFF\xC0");
  s[sof + 5] = static_cast<char>(h >> 8);
  s[sof + 6] = static_cast<char>(h);
  s[sof + 7] = static_cast<char>(w >> 8);
  s[sof + 8] = static_cast<char>(w);
  return s;
}

// The CRC-32 of PNG chunks (and zlib).
inline std::uint32_t Crc32(std::string_view s) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A PNG chunk with its length and CRC.
inline std::string Chunk(const std::string& type, const std::string& data) {
  return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// 66 well-formed bytes claiming 16384 x 2441 RGBA: their image data inflates to one byte.
inline std::string PngBomb() {
  const std::string ihdr = BigEndian(16384) + BigEndian(2441) + std::string("\x08\x06\x00\x00\x00", 5);
  const std::string oneZeroByte("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);
  return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr) + Chunk("IDAT", oneZeroByte) + Chunk("IEND", "");
}

inline void PutLe(std::string& s, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A skin in the kit's format holding the pictures given.
inline rt::Bytes Skin(std::string_view name, const std::vector<rt::Bytes>& pictures) {
  std::string s = "EXSK";
  PutLe(s, 1, 2);
  PutLe(s, static_cast<std::uint32_t>(name.size()), 2);
  s += name;
  PutLe(s, static_cast<std::uint32_t>(pictures.size()), 2);
  for (const auto& p : pictures) {
    PutLe(s, static_cast<std::uint32_t>(p.size()), 4);
    s += p.str();
  }
  return rt::Bytes(s);
}

// An 84-byte FontDescriptor.
inline rt::Bytes FontBlock(std::u16string_view face, std::int32_t size, std::int32_t style) {
  std::string b(84, '\0');
  for (std::size_t i = 0; i < face.size() && i < 31; ++i) {
    b[2 * i] = static_cast<char>(face[i] & 0xFF);
    b[2 * i + 1] = static_cast<char>(face[i] >> 8);
  }
  for (int k = 0; k < 4; ++k) {
    b[static_cast<std::size_t>(64 + k)] = static_cast<char>(static_cast<std::uint32_t>(size) >> (8 * k));
    b[static_cast<std::size_t>(68 + k)] = static_cast<char>(static_cast<std::uint32_t>(style) >> (8 * k));
  }
  return rt::Bytes(b);
}

inline int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Whether two colours are within tol on every colour channel.
inline bool Near(std::uint32_t a, std::uint32_t b, int tol = 6) {
  for (int s : {16, 8, 0}) {
    const int d = Channel(a, s) - Channel(b, s);
    if (d > tol || d < -tol) return false;
  }
  return true;
}

}  // namespace kittest
