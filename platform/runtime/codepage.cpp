#include "platform/runtime/codepage.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace rt::cp {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::uint16_t kUnmapped = 0;  // no GBK form (U+0000 itself is handled apart)

// The GBK tables, built once from glibc's CP936 converter, which maps as the Windows code
// page does (0x80 is the euro sign). Two-byte characters have a lead byte 0x81..0xFE.
struct Tables {
  std::array<char16_t, 256> single{};            // one-byte characters; 0 = not a character
  std::array<char16_t, 126 * 256> pair{};        // [(lead - 0x81) * 256 + trail]; 0 = none
  std::array<std::uint16_t, 0x10000> reverse{};  // UTF-16 unit -> GBK (1 or 2 bytes), 0 = none

  Tables() {
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    auto decode = [&](const char* in, std::size_t n) -> char16_t {
      char out[8];
      char* inp = const_cast<char*>(in);
      char* outp = out;
      std::size_t inLeft = n, outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) ||
          inLeft != 0 || outp - out != 2)
        return 0;
      return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                   (static_cast<unsigned char>(out[1]) << 8));
    };
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      for (int b = 1; b < 256; ++b) {
        if (b >= 0x81 && b <= 0xFE) continue;
        const char c = static_cast<char>(b);
        single[b] = decode(&c, 1);
      }
      for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
          const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
          pair[(lead - 0x81) * 256 + trail] = decode(two, 2);
        }
      iconv_close(cd);
    } else {
      for (int b = 1; b < 0x80; ++b) single[b] = static_cast<char16_t>(b);
    }
    // Reverse map: two-byte forms first, then one-byte forms, so a character that has both
    // keeps its one-byte form.
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail)
        if (char16_t u = pair[(lead - 0x81) * 256 + trail]; u && reverse[u] == kUnmapped)
          reverse[u] = static_cast<std::uint16_t>(lead << 8 | trail);
    for (int b = 1; b < 256; ++b)
      if (char16_t u = single[b]) reverse[u] = static_cast<std::uint16_t>(b);
  }
};

const Tables& Gbk() {
  static const std::unique_ptr<Tables> tables = std::make_unique<Tables>();
  return *tables;
}

inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input (a stray continuation byte,
// a truncated or overlong sequence, a surrogate, a value above U+10FFFF) gives U+FFFD for
// its first byte and resumes at the next one.
inline char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  auto cont = [&](std::size_t k) {
    return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
  };
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]) & 0x3F; };
  char32_t c;
  std::size_t len;
  if (b0 >= 0xC2 && b0 <= 0xDF && cont(i + 1)) {
    c = (b0 & 0x1F) << 6 | at(i + 1);
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF && cont(i + 1) && cont(i + 2)) {
    c = (b0 & 0x0F) << 12 | at(i + 1) << 6 | at(i + 2);
    len = 3;
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) len = 0;
  } else if (b0 >= 0xF0 && b0 <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
    c = (b0 & 0x07) << 18 | at(i + 1) << 12 | at(i + 2) << 6 | at(i + 3);
    len = 4;
    if (c < 0x10000 || c > 0x10FFFF) len = 0;
  } else {
    len = 0;
  }
  if (len == 0) {
    ++i;
    return kReplacement;
  }
  i += len;
  return c;
}

}  // namespace

std::u16string GbkToUtf16(std::string_view gbk) {
  const Tables& t = Gbk();
  std::u16string out;
  out.reserve(gbk.size());
  for (std::size_t i = 0; i < gbk.size();) {
    const auto b = static_cast<unsigned char>(gbk[i]);
    if (b == 0) {
      out += u'\0';
      ++i;
    } else if (b >= 0x81 && b <= 0xFE) {
      if (i + 1 < gbk.size()) {
        const auto trail = static_cast<unsigned char>(gbk[i + 1]);
        if (char16_t u = t.pair[(b - 0x81) * 256 + trail]) {
          out += u;
          i += 2;
          continue;
        }
      }
      out += kReplacement;  // a lead byte without a valid trail byte
      ++i;
    } else {
      const char16_t u = t.single[b];
      out += u ? u : kReplacement;
      ++i;
    }
  }
  return out;
}

std::string Utf16ToGbk(std::u16string_view utf16) {
  const Tables& t = Gbk();
  std::string out;
  out.reserve(utf16.size() * 2);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u == 0) {
      out += '\0';
      continue;
    }
    // A surrogate pair is one character that GBK lacks: one "?" for both halves.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      out += '?';
      ++i;
      continue;
    }
    const std::uint16_t g = t.reverse[u];
    if (g == kUnmapped) {
      out += '?';
    } else if (g > 0xFF) {
      out += static_cast<char>(g >> 8);
      out += static_cast<char>(g & 0xFF);
    } else {
      out += static_cast<char>(g);
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, i);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // a lone surrogate
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  // ASCII needs no table: copy runs of it straight through.
  std::string out;
  out.reserve(gbk.size() + gbk.size() / 2);
  const Tables* t = nullptr;
  for (std::size_t i = 0; i < gbk.size();) {
    const auto b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (!t) t = &Gbk();
    char16_t u = kReplacement;
    if (b >= 0x81 && b <= 0xFE && i + 1 < gbk.size() &&
        t->pair[(b - 0x81) * 256 + static_cast<unsigned char>(gbk[i + 1])]) {
      u = t->pair[(b - 0x81) * 256 + static_cast<unsigned char>(gbk[i + 1])];
      i += 2;
    } else {
      if (t->single[b]) u = t->single[b];
      ++i;
    }
    AppendUtf8(out, u);
  }
  return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const Tables* t = nullptr;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (!t) t = &Gbk();
    const char32_t c = DecodeUtf8(utf8, i);
    const std::uint16_t g = c < 0x10000 ? t->reverse[c] : kUnmapped;
    if (g == kUnmapped) {
      out += '?';
    } else if (g > 0xFF) {
      out += static_cast<char>(g >> 8);
      out += static_cast<char>(g & 0xFF);
    } else {
      out += static_cast<char>(g);
    }
  }
  return out;
}

}  // namespace rt::cp
