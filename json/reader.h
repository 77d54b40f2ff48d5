// JSON text reader (RFC 8259, strict): one value with optional white space around it; no
// comments, trailing commas, single quotes, leading zeros or escapes beyond JSON's; control
// characters in texts are refused; a \u escape of a lone surrogate is kept as that code unit.
// A repeated member name keeps its first place and takes the last value. The reader works
// without recursion, so nesting depth is bounded by memory only.
#pragma once

#include <cstdint>
#include <string_view>

#include "json/value.h"

namespace json {

// Where and why a reading failed. Line and column count from 1; the column counts characters
// (a GBK character of two bytes is one). inContent: the failure lies in the content of a
// top-level text that an unwrapping reading read once more, and line and column count there.
struct ReadFailure {
  std::string_view description;
  std::int32_t line = 0;
  std::int32_t column = 0;
  bool inContent = false;
};

// Direct reading: the text must be one JSON value. On failure out holds nothing.
bool ReadDirect(std::string_view gbk, Value& out, ReadFailure* failure = nullptr);
bool ReadDirect(std::u16string_view text, Value& out, ReadFailure* failure = nullptr);

// Unwrapping reading: an empty or blank text gives nothing; otherwise the text is read
// directly, and when it is a JSON string its content is read once more: empty or blank gives
// nothing, an empty object text ("{" and "}" with only white space between) gives nothing,
// any other object text fails, and anything else must be one JSON value (not unwrapped again).
bool ReadUnwrapping(std::string_view gbk, Value& out, ReadFailure* failure = nullptr);
bool ReadUnwrapping(std::u16string_view text, Value& out, ReadFailure* failure = nullptr);

// The double nearest to a decimal text of ASCII digits with an optional sign, point and
// exponent (digits on both sides of the point); beyond the double range, an infinity or 0.
double DecimalToDouble(std::string_view ascii);

// Reads a whole text as a JSON number (the same grammar); false when it is none.
bool ReadNumber(std::string_view text, double& out);

}  // namespace json
