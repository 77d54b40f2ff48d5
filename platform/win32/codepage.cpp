/*
 * Converts between UTF-16 and the byte encodings GBK and UTF-8 under the calling contract of the
 * Windows functions of the same names. Each direction checks its arguments, wraps the input in a
 * view and lets Answer count or fill, while the rt::cp converters do the actual work. A caller
 * that doesn't know the output length calls twice, first with size 0 and then with a buffer of the
 * size answered.
 */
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

// The size query counts without converting; a fill converts straight into the caller's
// buffer and is refused (0) when the buffer turns out too small.
template <class Unit, class In, class Count, class Fill>
int Answer(In in, Unit* dst, int dstSize, Count&& count, Fill&& fill) {
  // Tested before dst, so a size query may pass a null buffer.
  if (dstSize == 0) return static_cast<int>(count(in));
  if (!dst) return 0;
  // A result above the buffer size means it didn't fit: a need of 6 with dstSize 4 answers 0.
  const std::size_t need = fill(in, dst, static_cast<std::size_t>(dstSize));
  return need <= static_cast<std::size_t>(dstSize) ? static_cast<int>(need) : 0;
}

}  // namespace

int MultiByteToWideChar(unsigned codePage, unsigned flags, const char* src, int srcBytes,
                        char16_t* dst, int dstUnits) {
  if (!Supported(codePage, flags) || !src || srcBytes == 0 || srcBytes < -1 || dstUnits < 0)
    return 0;
  // With -1 the input runs to its zero byte, which is converted too.
  const std::string_view in = srcBytes == -1 ? std::string_view(src, std::strlen(src) + 1)
                                             : std::string_view(src, static_cast<std::size_t>(srcBytes));
  if (codePage == kCodePageUtf8)
    return Answer(in, dst, dstUnits, rt::cp::Utf8ToUtf16Length,
                  [](std::string_view s, char16_t* o, std::size_t n) { return rt::cp::Utf8ToUtf16(s, o, n); });
  // Code pages 0 and 936 both end up here, as GBK.
  return Answer(in, dst, dstUnits, rt::cp::GbkToUtf16Length,
                [](std::string_view s, char16_t* o, std::size_t n) { return rt::cp::GbkToUtf16(s, o, n); });
}

int WideCharToMultiByte(unsigned codePage, unsigned flags, const char16_t* src, int srcUnits,
                        char* dst, int dstBytes, const char* defaultChar, int* usedDefault) {
  if (!Supported(codePage, flags) || defaultChar || !src || srcUnits == 0 || srcUnits < -1 ||
      dstBytes < 0)
    return 0;
  // With -1 the zero unit belongs to the input, so "ab" counts as 3 units; an explicit count takes
  // exactly that many.
  const std::u16string_view in =
      srcUnits == -1 ? std::u16string_view(src, static_cast<std::size_t>(lstrlenW(src)) + 1)
                     : std::u16string_view(src, static_cast<std::size_t>(srcUnits));
  if (usedDefault) {
    // A "?" in the output that the input didn't hold is a substitution.
    const std::string out = codePage == kCodePageUtf8 ? rt::cp::Utf16ToUtf8(in) : rt::cp::Utf16ToGbk(in);
    std::size_t inQ = 0, outQ = 0;
    for (char16_t u : in) inQ += u == u'?';
    // Counting bytes works for GBK because second bytes start at 0x40, so 0x3F is never half of a
    // character.
    for (char c : out) outQ += c == '?';
    *usedDefault = outQ > inQ;
  }
  if (codePage == kCodePageUtf8)
    return Answer(in, dst, dstBytes, rt::cp::Utf16ToUtf8Length,
                  [](std::u16string_view s, char* o, std::size_t n) { return rt::cp::Utf16ToUtf8(s, o, n); });
  return Answer(in, dst, dstBytes, rt::cp::Utf16ToGbkLength,
                [](std::u16string_view s, char* o, std::size_t n) { return rt::cp::Utf16ToGbk(s, o, n); });
}

int lstrlenW(const char16_t* s) {
  if (!s) return 0;
  int n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace win32
