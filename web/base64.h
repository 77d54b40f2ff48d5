// Base64 encoding (standard alphabet, "=" padding, no line breaks).
#pragma once

#include "platform/runtime/types.h"

namespace web {

// The Base64 text of data, byte for byte: 4 * ceil(n / 3) ASCII characters on one line.
// The result is new and the caller's; it never fails.
rt::GbkText Base64Encode(const rt::Bytes& data);

}  // namespace web
