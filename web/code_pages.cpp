#include "web/code_pages.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string>

#include "platform/win32/win32.h"

namespace web {
namespace {

// UTF-16LE bytes -> units, independent of the machine's byte order. An odd last byte is
// the low half of a last unit, as if two zero bytes followed the input.
std::u16string UnitsOf(std::string_view le) {
  std::u16string units((le.size() + 1) / 2, u'\0');
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(units.data(), le.data(), le.size());
  } else {
    for (std::size_t i = 0; i < le.size(); ++i)
      units[i / 2] |= static_cast<char16_t>(static_cast<unsigned char>(le[i]) << (i % 2 * 8));
  }
  return units;
}

rt::Bytes BytesOf(std::u16string_view units) {
  if constexpr (std::endian::native == std::endian::little) {
    // The units' own bytes, copied once (no zero fill first).
    return rt::Bytes(std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2));
  }
  std::string le(units.size() * 2, '\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    le[2 * i] = static_cast<char>(units[i] & 0xFF);
    le[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  return rt::Bytes(std::move(le));
}

}  // namespace

// Each conversion is one pass: the platform converts into a buffer of the largest size the
// input can need and answers the size it used, which is the size its count would give.
rt::Bytes MultiByteToWide(const rt::Bytes& bytes, int codePage) {
  // Only the bytes before the first zero byte count; the terminator is added afterwards.
  const std::string_view in = bytes.view().substr(0, bytes.view().find('\0'));
  if (in.empty()) return {};
  const int n = static_cast<int>(in.size());
  // GBK and UTF-8 both give at most one unit per byte.
  std::u16string buffer(in.size() + 1, u'\0');
  const int units =
      win32::MultiByteToWideChar(static_cast<unsigned>(codePage), 0, in.data(), n, buffer.data(), n);
  if (units <= 0) return {};
  buffer.resize(static_cast<std::size_t>(units) + 1);
  return BytesOf(buffer);
}

namespace {
std::string WideToMultiByteString(const rt::Bytes& wide, int codePage) {
  // Only the units before the first zero unit count; the result has no terminator.
  std::u16string source = UnitsOf(wide.view());
  source.resize(std::min(source.size(), std::u16string_view(source).find(u'\0')));
  if (source.empty()) return {};
  const auto cp = static_cast<unsigned>(codePage);
  const int n = static_cast<int>(source.size());
  // A unit gives at most three UTF-8 bytes or two GBK bytes; past what an int can count,
  // the platform is asked for the size first.
  const std::size_t worst = source.size() * (cp == win32::kCodePageUtf8 ? 3 : 2);
  const int capacity = worst <= INT_MAX ? static_cast<int>(worst)
                                        : win32::WideCharToMultiByte(cp, 0, source.data(), n, nullptr,
                                                                     0, nullptr, nullptr);
  if (capacity <= 0) return {};
  std::string buffer(static_cast<std::size_t>(capacity), '\0');
  const int size =
      win32::WideCharToMultiByte(cp, 0, source.data(), n, buffer.data(), capacity, nullptr, nullptr);
  if (size <= 0) return {};
  buffer.resize(static_cast<std::size_t>(size));
  return buffer;
}
}  // namespace

rt::Bytes WideToMultiByte(const rt::Bytes& wide, int codePage) {
  return rt::Bytes(WideToMultiByteString(wide, codePage));
}

rt::GbkText WideToText(const rt::Bytes& wide, rt::OptionalParam<int> codePage) {
  return rt::GbkText(WideToMultiByteString(wide, codePage.value_or(0)));
}

rt::GbkText WideToGbk(const rt::Bytes& wide) { return WideToText(wide, 936); }

rt::GbkText Utf8ToGbk(const rt::Bytes& utf8) { return WideToGbk(MultiByteToWide(utf8, 65001)); }

rt::Bytes TextToWide(const rt::GbkText& text, rt::OptionalParam<bool> trim) {
  rt::Bytes wide = MultiByteToWide(rt::Bytes(text.view()), 936);
  return trim.value_or(false) ? TrimWideAtNull(wide) : wide;
}

rt::Bytes TrimWideAtNull(const rt::Bytes& wide, rt::OptionalParam<bool> addTerminator) {
  const std::string_view b = wide.view();
  if (b.size() < 2) return {};
  std::size_t end = 0;
  while (end + 1 < b.size() && (b[end] != '\0' || b[end + 1] != '\0')) end += 2;
  if (end == 0) return {};
  std::string out(b.substr(0, end));
  if (addTerminator.value_or(false)) out.append(2, '\0');
  return rt::Bytes(std::move(out));
}

rt::GbkText TextToUtf8(const rt::GbkText& text) { return WideToText(TextToWide(text), 65001); }

rt::Bytes TextToUtf8Bytes(const rt::GbkText& text) { return WideToMultiByte(TextToWide(text), 65001); }

}  // namespace web
