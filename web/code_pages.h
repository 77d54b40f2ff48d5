// Conversions between GBK texts, UTF-8 and UTF-16LE byte strings, over the code-page
// stand-ins. UTF-16 travels in Bytes as little-endian units; every conversion reads its
// input only up to the first zero byte (or zero unit). None fails: invalid or unmappable
// input is substituted, and an empty input gives an empty result.
#pragma once

#include "platform/runtime/types.h"

namespace web {

// UTF-16LE with a terminating zero unit; empty when the input holds no byte before a zero.
rt::Bytes MultiByteToWide(const rt::Bytes& bytes, int codePage);
// Bytes in codePage without a terminator.
rt::Bytes WideToMultiByte(const rt::Bytes& wide, int codePage);
rt::GbkText WideToText(const rt::Bytes& wide, rt::OptionalParam<int> codePage = {});
rt::GbkText WideToGbk(const rt::Bytes& wide);
rt::GbkText Utf8ToGbk(const rt::Bytes& utf8);
// UTF-16LE of a GBK text, with a terminating zero unit unless trim.
rt::Bytes TextToWide(const rt::GbkText& text, rt::OptionalParam<bool> trim = {});
// The units before the first zero unit, with one zero unit after them when addTerminator.
rt::Bytes TrimWideAtNull(const rt::Bytes& wide, rt::OptionalParam<bool> addTerminator = {});
// A text value whose bytes are the UTF-8 form of text.
rt::GbkText TextToUtf8(const rt::GbkText& text);
rt::Bytes TextToUtf8Bytes(const rt::GbkText& text);

}  // namespace web
