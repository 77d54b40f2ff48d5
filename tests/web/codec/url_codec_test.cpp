// URL decoding and encoding. Bytes beyond ASCII are written as hex.
#include "web/url_codec.h"

#include <gtest/gtest.h>

using namespace web;
using rt::GbkText;

TEST(UrlDecode, EscapesPlusAndTheFirstZero) {
  struct Case {
    const char* in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"a+b%41%42", "a bAB"},
      {"%2B", "+"},
      {"%e4x", "\xE4x"},
      {"100%", "100%"},            // a last '%' stands for itself
      {"a%4", std::string("a\x04")},  // one last byte: read as it is
      {"a%00b", "a"},              // a decoded zero ends the text
      {"%zz1", "%1"},              // no number: '%', both bytes consumed
      {"%4gX", std::string("\x04X")},  // one digit read, the 'g' consumed and lost
      {"%g4", "%"},
      {"% 4", std::string("\x04")},    // sscanf skips a leading blank
      {"%-1", "\xFF"},             // and takes a sign
      {"%+f", "\x0F"},
      {"%0x", ""},                 // "0x" reads as 0, which ends the text
      {"\xD6\xD0+%D6%D0", "\xD6\xD0 \xD6\xD0"},  // GBK bytes pass unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(UrlDecode(c.in), GbkText(c.out)) << c.in;
}

TEST(UrlDecode, Utf8ConvertsTheDecodedBytesToGbk) {
  EXPECT_EQ(UrlDecode("%E4%B8%AD"), GbkText("\xE4\xB8\xAD"));
  EXPECT_EQ(UrlDecode("%E4%B8%AD", true), GbkText("\xD6\xD0"));
  EXPECT_EQ(UrlDecode("[{\"cname\":\"\xE4\xB8\xAD+%41\"}]", true), GbkText("[{\"cname\":\"\xD6\xD0 A\"}]"));
}

TEST(UrlDecode, LongBodiesInOnePass) {
  std::string body;
  for (int i = 0; i < 100000; ++i) body += "ab%41+";
  const GbkText out = UrlDecode(GbkText(body));
  ASSERT_EQ(out.size(), 400000u);
  EXPECT_EQ(out.view().substr(0, 8), "abA ab" "A ");
}

TEST(UrlEncode, ReservedUnreservedAndCodePages) {
  EXPECT_EQ(UrlEncodeBytes(rt::Bytes(std::string("a b")), true), "a+b");
  EXPECT_EQ(UrlEncodeBytes(rt::Bytes(std::string("a b"))), "%61+%62");
  EXPECT_EQ(UrlEncodeBytes(rt::Bytes(std::string("'()*-._")), true), "'()*-._");
  EXPECT_EQ(UrlEncodeBytes(rt::Bytes(std::string("!~")), true), "%21%7E");
  EXPECT_EQ(UrlEncodeBytes(rt::Bytes(std::string("!~"))), "%21%7E");
  EXPECT_EQ(UrlEncodeBytes(rt::Bytes(std::string("A\0B", 3)), true), "AB");
  EXPECT_EQ(UrlEncodeBytes(rt::Bytes()), "");
  EXPECT_EQ(UrlEncode("\xD6\xD0", true), "%D6%D0");
  EXPECT_EQ(UrlEncode("\xD6\xD0", true, true), "%E4%B8%AD");
  EXPECT_EQ(UrlEncode("\xFF\xAB"), "%FF%AB");
}
