// JSON text writer and the texts of values. Output is compact (no white space); texts are
// escaped by the fixed escape set below with lower-case \u escapes; numbers are written as
// ECMAScript's Number-to-String conversion writes them; a non-finite number is null, an array
// place holding nothing is null, and an object member holding nothing is left out.
// Every U+2400 (the placeholder that stored texts use for a backslash) comes out as a
// backslash. The writer works without recursion.
#pragma once

#include <cstddef>
#include <string>

#include "json/value.h"

namespace json {

// The JSON text of v appended to out. Nothing at the top appends nothing.
void WriteJson(const Value& v, std::string& gbkOut);     // GBK; "?" for what GBK lacks
void WriteJson(const Value& v, std::u16string& out);     // UTF-16, lossless

// A value's text as a script engine converts it to a string: a text itself, a number by
// FormatNumber, a boolean "true" or "false", an array its elements' texts joined with ","
// (null and nothing as the empty text), an object "[object Object]". Null and nothing give
// nothing. U+2400 comes out as a backslash. GBK.
void AppendValueText(const Value& v, std::string& gbkOut);

// ECMAScript's Number-to-String conversion: the shortest digits that read back as v, in
// exponent form from 1e21 up and below 1e-6; "NaN", "Infinity", "-Infinity". buf needs 32
// bytes; gives the length.
std::size_t FormatNumber(double v, char* buf);

// Whether the writer escapes unit u as \uXXXX or a short escape.
bool InEscapeSet(char16_t u);

}  // namespace json
