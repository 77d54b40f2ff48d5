#include "platform/runtime/codepage.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <cstdint>
#include <memory>

namespace rt::cp {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::uint16_t kUnmapped = 0;  // no GBK form (U+0000 itself is handled apart)

// The GBK tables, built once from glibc's CP936 converter, which maps as the Windows code
// page does, but for the euro sign: A2 E3 (a pair CP936 leaves free) instead of 0x80.
struct Tables : GbkTables {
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
    single.fill(kReplacement);
    single[0] = 0;
    pair.fill(0);
    reverse.fill(kUnmapped);
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      for (int b = 1; b < 0x80; ++b) {  // from 0x80 on a byte is a lead byte, no character
        const char c = static_cast<char>(b);
        if (char16_t u = decode(&c, 1)) single[b] = u;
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
    pair[(0xA2 - 0x81) * 256 + 0xE3] = 0x20AC;
    // Reverse map: two-byte forms first, then one-byte forms, so a character that has both
    // keeps its one-byte form.
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail)
        if (char16_t u = pair[(lead - 0x81) * 256 + trail]; u && reverse[u] == kUnmapped)
          reverse[u] = static_cast<std::uint16_t>(lead << 8 | trail);
    for (int b = 1; b < 256; ++b)
      if (char16_t u = single[b]; u != kReplacement) reverse[u] = static_cast<std::uint16_t>(b);
  }
};

const Tables& Gbk() {
  static const std::unique_ptr<Tables> tables = std::make_unique<Tables>();
  return *tables;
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
  auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k]) & 0x3F); };
  char32_t c = 0;
  std::size_t len = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF && cont(i + 1)) {
    c = (b0 & 0x1Fu) << 6 | at(i + 1);
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF && cont(i + 1) && cont(i + 2)) {
    c = (b0 & 0x0Fu) << 12 | at(i + 1) << 6 | at(i + 2);
    len = (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) ? 0 : 3;
  } else if (b0 >= 0xF0 && b0 <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
    c = (b0 & 0x07u) << 18 | at(i + 1) << 12 | at(i + 2) << 6 | at(i + 3);
    len = (c < 0x10000 || c > 0x10FFFF) ? 0 : 4;
  }
  if (len == 0) {
    ++i;
    return kReplacement;
  }
  i += len;
  return c;
}

// Each direction is one loop over a sink that either writes its output or only counts it.
template <class Sink>
inline void PutUtf8(Sink& o, char32_t c) {
  if (c < 0x80) {
    o.put(static_cast<char>(c));
  } else if (c < 0x800) {
    o.put(static_cast<char>(0xC0 | (c >> 6)));
    o.put(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    o.put(static_cast<char>(0xE0 | (c >> 12)));
    o.put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    o.put(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    o.put(static_cast<char>(0xF0 | (c >> 18)));
    o.put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    o.put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    o.put(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

template <class Unit>
struct Writer {
  Unit* p;
  void put(Unit u) { *p++ = u; }
};
// Writes while there is room and counts everything, so a fill into a caller's buffer is one pass.
template <class Unit>
struct BoundedWriter {
  Unit* p;
  Unit* end;
  std::size_t n = 0;
  void put(Unit u) {
    if (p != end) *p++ = u;
    ++n;
  }
};
template <class Unit>
struct Counter {
  std::size_t n = 0;
  void put(Unit) { ++n; }
};

template <class Sink>
inline void PutGbk(Sink& o, const Tables& t, char32_t c) {
  const std::uint16_t g = c < 0x10000 ? t.reverse[c] : kUnmapped;
  if (c == 0) {
    o.put('\0');
  } else if (g == kUnmapped) {
    o.put('?');
  } else if (g > 0xFF) {
    o.put(static_cast<char>(g >> 8));
    o.put(static_cast<char>(g & 0xFF));
  } else {
    o.put(static_cast<char>(g));
  }
}

template <class Sink>
void GbkToUtf16Into(std::string_view gbk, Sink& o) {
  const Tables* t = nullptr;
  for (std::size_t i = 0; i < gbk.size();) {
    const auto b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      o.put(static_cast<char16_t>(b));
      ++i;
      continue;
    }
    if (!t) t = &Gbk();
    o.put(DecodeGbkChar(*t, gbk, i));
  }
}

// True when the eight bytes from s[i] on (eight bytes or four UTF-16 units) are all ASCII.
template <class Unit>
inline bool AsciiWord(std::basic_string_view<Unit> s, std::size_t i) {
  constexpr std::size_t kUnits = 8 / sizeof(Unit);
  constexpr std::uint64_t kHigh = sizeof(Unit) == 1 ? 0x8080808080808080ull : 0xFF80FF80FF80FF80ull;
  std::uint64_t w;
  if (i + kUnits > s.size()) return false;
  std::memcpy(&w, s.data() + i, 8);
  return (w & kHigh) == 0;
}

template <class Sink>
void Utf16ToGbkInto(std::u16string_view utf16, Sink& o) {
  const Tables& t = Gbk();
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    while (AsciiWord(utf16, i)) {
      for (int k = 0; k < 4; ++k) o.put(static_cast<char>(utf16[i + k]));
      i += 4;
    }
    if (i == utf16.size()) break;
    const char16_t u = utf16[i];
    if (u < 0x80) {
      o.put(static_cast<char>(u));
      continue;
    }
    // A surrogate pair is one character that GBK lacks: one "?" for both halves.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      o.put('?');
      ++i;
      continue;
    }
    PutGbk(o, t, u);
  }
}

template <class Sink>
void Utf8ToUtf16Into(std::string_view utf8, Sink& o) {
  for (std::size_t i = 0; i < utf8.size();) {
    if (AsciiWord(utf8, i)) {
      for (int k = 0; k < 8; ++k) o.put(static_cast<char16_t>(utf8[i + k]));
      i += 8;
      continue;
    }
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      o.put(static_cast<char16_t>(utf8[i]));
      ++i;
      continue;
    }
    const char32_t c = DecodeUtf8(utf8, i);
    if (c >= 0x10000) {
      o.put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      o.put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      o.put(static_cast<char16_t>(c));
    }
  }
}

template <class Sink>
void Utf16ToUtf8Into(std::u16string_view utf16, Sink& o) {
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // a lone surrogate
    }
    PutUtf8(o, c);
  }
}

