#include <cstring>
#include <string>
#include <string_view>

#include "platform/runtime/codepage.h"
#include "platform/win32/win32.h"

namespace win32 {
namespace {

bool Supported(unsigned codePage, unsigned flags) {
  return flags == 0 && (codePage == kCodePageAnsi || codePage == kCodePageGbk ||
                        codePage == kCodePageUtf8);
}

// Copies a converted result, terminator included when the input had one, into dst.
template <class Unit>
int Deliver(const std::basic_string<Unit>& out, Unit* dst, int dstSize) {
  const auto n = static_cast<int>(out.size());
  if (dstSize == 0) return n;
  if (!dst || dstSize < n) return 0;
  std::memcpy(dst, out.data(), out.size() * sizeof(Unit));
  return n;
}

}  // namespace

int MultiByteToWideChar(unsigned codePage, unsigned flags, const char* src, int srcBytes,
                        char16_t* dst, int dstUnits) {
  if (!Supported(codePage, flags) || !src || srcBytes == 0 || srcBytes < -1 || dstUnits < 0)
    return 0;
  // With -1 the input runs to its zero byte, which is converted too.
  const std::string_view in =
      srcBytes == -1 ? std::string_view(src, std::strlen(src) + 1) : std::string_view(src, srcBytes);
  const std::u16string out =
      codePage == kCodePageUtf8 ? rt::cp::Utf8ToUtf16(in) : rt::cp::GbkToUtf16(in);
  return Deliver(out, dst, dstUnits);
}

int WideCharToMultiByte(unsigned codePage, unsigned flags, const char16_t* src, int srcUnits,
                        char* dst, int dstBytes, const char* defaultChar, int* usedDefault) {
  if (!Supported(codePage, flags) || defaultChar || !src || srcUnits == 0 || srcUnits < -1 ||
      dstBytes < 0)
    return 0;
  const std::u16string_view in = srcUnits == -1
                                     ? std::u16string_view(src, static_cast<std::size_t>(lstrlenW(src)) + 1)
                                     : std::u16string_view(src, static_cast<std::size_t>(srcUnits));
  const std::string out =
      codePage == kCodePageUtf8 ? rt::cp::Utf16ToUtf8(in) : rt::cp::Utf16ToGbk(in);
  if (usedDefault) {
    // A "?" in the output that the input didn't hold is a substitution.
    std::size_t inQ = 0, outQ = 0;
    for (char16_t u : in) inQ += u == u'?';
    for (char c : out) outQ += c == '?';
    *usedDefault = outQ > inQ;
  }
  return Deliver(out, dst, dstBytes);
}

int lstrlenW(const char16_t* s) {
  if (!s) return 0;
  int n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace win32
