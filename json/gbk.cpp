#include "json/gbk.h"

#include <memory>

#include "platform/runtime/codepage.h"

namespace json::gbk {

const Tables& Get() {
  static const std::unique_ptr<Tables> tables = [] {
    auto t = std::make_unique<Tables>();
    for (int b = 1; b < 256; ++b) {
      const char c = static_cast<char>(b);
      t->single[b] = rt::cp::GbkToUtf16(std::string_view(&c, 1))[0];
    }
    t->single[0] = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 1; trail < 256; ++trail) {
        const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const std::u16string u = rt::cp::GbkToUtf16(std::string_view(two, 2));
        if (u.size() == 1) t->pair[(lead - 0x81) * 256 + trail] = u[0];
      }
    for (int u = 1; u < 0x10000; ++u) {
      const char16_t unit = static_cast<char16_t>(u);
      const std::string g = rt::cp::Utf16ToGbk(std::u16string_view(&unit, 1));
      if (g == "?" && u != '?') continue;
      t->reverse[u] = g.size() == 2 ? static_cast<std::uint16_t>(
                                          static_cast<unsigned char>(g[0]) << 8 |
                                          static_cast<unsigned char>(g[1]))
                                    : static_cast<unsigned char>(g[0]);
    }
    return t;
  }();
  return *tables;
}

void AppendText(std::string& out, std::u16string_view text, bool placeholder) {
  const Tables& t = Get();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u == kPlaceholder && placeholder) {
      out += '\\';
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      out += '?';
      ++i;
    } else {
      AppendUnit(t, out, u);
    }
  }
}

}  // namespace json::gbk
