/*
 * Checks the functions that cut a text at markers, TextBefore, TextAfter and TextBetween, and
 * ReplaceMany, which applies several find and replacement pairs in turn. Positions count bytes
 * from 1, yet a match must not begin inside a two-byte GBK character. A marker that is not found
 * gives empty text from the cuts, but unchanged text from ReplaceMany. The defaults for case
 * differ too: the cuts respect it, ReplaceMany ignores it. In the tables {} stands for an omitted
 * argument.
 */
#include "web/text_cut.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "platform/runtime/codepage.h"

namespace {

using rt::GbkText;
using namespace rt::literals;

// Gives the failure trace a word for an omitted start, which the table keeps apart from an
// explicit 0.
std::string StartName(std::optional<int> s) { return s ? std::to_string(*s) : "omitted"; }

// One row feeds two functions: the same text, delimiter and start go to TextBefore and TextAfter,
// with an expected answer for each.
struct CutCase {
  const char* text;
  const char* delimiter;
  std::optional<int> start;
  std::optional<bool> caseInsensitive;
  const char* before;
  const char* after;
};

// In "a=b=c" the '=' sit at bytes 2 and 4 of 5. TextBefore searches forward from start, or
// backward for a negative one (-1 the whole text, -n the first 5 - n bytes); TextAfter
// backward within the first 5 - start bytes, or forward from byte -start.
// "\x81" "a" is one two-byte character whose second byte looks like 'a'.
const CutCase kCutCases[] = {
    {"abc", "x", {}, {}, "", ""},
    {"abc", "a", {}, {}, "", "bc"},
    {"abc", "c", {}, {}, "ab", ""},
    {"a=b=c", "=", {}, {}, "a", "c"},
    {"a=b=c", "=", 0, {}, "a", "c"},
    {"a=b=c", "=", 1, {}, "a", "c"},
    {"a=b=c", "=", 2, {}, "a", "b=c"},
    {"a=b=c", "=", 3, {}, "a=b", "b=c"},
    {"a=b=c", "=", 4, {}, "a=b", ""},
    {"a=b=c", "=", 5, {}, "", ""},
    {"a=b=c", "=", -1, {}, "a=b", "b=c"},
    {"a=b=c", "=", -2, {}, "a", "b=c"},  // -2 leaves out two bytes, not one
    {"a=b=c", "=", -3, {}, "a", "c"},
    {"a=b=c", "=", -4, {}, "", "c"},
    {"a=b=c", "=", -5, {}, "", ""},
    {"a=b=c", "=", -6, {}, "", ""},
    {"a=b=c", "=", INT_MAX, {}, "", ""},
    {"a=b=c", "=", INT_MIN, {}, "", ""},
    {"k==v", "==", {}, {}, "k", "v"},
    {"aXbxc", "x", {}, {}, "aXb", "c"},
    {"aXbxc", "x", {}, true, "a", "c"},
    {"aXbxc", "X", -1, true, "aXb", "bxc"},
    {"abc", "", {}, {}, "", ""},
    {"", "a", {}, {}, "", ""},
    {"x\x81" "aya", "a", {}, {}, "x\x81" "ay", ""},
    {"x\x81" "ayaz", "a", -1, {}, "x\x81" "ay", "z"},
    {"\x81" "ab", "a", {}, {}, "", ""},
};

// Start 3 on "a=b=c" shows the two directions. TextBefore looks forward from byte 3, meets the '='
// at 4 and returns "a=b"; TextAfter looks backward within the first 2 bytes, meets the one at 2
// and returns "b=c". An omitted start acts like 0: the part before the first delimiter and the
// part after the last. Starts that leave nothing to search, INT_MIN and INT_MAX included, give
// empty text.
TEST(TextCut, BeforeAndAfter) {
  for (const CutCase& c : kCutCases) {
    SCOPED_TRACE(std::string(c.text) + " | " + c.delimiter + " | start " + StartName(c.start));
    EXPECT_EQ(web::TextBefore(c.text, c.delimiter, c.start, c.caseInsensitive), GbkText(c.before));
    EXPECT_EQ(web::TextAfter(c.text, c.delimiter, c.start, c.caseInsensitive), GbkText(c.after));
  }
}

TEST(TextCut, BeforeAndAfterKeepTwoByteCharactersWhole) {
  // 中 = D6 D0, 文 = CE C4: the cut never splits them.
  const GbkText text = "中=文"_gbk;
  EXPECT_EQ(web::TextBefore(text, "="), "中"_gbk);
  EXPECT_EQ(web::TextAfter(text, "="), "文"_gbk);
  // The delimiter may itself be a two-byte character; the result starts behind both its bytes.
  EXPECT_EQ(web::TextAfter("名字：中文"_gbk, "："_gbk), "中文"_gbk);
}

// The texts are GbkText rather than const char*, so that _gbk literals and plain ones can share a
// table.
struct BetweenCase {
  GbkText text;
  GbkText left;
  GbkText right;
  std::optional<int> start;
  std::optional<bool> caseInsensitive;
  const char* expected;
};

// The right marker is searched only behind the end of the left one, so the same quote can serve as
// both: a="x" gives x. If either marker is missing, the result is empty. In a marker, #引号 stands
// for a double quote.
TEST(TextCut, Between) {
  const BetweenCase cases[] = {
      {"k:v;", "k:", ";", {}, {}, "v"},
      {"k:v;", "x:", ";", {}, {}, ""},
      {"k:v;", "k:", ",", {}, {}, ""},
      {"k:v;", "k", ":", {}, {}, ""},  // right marker right behind the left one
      {"k:v;k:w;", "k:", ";", 2, {}, "w"},
      {"k:v;k:w;", "k:", ";", -7, {}, "v"},
      {"k:v;", "k:", ";", 99, {}, ""},
      {"K:v;", "k:", ";", {}, {}, ""},
      {"K:v;", "k:", ";", {}, true, "v"},
      {"k:", "k:", ";", {}, {}, ""},  // nothing behind the left marker
      {"a=\"x\" b=\"y\"", "#引号"_gbk, "#引号"_gbk, {}, {}, "x"},
      {"<ul data-imgname=\"a|b\">", "data-imgname=#引号"_gbk, "#引号"_gbk, {}, {}, "a|b"},
      {"x#引号y#引号"_gbk, "\"", "\"", {}, {}, ""},  // the text itself is not rewritten
      // A left marker byte inside a two-byte character does not match there.
      {"\x81" "[a][b]", "[", "]", {}, {}, "b"},
      {"[\x81]x]", "[", "]", {}, {}, "\x81]x"},
  };
  for (const BetweenCase& c : cases) {
    SCOPED_TRACE(c.text.str() + " | " + c.left.str() + " | " + c.right.str() + " | start " +
                 StartName(c.start));
    EXPECT_EQ(web::TextBetween(c.text, c.left, c.right, c.start, c.caseInsensitive),
              GbkText(c.expected));
  }
  const GbkText quoted = "x=\"中文\""_gbk;
  EXPECT_EQ(web::TextBetween(quoted, "#引号"_gbk, "#引号"_gbk), "中文"_gbk);
}

// Carries the result of a call, not its arguments, since the rows pass different numbers of them;
// the calls run while the table is built.
struct ReplaceCase {
  const char* name;
  GbkText result;
  const char* expected;
};

// Behind the text come count, start and case sensitivity, then finds and replacements in turn.
// Each pair works on the output of the one before: "ab" becomes "bb", then "cc". The count starts
// anew for each pair, so 1 turns "aabb" into "xayb". Bytes before start stay in the result. In the
// row "later pair alone", eight omitted arguments skip the first four pairs.
TEST(TextCut, ReplaceMany) {
  const ReplaceCase cases[] = {
      {"case ignored by default", web::ReplaceMany("aAa", {}, {}, {}, "a", "b"), "bbb"},
      {"case-sensitive", web::ReplaceMany("aAa", {}, {}, true, "a", "b"), "bAb"},
      {"count 1", web::ReplaceMany("aAa", 1, {}, {}, "a", "b"), "bAa"},
      {"count 0", web::ReplaceMany("aAa", 0, {}, {}, "a", "b"), "aAa"},
      {"count negative", web::ReplaceMany("aAa", -1, {}, {}, "a", "b"), "bbb"},
      {"start 2", web::ReplaceMany("aAa", {}, 2, {}, "a", "b"), "abb"},
      {"start 0 is 1", web::ReplaceMany("aAa", {}, 0, {}, "a", "b"), "bbb"},
      {"start beyond the text", web::ReplaceMany("aAa", {}, 9, {}, "a", "b"), "aAa"},
      {"pairs chain", web::ReplaceMany("ab", {}, {}, {}, "a", "b", "b", "c"), "cc"},
      {"count per pair", web::ReplaceMany("aabb", 1, {}, {}, "a", "x", "b", "y"), "xayb"},
      {"five pairs in order",
       web::ReplaceMany("12345", {}, {}, {}, "1", "a", "2", "b", "3", "c", "4", "d", "5", "e"),
       "abcde"},
      {"later pair alone", web::ReplaceMany("ab", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, "b", "z"),
       "az"},
      {"empty replacement deletes", web::ReplaceMany("x-y", {}, {}, {}, "-", ""), "xy"},
      {"omitted replacement deletes", web::ReplaceMany("x-y-", {}, {}, {}, "-"), "xy"},
      {"omitted find", web::ReplaceMany("x-y", {}, {}, {}, {}, "z"), "x-y"},
      {"empty find", web::ReplaceMany("x-y", {}, {}, {}, "", "z"), "x-y"},
      {"empty text", web::ReplaceMany("", {}, {}, {}, "a", "b"), ""},
      {"inserted text not searched again", web::ReplaceMany("aa", {}, {}, {}, "a", "aa"), "aaaa"},
      {"no match inside a two-byte character",
       web::ReplaceMany("\x81" "aa", {}, {}, {}, "a", "b"), "\x81" "ab"},
  };
  for (const ReplaceCase& c : cases) EXPECT_EQ(c.result, GbkText(c.expected)) << c.name;
}

TEST(TextCut, ReplaceManyOverALongText) {
  // A megabyte with a thousand hits: each pair is one pass over the text.
  std::string text(1 << 20, 'x');
  // Capitals, which the lower-case "q" finds only because case is ignored by default.
  for (std::size_t i = 0; i < 1000; ++i) text[i * 1000] = 'Q';
  const GbkText out = web::ReplaceMany(GbkText(text), {}, {}, {}, "q", "<>", "<", "[");
  // Each hit grows by one byte, from Q to "<>", and turning '<' into '[' adds none. ASSERT,
  // because substr below throws when its position lies past the end.
  ASSERT_EQ(out.size(), text.size() + 1000);
  EXPECT_EQ(out.view().substr(0, 3), "[>x");
  // The second hit stood at 1000 and has moved by the one byte the first hit gained.
  EXPECT_EQ(out.view().substr(1001, 3), "[>x");
  EXPECT_EQ(out.view().find('Q'), std::string_view::npos);
}

}  // namespace
