/*
 * Checks that web::Base64Encode turns raw bytes into padded standard Base64 text, with short
 * literal cases and one run through all 256 byte values.
 */
#include "web/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rt::Bytes;
using rt::GbkText;

TEST(Base64, EncodesByteForByte) {
  const struct {
    // A std::string, since a const char* would end the row of three zero bytes before its first
    // byte.
    std::string in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"user:pass", "dXNlcjpwYXNz"},
      {std::string("\0\0\0", 3), "AAAA"},
      {"\xff\xff\xff", "////"},
      {"\xfb\xef", "++8="},
      {"\xd6\xd0\xce\xc4", "1tDOxA=="},  // the GBK bytes of 中文
  };
  for (const auto& c : cases)
    EXPECT_EQ(web::Base64Encode(Bytes(c.in)), GbkText(c.out)) << "input of " << c.in.size() << " bytes";
}

TEST(Base64, LongInputStaysOnOneLine) {
  std::string in;
  for (int i = 0; i < 256; ++i) in += static_cast<char>(i);
  const GbkText out = web::Base64Encode(Bytes(in));
  EXPECT_EQ(out.size(), 344u);  // 4 * ceil(256 / 3)
  EXPECT_EQ(out.view().find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string_view::npos);
  EXPECT_EQ(out.view().substr(0, 8), "AAECAwQF");
  // 324 characters are 81 groups, or 243 bytes; the last 13 bytes, F3 to FF, give four full groups
  // and a lone FF as "/w==".
  EXPECT_EQ(out.view().substr(324), "8/T19vf4+fr7/P3+/w==");
}

}  // namespace
