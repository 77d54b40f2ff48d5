#include "web/code_pages.h"

#include <string>

#include "platform/win32/win32.h"

namespace web {
namespace {

// UTF-16LE bytes <-> units, independent of the machine's byte order.
std::u16string UnitsOf(std::string_view le) {
  std::u16string units(le.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(le[2 * i]) |
                                     static_cast<unsigned char>(le[2 * i + 1]) << 8);
  return units;
}

rt::Bytes BytesOf(std::u16string_view units) {
  std::string le(units.size() * 2, '\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    le[2 * i] = static_cast<char>(units[i] & 0xFF);
    le[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  return rt::Bytes(std::move(le));
}

}  // namespace

rt::Bytes MultiByteToWide(const rt::Bytes& bytes, int codePage) {
  // The input with a terminator of its own, so the conversion stops at the first zero byte.
  const std::string source = bytes.str() + '\0';
  if (source[0] == '\0') return {};
  const auto cp = static_cast<unsigned>(codePage);
  const int units = win32::MultiByteToWideChar(cp, 0, source.c_str(), -1, nullptr, 0);
  if (units <= 0) return {};
  std::u16string buffer(static_cast<std::size_t>(units), u'\0');
  if (win32::MultiByteToWideChar(cp, 0, source.c_str(), -1, buffer.data(), units) != units)
    return {};
  return BytesOf(buffer);
}

rt::Bytes WideToMultiByte(const rt::Bytes& wide, int codePage) {
  std::u16string source = UnitsOf(wide.view());
  source += u'\0';
  if (win32::lstrlenW(source.c_str()) == 0) return {};
  const auto cp = static_cast<unsigned>(codePage);
  const int size = win32::WideCharToMultiByte(cp, 0, source.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string buffer(static_cast<std::size_t>(size), '\0');
  if (win32::WideCharToMultiByte(cp, 0, source.c_str(), -1, buffer.data(), size, nullptr, nullptr) != size)
    return {};
  buffer.resize(buffer.find('\0'));  // the terminator the conversion wrote, and anything after
  return rt::Bytes(std::move(buffer));
}

rt::GbkText WideToText(const rt::Bytes& wide, rt::OptionalParam<int> codePage) {
  return rt::GbkText(WideToMultiByte(wide, codePage.value_or(0)).view());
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
