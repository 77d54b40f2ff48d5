// The JSON reader and writer under the document: strictness, escapes, number forms and depth.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/reader.h"
#include "json/script_json.h"
#include "json/writer.h"
#include "platform/runtime/codepage.h"

namespace {

using json::Kind;
using json::Value;

// Keeps the output as raw UTF-16 units, so a lone surrogate can be compared exactly; the GBK
// overload used further down gives ? for a surrogate pair.
std::u16string WriteUtf16(const Value& v) {
  std::u16string out;
  json::WriteJson(v, out);
  return out;
}

TEST(JsonReader, RejectsMalformedTexts) {
  const char* cases[] = {
      // truncated
      "[1,2", "{\"a\":", "{\"a\"", "\"abc", "tru", "[", "{", "-", "\"\\u12", "\"\\",
      // trailing garbage
      "[1]x", "1 2", "{} {}", "nullx", "\"a\"\"b\"",
      // bad escapes
      "\"\\x\"", "\"\\u12g4\"", "\"\\U0041\"", "\"\\'\"", "\"\\0\"",
      // control characters in texts
      "\"a\tb\"", "\"a\nb\"", "\"\x01\"", "\"\x1f\"",
      // numbers
      "01", "-01", "1.", ".5", "1e", "1e+", "+1", "0x10", "NaN", "Infinity", "-Infinity", "1.e3",
      // what JSON leaves out
      "[1,]", "{\"a\":1,}", "{'a':1}", "['a']", "/*c*/1", "// c\n1", "{a:1}", "{1:2}", "[1 2]",
      "{\"a\" 1}", "{\"a\":1 \"b\":2}", "[,1]", "True", "undefined", "\xef\xbb\xbf[]", "\x0b[]",
  };
  for (const char* text : cases) {
    // Starting from a number proves that a failed read resets its target: a reader that returned
    // false and left v alone would still hold 1 and fail the second check.
    Value v = Value::Number(1);
    EXPECT_FALSE(json::ReadDirect(std::string_view(text), v)) << text;
    EXPECT_TRUE(v.IsNothing()) << text;
  }
}

TEST(JsonReader, AcceptsWhatJsonAllows) {
  struct Case {
    const char* text;
    const char16_t* written;  // the value written back
  } cases[] = {
      {" \t\r\n[ ] ", u"[]"},
      {"\"\\ud800\"", u"\"\xd800\""},              // a lone surrogate is kept as it is
      {"\"\\uDC00x\\uD83D\\uDE00\"", u"\"\xdc00x\xd83d\xde00\""},
      {"\"\x7f\"", u"\"\\u007f\""},                 // DEL may stand raw in a text
      {"\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"", u"\"/\\b\\f\\n\\r\\t\\\"\\\\\""},
      {"-0", u"0"},
      {"1E+2", u"100"},
      {"1e-400", u"0"},
      {"1e400", u"null"},                           // Infinity; the writer gives null
      {"-123.456e-2", u"-1.23456"},
      {"{\"\":1}", u"{\"\":1}"},
      {"[true,false,null,{}]", u"[true,false,null,{}]"},
      {"12345678901234567890123", u"1.2345678901234568e+22"},
  };
  for (const Case& c : cases) {
    Value v;
    ASSERT_TRUE(json::ReadDirect(std::string_view(c.text), v)) << c.text;
    EXPECT_EQ(WriteUtf16(v), std::u16string(c.written)) << c.text;
  }
}

TEST(JsonReader, GbkTextsAreDecodedCharacterByCharacter) {
  // A trail byte of 0x5C ("\\") belongs to its character and begins no escape.
  const std::string withBackslashTrail = "\"\x81\x5c\"";
  Value v;
  ASSERT_TRUE(json::ReadDirect(std::string_view(withBackslashTrail), v));
  ASSERT_EQ(v.kind(), Kind::Text);
  EXPECT_EQ(v.text(), rt::cp::GbkToUtf16("\x81\x5c"));
  // One unit shows that 0x81 0x5C became a single character; taking 0x5C as a backslash would have
  // escaped the closing quote and left the text open.
  EXPECT_EQ(v.text().size(), 1u);
  // A lead byte before the closing quote is one bad character, and the quote still closes.
  ASSERT_TRUE(json::ReadDirect(std::string_view("\"a\x81\""), v));
  EXPECT_EQ(v.text(), u"a\xfffd");
  // Outside texts a non-ASCII byte is no JSON.
  EXPECT_FALSE(json::ReadDirect(std::string_view("[1,\xb0\xa1]"), v));
}

TEST(JsonWriter, EscapeSetBoundaries) {
  // Many rows sit at the edges of an escaped range. U+200C and U+200F are escaped while their
  // neighbours U+200B and U+2010 are written raw, so a range that is off by one shows up.
  struct Case {
    char16_t unit;
    const char16_t* written;  // the text's JSON form
  } cases[] = {
      {0x0000, u"\\u0000"}, {0x0008, u"\\b"},   {0x0009, u"\\t"},   {0x000A, u"\\n"},
      {0x000B, u"\\u000b"}, {0x000C, u"\\f"},   {0x000D, u"\\r"},   {0x001F, u"\\u001f"},
      {0x0020, u" "},       {0x0022, u"\\\""},  {0x002F, u"/"},     {0x005C, u"\\\\"},
      {0x007E, u"~"},       {0x007F, u"\\u007f"}, {0x009F, u"\\u009f"}, {0x00A0, u"\xa0"},
      {0x00AC, u"\xac"},    {0x00AD, u"\\u00ad"}, {0x00AE, u"\xae"},  {0x05FF, u"\x5ff"},
      {0x0600, u"\\u0600"}, {0x0604, u"\\u0604"}, {0x0605, u"\x605"}, {0x070F, u"\\u070f"},
      {0x17B4, u"\\u17b4"}, {0x17B5, u"\\u17b5"}, {0x17B6, u"\x17b6"}, {0x200B, u"\x200b"},
      {0x200C, u"\\u200c"}, {0x200F, u"\\u200f"}, {0x2010, u"\x2010"}, {0x2028, u"\\u2028"},
      {0x202F, u"\\u202f"}, {0x2030, u"\x2030"}, {0x205F, u"\x205f"}, {0x2060, u"\\u2060"},
      {0x206F, u"\\u206f"}, {0x2070, u"\x2070"}, {0x2400, u"\\"},      {0xFEFE, u"\xfefe"},
      {0xFEFF, u"\\ufeff"}, {0xFFEF, u"\xffef"}, {0xFFF0, u"\\ufff0"}, {0xFFFF, u"\\uffff"},
  };
  for (const Case& c : cases) {
    Value v = Value::Text(std::u16string(1, c.unit));
    EXPECT_EQ(WriteUtf16(v), u"\"" + std::u16string(c.written) + u"\"") << std::hex << static_cast<int>(c.unit);
    // Membership is read off the expected form: a leading backslash means an escape, so U+0022
    // counts and U+002F does not. U+2400 is left out because it is written as one bare backslash,
    // which is a substitution and not an escape.
    const bool escaped = c.written[0] == u'\\' && c.unit != 0x2400;
    EXPECT_EQ(json::InEscapeSet(c.unit), escaped) << std::hex << static_cast<int>(c.unit);
  }
}

TEST(JsonWriter, LongTextsAcrossWriteChunks) {
  // A surrogate pair on the writer's 4096-unit chunk edge, escapes on both sides of it.
  const std::u16string text = std::u16string(4095, u'a') + u"\xd83d\xde00" +
                              std::u16string(5000, u'\n') + u"\x4e2d\"";
  // The 4095 letters put the high surrogate at index 4095, the last unit of the first 4096, and
  // the low one at index 4096.
  const Value v = Value::Text(text);
  std::u16string escapedTail;
  for (int i = 0; i < 5000; ++i) escapedTail += u"\\n";
  EXPECT_EQ(WriteUtf16(v), u"\"" + std::u16string(4095, u'a') + u"\xd83d\xde00" + escapedTail +
                               u"\x4e2d\\\"\"");
  std::string gbk;
  json::WriteJson(v, gbk);
  std::string tail;
  for (int i = 0; i < 5000; ++i) tail += "\\n";
  // The pair has no GBK form and must give a single ?; converting its two halves separately would
  // give two.
  EXPECT_EQ(gbk, "\"" + std::string(4095, 'a') + "?" + tail + rt::cp::Utf16ToGbk(u"\x4e2d") +
                     "\\\"\"");
}

TEST(JsonWriter, NumberForms) {
  // Nonzero magnitudes from 1e-6 up to but not including 1e21 are written in plain digits, and
  // those outside that range with an exponent, as in ECMAScript. 9007199254740993 is 2^53 + 1,
  // which a double cannot hold, so the literal is already 9007199254740992 before it is formatted.
  struct Case {
    double number;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {100, "100"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {-1.5e300, "-1.5e+300"},
      {0.000001, "0.000001"},
      {1.5e-6, "0.0000015"},
      {1e-7, "1e-7"},
      {1.25e-7, "1.25e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {9007199254740993.0, "9007199254740992"},
      {123.456, "123.456"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) {
    char buf[32];
    // FormatNumber returns the length written, so the string is built from that count and needs no
    // terminating zero in buf.
    EXPECT_EQ(std::string(buf, json::FormatNumber(c.number, buf)), c.text) << c.text;
  }
}

TEST(JsonWriter, NothingAndNonFinite) {
  Value a = Value::NewArray();
  // A default Value holds nothing. In an array it must still take up its place, so it is written
  // as null.
  a.array().items.emplace_back();
  a.array().items.push_back(Value::Number(std::numeric_limits<double>::infinity()));
  Value o = Value::NewObject();
  // Slot creates the member, and with no value assigned it holds nothing, so the object is written
  // without it.
  o.object().Slot(u"gone");
  o.object().Slot(u"kept") = std::move(a);
  o.object().Slot(u"also") = Value::Number(-std::nan(""));
  EXPECT_EQ(WriteUtf16(o), u"{\"kept\":[null,null],\"also\":null}");
  // With no enclosing array or object, a value holding nothing gives empty output rather than
  // null.
  EXPECT_EQ(WriteUtf16(Value()), u"");
}

// Deep nesting: reading, writing, reading back a sub-document, collecting leaves, merging and
// destroying a deep value all run without recursion.
TEST(JsonDepth, DeeplyNestedDocuments) {
  constexpr int kDepth = 10000;
  const std::string arrays = std::string(kDepth, '[') + "1" + std::string(kDepth, ']');
  json::ScriptJson j;
  ASSERT_TRUE(j.Parse(rt::GbkText(arrays)));
  EXPECT_EQ(j.ToText(), rt::GbkText(arrays));
  // An array's text is its elements' texts joined by commas, so 10000 one-element arrays come down
  // to the text of the innermost number.
  EXPECT_EQ(j.GetText(), rt::GbkText("1"));
  EXPECT_EQ(j.GetObject().ToText(), rt::GbkText(arrays));
  rt::TextArray values;
  EXPECT_EQ(j.GetAllValues(values, "", true), 1);
  EXPECT_FALSE(j.Parse(rt::GbkText(arrays.substr(1))));  // one bracket short

  std::string objects;
  for (int i = 0; i < kDepth * 5; ++i) objects += "{\"a\":";
  objects += "1";
  for (int i = 0; i < kDepth * 5; ++i) objects += "}";
  ASSERT_TRUE(j.Parse(rt::GbkText(objects)));
  std::string into = objects;
  // The text ends in 50000 closing braces with the digit 1 just before them, so size - 50001 is
  // the index of that digit.
  into.replace(into.size() - kDepth * 5 - 1, 1, "{\"b\":2}");
  // Merging member by member down to the innermost number, which the object replaces.
  EXPECT_TRUE(j.SetValue("", rt::GbkText(into), true));
  // The lambda spells a path of 50000 names a followed by .b, a member that exists only if the
  // merge reached the bottom.
  EXPECT_EQ(j.GetText(rt::GbkText([] {
                        std::string p = "a";
                        for (int i = 1; i < kDepth * 5; ++i) p += ".a";
                        return p + ".b";
                      }())),
            rt::GbkText("2"));
}

}  // namespace
