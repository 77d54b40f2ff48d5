// URL decoding and encoding of texts and byte strings.
#pragma once

#include "platform/runtime/types.h"

namespace web {

// Percent-decodes text: "%" takes the (at most) two bytes after it and gives the low byte of
// the hexadecimal number sscanf("%x") reads from them, or "%" itself when it reads none;
// "+" gives a space; every other byte is copied. The result ends at the first zero byte.
// With utf8 the decoded bytes are then converted from UTF-8 to GBK.
rt::GbkText UrlDecode(const rt::GbkText& text, rt::OptionalParam<bool> utf8 = {});

// Percent-encodes bytes as "%XX" (upper case); a space becomes "+" and a zero byte is
// skipped. With keepUnreserved, A-Z a-z 0-9 - _ . ' ( ) * stay as they are.
rt::GbkText UrlEncodeBytes(const rt::Bytes& bytes, rt::OptionalParam<bool> keepUnreserved = {});

// UrlEncodeBytes of the text's GBK bytes, or of its UTF-8 form with utf8.
rt::GbkText UrlEncode(const rt::GbkText& text, rt::OptionalParam<bool> keepUnreserved = {},
                      rt::OptionalParam<bool> utf8 = {});

}  // namespace web