// Runs a conversion into a string sized for the direction's worst case, then trims it.
template <class Out, class In, class Fn>
Out ConvertWithin(In in, std::size_t worstPerUnit, Fn&& into) {
  Out out(in.size() * worstPerUnit, typename Out::value_type{});
  Writer<typename Out::value_type> w{out.data()};
  into(in, w);
  out.resize(static_cast<std::size_t>(w.p - out.data()));
  return out;
}

}  // namespace

const GbkTables& GbkTable() { return Gbk(); }

std::u16string GbkToUtf16(std::string_view gbk) {
  return ConvertWithin<std::u16string>(gbk, 1, [](auto in, auto& o) { GbkToUtf16Into(in, o); });
}
std::string Utf16ToGbk(std::u16string_view utf16) {
  return ConvertWithin<std::string>(utf16, 2, [](auto in, auto& o) { Utf16ToGbkInto(in, o); });
}
std::u16string Utf8ToUtf16(std::string_view utf8) {
  return ConvertWithin<std::u16string>(utf8, 1, [](auto in, auto& o) { Utf8ToUtf16Into(in, o); });
}
std::string Utf16ToUtf8(std::u16string_view utf16) {
  return ConvertWithin<std::string>(utf16, 3, [](auto in, auto& o) { Utf16ToUtf8Into(in, o); });
}

std::string GbkToUtf8(std::string_view gbk) {
  // Each GBK byte gives at most one UTF-16 unit and each unit at most three UTF-8 bytes.
  return ConvertWithin<std::string>(gbk, 3, [](std::string_view in, auto& o) {
    struct Utf8Sink {
      decltype(o)& out;
      void put(char16_t u) { PutUtf8(out, u); }
    } sink{o};
    GbkToUtf16Into(in, sink);
  });
}

std::string Utf8ToGbk(std::string_view utf8) {
  return ConvertWithin<std::string>(utf8, 1, [](std::string_view in, auto& o) {
    // A UTF-8 character is at least as long as its GBK form (or the "?" in its place).
    const Tables& t = Gbk();
    for (std::size_t i = 0; i < in.size();) {
      if (AsciiWord(in, i)) {
        for (int k = 0; k < 8; ++k) o.put(in[i + k]);
        i += 8;
        continue;
      }
      if (static_cast<unsigned char>(in[i]) < 0x80) {
        o.put(in[i]);
        ++i;
        continue;
      }
      PutGbk(o, t, DecodeUtf8(in, i));
    }
  });
}

// Each direction's fill into a caller's buffer and its count, from its one loop.
#define SC_DIRECTION(Name, In, Unit, Into)                   \
  std::size_t Name(In in, Unit* out, std::size_t capacity) { \
    BoundedWriter<Unit> w{out, out + capacity};              \
    Into(in, w);                                             \
    return w.n;                                              \
  }                                                          \
  std::size_t Name##Length(In in) {                          \
    Counter<Unit> c;                                         \
    Into(in, c);                                             \
    return c.n;                                              \
  }
SC_DIRECTION(GbkToUtf16, std::string_view, char16_t, GbkToUtf16Into)
SC_DIRECTION(Utf16ToGbk, std::u16string_view, char, Utf16ToGbkInto)
SC_DIRECTION(Utf8ToUtf16, std::string_view, char16_t, Utf8ToUtf16Into)
SC_DIRECTION(Utf16ToUtf8, std::u16string_view, char, Utf16ToUtf8Into)
#undef SC_DIRECTION

}  // namespace rt::cp
