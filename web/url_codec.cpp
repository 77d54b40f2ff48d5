#include "web/url_codec.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "web/code_pages.h"

namespace web {
namespace {

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte an escape's (at most two) bytes give: what sscanf("%x") reads from them, or '%'
// when it reads nothing. Two hex digits are the common case; the rest (one digit, a sign,
// leading blanks, "0x") goes through sscanf itself so that every odd case reads as it does.
unsigned char EscapeValue(std::string_view digits) {
  if (digits.size() == 2) {
    const int hi = HexDigit(static_cast<unsigned char>(digits[0]));
    const int lo = HexDigit(static_cast<unsigned char>(digits[1]));
    if (hi >= 0 && lo >= 0) return static_cast<unsigned char>(hi << 4 | lo);
  }
  char buffer[3] = {};
  std::memcpy(buffer, digits.data(), digits.size());
  unsigned int value = 0;
  if (std::sscanf(buffer, "%x", &value) != 1) return '%';
  return static_cast<unsigned char>(value & 0xFF);
}

}  // namespace

rt::GbkText UrlDecode(const rt::GbkText& text, rt::OptionalParam<bool> utf8) {
  const std::string_view in = text.view();
  if (in.empty()) return {};
  std::string out;
  out.resize(in.size());  // the output never grows longer than the input
  char* o = out.data();
  const char* p = in.data();
  const char* const end = p + in.size();
  while (p < end) {
    const char c = *p;
    if (c != '%' && c != '+') {
      *o++ = c;
      ++p;
    } else if (c == '+') {
      *o++ = ' ';
      ++p;
    } else {
      const std::size_t taken = std::min<std::size_t>(2, static_cast<std::size_t>(end - p - 1));
      const unsigned char value = EscapeValue(std::string_view(p + 1, taken));
      if (value == 0) break;  // a decoded zero ends the text
      *o++ = static_cast<char>(value);
      p += 1 + taken;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  if (utf8.value_or(false)) return Utf8ToGbk(rt::Bytes(std::move(out)));
  return rt::GbkText(std::move(out));
}

rt::GbkText UrlEncodeBytes(const rt::Bytes& bytes, rt::OptionalParam<bool> keepUnreserved) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const bool keep = keepUnreserved.value_or(false);
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes.view()) {
    if (c == 0) continue;
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || std::strchr("-_.'()*", c);
    if (keep && unreserved) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return rt::GbkText(std::move(out));
}

rt::GbkText UrlEncode(const rt::GbkText& text, rt::OptionalParam<bool> keepUnreserved,
                      rt::OptionalParam<bool> utf8) {
  const rt::Bytes bytes = utf8.value_or(false) ? TextToUtf8Bytes(text) : rt::Bytes(text.view());
  return UrlEncodeBytes(bytes, keepUnreserved);
}

}  // namespace web
