/*
 * Checks how header text is taken apart and recased: one line into name and value, a whole block
 * into recased lines or into pairs. Blocks break at CR LF only, and a name ends at the first colon
 * of its line. Bytes are read as GBK, so a ':' or '-' that is the second byte of a two-byte
 * character separates nothing.
 */
#include "web/header_block.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/codepage.h"

namespace {

using rt::GbkText;
using namespace rt::literals;

// Both halves lose the blanks at either end. A line without a colon gives an empty name as well as
// an empty value, not the line itself.
TEST(HeaderBlock, NameAndValueOfALine) {
  const struct {
    const char* line;
    const char* name;
    const char* value;
  } cases[] = {
      {"Accept: */*", "Accept", "*/*"},
      {"  Accept :  */*  ", "Accept", "*/*"},
      {"X-Time: 10:30", "X-Time", "10:30"},
      {"Referer: http://h:8080/p", "Referer", "http://h:8080/p"},
      {"Accept", "", ""},
      {": v", "", "v"},
      {"A:", "A", ""},
      {"A: b\r", "A", "b\r"},       // a lone CR is no blank
      {"A:\tb ", "A", "\tb"},       // nor is a tab
      {"", "", ""},
      {"\x81:b: c", "\x81:b", "c"},  // the ':' inside a two-byte character is no colon
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(web::HeaderName(c.line), GbkText(c.name));
    EXPECT_EQ(web::HeaderValue(c.line), GbkText(c.value));
  }
  // Full-width blanks are trimmed like blanks.
  EXPECT_EQ(web::HeaderName("　名　: 值　"_gbk), "名"_gbk);
  EXPECT_EQ(web::HeaderValue("　名　: 值　"_gbk), "值"_gbk);
}

// The characters '`' and '{' sit right before 'a' and right after 'z' in ASCII, just outside the
// range that is raised. The second byte of a two-byte character stays as it is, even when it looks
// like 'a'.
TEST(HeaderBlock, CapitalizeFirstRaisesOnlyALowerCaseFirstByte) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""}, {"a", "A"}, {"abc", "Abc"}, {"ABC", "ABC"}, {"zz", "Zz"}, {"1a", "1a"},
      {" a", " a"}, {"\x81" "a", "\x81" "a"}, {"{", "{"}, {"`", "`"},
  };
  for (const auto& c : cases) EXPECT_EQ(web::CapitalizeFirst(c.in), GbkText(c.out)) << c.in;
}

// The first byte of the name and a letter right behind a '-' are raised; nothing is lowered, so
// LANGUAGE stays. Empty lines and lines without a colon are dropped, and the rest are joined by CR
// LF with none at the end.
TEST(HeaderBlock, NormalizeHeaderCase) {
  const struct {
    const char* block;
    const char* out;
  } cases[] = {
      {"content-type: text/html\r\nx-requested-with: a", "Content-Type: text/html\r\nX-Requested-With: a"},
      {"accept-LANGUAGE: x", "Accept-LANGUAGE: x"},
      {"\r\nfoo\r\n\r\nuser-agent: u\r\nbar\r\nhost: h\r\n", "User-Agent: u\r\nHost: h"},
      {" accept: x", " accept: x"},
      {"x--y: 1", "X--Y: 1"},
      {"a-: 1", "A-: 1"},
      {"a--: 1", "A--: 1"},
      {"-a: 1", "-A: 1"},
      {"a:b-c: d-e", "A:b-c: d-e"},         // only the name is recased
      {"referer:  http://a-b", "Referer:  http://a-b"},
      {":x", ":x"},
      {"foo\r\nbar", ""},
      {"", ""},
      {"\r\n", ""},
      {"a-\x81" "b-c: 1", "A-\x81" "b-C: 1"},  // the 'b' is the second byte of a character
      {"\x81-a: 1", "\x81-a: 1"},               // and so is this '-'
  };
  for (const auto& c : cases) EXPECT_EQ(web::NormalizeHeaderCase(c.block), GbkText(c.out)) << c.block;
  EXPECT_EQ(web::NormalizeHeaderCase("x-中-y: 值"_gbk), "X-中-Y: 值"_gbk);
}

using Pairs = web::HeaderPairs;

// A block without a CR LF takes the single-line form and yields exactly one pair, even for empty
// text. With a CR LF, empty lines are skipped, a line without a colon yields an empty pair, and a
// line that trims to exactly "Connection" and "keep-alive" is left out, while other spellings
// stay.
TEST(HeaderBlock, SplitHeaderBlock) {
  const struct {
    const char* block;
    Pairs pairs;
  } cases[] = {
      {"", {{"", ""}}},
      {"   ", {{"", ""}}},
      {"Accept", {{"", ""}}},
      {": v", {{"", "v"}}},
      {"A: 1", {{"A", "1"}}},
      {"A: 1\r\n", {{"A", "1"}}},
      {"\r\n", {}},
      {"A: 1\r\nB: x:y\r\n\r\nC:3", {{"A", "1"}, {"B", "x:y"}, {"C", "3"}}},
      {"A: 1\r\nnocolon\r\n", {{"A", "1"}, {"", ""}}},
      {"A: 1\r\nConnection: keep-alive", {{"A", "1"}}},
      {"Connection: keep-alive\r\n", {}},
      {"A: 1\r\n Connection :  keep-alive ", {{"A", "1"}}},
      {"A: 1\r\nConnection: Keep-Alive", {{"A", "1"}, {"Connection", "Keep-Alive"}}},
      {"A: 1\r\nconnection: keep-alive", {{"A", "1"}, {"connection", "keep-alive"}}},
      {"Connection: keep-alive", {{"Connection", "keep-alive"}}},  // single-line form
      {"A: 1\nB: 2", {{"A", "1\nB: 2"}}},                           // a lone LF breaks no line
  };
  for (const auto& c : cases) EXPECT_EQ(web::SplitHeaderBlock(c.block), c.pairs) << c.block;
}

}  // namespace
