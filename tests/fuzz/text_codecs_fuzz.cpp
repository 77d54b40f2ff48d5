// Code pages and the URL codec over any bytes. Properties: lengths counted without writing
// agree with what the conversions write; conversions are stable after one pass (GBK and UTF-8
// both ways, U+FFFD becoming "?" in GBK); URL encoding decodes back to the bytes (zero bytes
// are skipped) and uses only its own alphabet.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/runtime/codepage.h"
#include "tests/fuzz/check.h"
#include "web/code_pages.h"
#include "web/url_codec.h"

namespace {

void CheckCodePages(std::string_view s) {
  namespace cp = rt::cp;
  // GBK in.
  const std::u16string fromGbk = cp::GbkToUtf16(s);
  FUZZ_CHECK(cp::GbkToUtf16Length(s) == fromGbk.size());
  std::u16string buf(fromGbk.size(), u'\0');
  FUZZ_CHECK(cp::GbkToUtf16(s, buf.data(), buf.size()) == fromGbk.size() && buf == fromGbk);
  const std::string gbk = cp::Utf16ToGbk(fromGbk);
  FUZZ_CHECK(cp::Utf16ToGbkLength(fromGbk) == gbk.size());
  std::u16string expected = fromGbk;
  std::replace(expected.begin(), expected.end(), u'\uFFFD', u'?');
  FUZZ_CHECK(cp::GbkToUtf16(gbk) == expected);
  FUZZ_CHECK(cp::GbkToUtf8(s) == cp::Utf16ToUtf8(fromGbk));

  // UTF-8 in.
  const std::u16string fromUtf8 = cp::Utf8ToUtf16(s);
  FUZZ_CHECK(cp::Utf8ToUtf16Length(s) == fromUtf8.size());
  buf.assign(fromUtf8.size(), u'\0');
  FUZZ_CHECK(cp::Utf8ToUtf16(s, buf.data(), buf.size()) == fromUtf8.size() && buf == fromUtf8);
  const std::string utf8 = cp::Utf16ToUtf8(fromUtf8);
  FUZZ_CHECK(cp::Utf16ToUtf8Length(fromUtf8) == utf8.size());
  FUZZ_CHECK(cp::Utf8ToUtf16(utf8) == fromUtf8);
  if (fromUtf8.find(u'\uFFFD') == std::u16string::npos) FUZZ_CHECK(utf8 == s);
  FUZZ_CHECK(cp::Utf8ToGbk(s) == cp::Utf16ToGbk(fromUtf8));

  // UTF-16 in (lone surrogates included): the UTF-8 written holds no surrogate.
  std::u16string units(s.size() / 2, u'\0');
  std::memcpy(units.data(), s.data(), units.size() * 2);
  const std::string wideUtf8 = cp::Utf16ToUtf8(units);
  FUZZ_CHECK(cp::Utf16ToUtf8Length(units) == wideUtf8.size());
  FUZZ_CHECK(cp::Utf16ToUtf8(cp::Utf8ToUtf16(wideUtf8)) == wideUtf8);
  for (std::size_t i = 0; i + 1 < wideUtf8.size(); ++i) {
    FUZZ_CHECK(!(wideUtf8[i] == '\xED' && static_cast<unsigned char>(wideUtf8[i + 1]) >= 0xA0));
  }

  // The library's forms over the same, read up to the first zero.
  const rt::Bytes bytes(s);
  for (int page : {936, 65001}) {
    const rt::Bytes wide = web::MultiByteToWide(bytes, page);
    FUZZ_CHECK(wide.size() % 2 == 0);
    if (!wide.empty()) FUZZ_CHECK(wide.view().ends_with(std::string_view("\0\0", 2)));
    web::WideToMultiByte(wide, page);
  }
  const rt::Bytes trimmed = web::TrimWideAtNull(rt::Bytes(s.substr(0, s.size() & ~std::size_t{1})));
  for (std::size_t i = 0; i + 1 < trimmed.size(); i += 2) FUZZ_CHECK(trimmed[i] || trimmed[i + 1]);
  const rt::GbkText text(s);
  FUZZ_CHECK(web::Utf8ToGbk(web::TextToUtf8Bytes(text)) ==
             rt::GbkText(cp::Utf16ToGbk(cp::GbkToUtf16(text.view()))));
}

void CheckUrlCodec(std::string_view s) {
  std::string noZeros(s);
  noZeros.erase(std::remove(noZeros.begin(), noZeros.end(), '\0'), noZeros.end());
  for (bool keep : {false, true}) {
    const rt::GbkText encoded = web::UrlEncodeBytes(rt::Bytes(s), keep);
    for (char c : encoded.view()) {
      FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("%+-_.'()*", c));
    }
    FUZZ_CHECK(web::UrlDecode(encoded).str() == noZeros);
  }
  const rt::GbkText text(s);
  const rt::GbkText decoded = web::UrlDecode(text);
  FUZZ_CHECK(decoded.size() <= text.size());
  FUZZ_CHECK(web::UrlDecode(text, true) == web::Utf8ToGbk(rt::Bytes(decoded.view())));
  // Through UTF-8 and back: the text as GBK can hold it.
  const rt::GbkText viaUtf8 = web::UrlDecode(web::UrlEncode(text, true, true), true);
  FUZZ_CHECK(viaUtf8 == rt::GbkText(rt::cp::Utf8ToGbk(rt::cp::GbkToUtf8(text.view()))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);
  CheckCodePages(s);
  CheckUrlCodec(s);
  return 0;
}
