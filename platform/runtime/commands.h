// The runtime's text, byte and number commands. Positions and lengths count bytes from 1 and a
// failed search gives -1. Searching, replacing and splitting match only where a character
// starts (a byte of 0x80 or above begins a two-byte character); the cutting and byte commands
// may cut one. Ignoring case folds the ASCII letters only. Every result is a new value.
#pragma once

#include <cstdint>

#include "platform/runtime/types.h"

namespace rt {

// Position of the first occurrence of sought at or after byte start (omitted or below 1: 1).
int FindText(const GbkText& text, const GbkText& sought, OptionalParam<int> start = {},
             bool caseInsensitive = false);
// Position of the last occurrence lying wholly within the first start - 1 bytes
// (omitted: the whole text).
int FindTextRev(const GbkText& text, const GbkText& sought, OptionalParam<int> start = {},
                bool caseInsensitive = false);

int TextLength(const GbkText& text);
GbkText TextLeft(const GbkText& text, int n);
GbkText TextRight(const GbkText& text, int n);
GbkText TextMid(const GbkText& text, int start, int n);

// A copy of text in which, from byte start on, up to count occurrences of sought are replaced
// (count omitted or negative: all; 0: none). Inserted text is not searched again.
GbkText ReplaceSubText(const GbkText& text, const GbkText& sought,
                       OptionalParam<GbkText> replacement = {}, OptionalParam<int> start = {},
                       OptionalParam<int> count = {}, bool caseSensitive = true);

// The pieces between separators, empty pieces included, none after a final separator; at
// most max pieces (the rest dropped). An empty text gives no piece; an empty separator gives
// the whole text as one piece.
TextArray SplitText(const GbkText& text, const GbkText& separator, OptionalParam<int> max = {});

// Without leading and trailing blanks and full-width blanks (A1 A1); tabs, CR and LF stay.
GbkText TrimSpaces(const GbkText& text);

// The byte at pos (1-based, default 1) as a signed value; 0 outside the text.
int CharCode(const GbkText& text, OptionalParam<int> pos = {});
GbkText CharFromCode(int code);
GbkText ToUpper(const GbkText& text);
bool TextStartsWith(const GbkText& text, const GbkText& prefix);

GbkText ToText(int value);
GbkText ToText(double value);  // "%.13g"
GbkText ToText(const Bytes& value);  // the bytes up to the first zero byte
inline GbkText ToText(const GbkText& value) { return value; }
GbkText ToText(const char*) = delete;  // write GbkText("...") or "..."_gbk

int ToInt(double value);  // truncated toward zero, saturated to the int range
int ToByte(double value);

Bytes ToBin(const GbkText& text);  // the bytes without a terminator
Bytes ToBin(std::int32_t value);   // four bytes, little-endian

int BinLength(const Bytes& bytes);
Bytes BinMid(const Bytes& bytes, int start, int n);  // clamped to the bytes there are
Bytes BlankBin(int n);
// Kind 10: the text made of the bytes up to the first zero byte; other kinds give "".
GbkText GetBinData(const Bytes& bytes, int kind);

double Remainder(double a, double b);
inline std::int32_t BitAnd(std::int32_t a, std::int32_t b) { return a & b; }
inline std::int32_t BitOr(std::int32_t a, std::int32_t b) { return a | b; }
std::int32_t ShiftLeft(std::int32_t value, int n);
std::int32_t ShiftRight(std::int32_t value, int n);  // arithmetic

}  // namespace rt
