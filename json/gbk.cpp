/*
 * Turns UTF-16 text into GBK bytes unit by unit, using the tables the runtime shares.
 */
#include "json/gbk.h"

#include "platform/runtime/codepage.h"

namespace json::gbk {

const Tables& Get() { return rt::cp::GbkTable(); }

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
      // Both halves are consumed for one mark: U+D83D U+DE00 gives a single "?".
      out += '?';
      ++i;
    } else {
      AppendUnit(t, out, u);
    }
  }
}

}  // namespace json::gbk
