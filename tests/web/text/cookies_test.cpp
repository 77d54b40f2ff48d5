/*
 * Pins down the cookie-list helpers through tables of literal inputs and expected outputs, run row
 * by row in the loop below each table. A cookie list is one GBK text whose items are separated by
 * a semicolon and a blank. Merging rewrites such texts, while the other helpers pick out names,
 * drop repeats, cut a text into characters and find an element's place.
 */
#include "web/cookies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/codepage.h"

namespace {

using rt::GbkText;
using rt::TextArray;
using namespace rt::literals;

// New items come first, then the old ones whose trimmed name the new list lacks. An item ending in
// "=deleted" is left out of the result but still shuts out the old item of its name: a=1; b=2 with
// b=deleted leaves a=1. An old list that repeats a name keeps the first, while a new x=1; x=2
// stays whole and only exact repeats go.
TEST(Cookies, Merge) {
  const struct {
    const char* oldList;
    const char* newList;
    const char* merged;
    const char* newAfter;  // the new-list variable afterwards
  } cases[] = {
      {"a=1; b=2", "b=3; c=4", "b=3; c=4; a=1", "b=3; c=4"},
      {"a=1", "a=deleted", "", "a=deleted"},
      {"a=1; b=2", "b=deleted", "a=1", "b=deleted"},
      {"b=deleted", "", "", ""},
      {"a=1;", "", "a=1", ""},
      {"a=1; ", "", "a=1", ""},
      {"a=1; a=2", "", "a=1", ""},
      {"", "", "", ""},
      {"  a=1 ;  ", " b=2;", "b=2; a=1 ", "b=2; "},  // items keep their own blanks
      {"", "x=1; x=1", "x=1", "x=1; x=1"},
      {"", "x=1; x=2", "x=1; x=2", "x=1; x=2"},
      {"x=0", "x=1; x=2", "x=1; x=2", "x=1; x=2"},
      {" sid = 5; k=v", "sid=6", "sid=6; k=v", "sid=6"},  // names are trimmed
      {"SID=5", "sid=6", "sid=6; SID=5", "sid=6"},        // and case-sensitive
      {"flag; a=1", "flag", "flag; a=1", "flag"},
      {"a=1; ; b=2", "", "a=1; ; b=2", ""},
      {"a=1", "b=2;c=3", "b=2;c=3; a=1", "b=2;c=3"},
      {"a=x=deleted", "", "", ""},
      {"a=deleted2", "", "a=deleted2", ""},
      {"\x81; a=1", "", "\x81; a=1", ""},  // no separator inside a two-byte character
      {"\x81; a=1; b=2", "a=3", "a=3; \x81; a=1; b=2", "a=3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("old '") + c.oldList + "' new '" + c.newList + "'");
    // Both are variables because the call writes to them: the old list receives the merged text
    // that is also returned, so the call must run before the two checks below it.
    GbkText oldList(c.oldList), newList(c.newList);
    EXPECT_EQ(web::MergeCookies(oldList, newList), GbkText(c.merged));
    EXPECT_EQ(oldList, GbkText(c.merged));
    EXPECT_EQ(newList, GbkText(c.newAfter));
  }
}

TEST(Cookies, MergeManyCookies) {
  // Twenty thousand items a side, half of the old names received again.
  std::string oldList, newList, expected;
  for (int i = 0; i < 20000; ++i) {
    oldList += "o" + std::to_string(i) + "=1; ";
    // The new names are the even numbers up to 39998, so the even old names are replaced and the
    // odd ones follow behind. The values 1 and 2 tell which side an item came from.
    newList += "o" + std::to_string(i * 2) + "=2; ";
  }
  for (int i = 0; i < 20000; ++i) expected += "o" + std::to_string(i * 2) + "=2; ";
  for (int i = 1; i < 20000; i += 2) expected += "o" + std::to_string(i) + "=1; ";
  // The merged text has no trailing separator, though both inputs end in one.
  expected.resize(expected.size() - 2);
  GbkText o(oldList), n(newList);
  EXPECT_EQ(web::MergeCookies(o, n), GbkText(expected));
}

TEST(Cookies, CookieName) {
  const struct {
    const char* item;
    const char* name;
  } cases[] = {
      {"sid=5", "sid"}, {" sid = 5", "sid"}, {"flag", "flag"}, {"=v", ""},
      {"", ""},         {"a=b=c", "a"},      {"  ", ""},
  };
  // The name is what stands before the first '=', trimmed, or the whole trimmed item if there is
  // none.
  for (const auto& c : cases) EXPECT_EQ(web::CookieName(c.item), GbkText(c.name)) << c.item;
  EXPECT_EQ(web::CookieName("　名字　=值"_gbk), "名字"_gbk);

  const TextArray items{"a=1", " b =2", "c"};
  EXPECT_TRUE(web::CookieNameInList(items, "b"));
  EXPECT_TRUE(web::CookieNameInList(items, "c"));
  EXPECT_FALSE(web::CookieNameInList(items, "B"));
  EXPECT_FALSE(web::CookieNameInList(items, "a=1"));
  EXPECT_FALSE(web::CookieNameInList(TextArray{}, ""));
  // An item with an empty name matches the empty name, whereas an empty array matches nothing.
  EXPECT_TRUE(web::CookieNameInList(TextArray{"=x"}, ""));
}

TEST(Cookies, RemoveDuplicateItems) {
  const struct {
    const char* text;
    const char* delimiter;
    // True splits the text at the delimiter; false splits it into characters, CR LF counting as
    // one, and uses the delimiter only to join what is left: "aab" with "-" becomes "a-b".
    bool byDelimiter;
    const char* out;
  } cases[] = {
      {"a,b,a", ",", true, "a,b"},
      {"a,b,a,", ",", true, "a,b"},
      {"a,,b,,", ",", true, "a,,b"},
      {"a; b; a; c", "; ", true, "a; b; c"},
      {"A,a", ",", true, "A,a"},
      {"", ",", true, ""},
      {"abc", "", true, "abc"},
      {"aab", "-", false, "a-b"},
      {"abcabc", "", false, "abc"},
      {"a\r\na\rb", "|", false, "a|\r\n|\r|b"},
      {"\x81" "a" "a" "\x81" "a", ",", false, "\x81" "a,a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(web::RemoveDuplicateItems(c.text, c.delimiter, c.byDelimiter), GbkText(c.out)) << c.text;
}

TEST(Cookies, SplitChars) {
  const struct {
    std::string text;
    std::vector<std::string> chars;
  } cases[] = {
      {"", {}},
      {"ab", {"a", "b"}},
      {"a\r\nb", {"a", "\r\n", "b"}},
      {"\r\r\n\n", {"\r", "\r\n", "\n"}},
      {"\n\r", {"\n", "\r"}},
      {"\xd6\xd0" "a", {"\xd6\xd0", "a"}},
      {"a\x81", {"a", "\x81"}},       // a lone lead byte at the end
      {"\x80" "a", {"\x80", "a"}},    // 0x80 is a single byte
      {"\xff\xfe\x81", {"\xff\xfe", "\x81"}},
      {"\x81\r\n", {"\x81\r", "\n"}},  // the lead byte takes the CR
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that the call replaces the contents instead of appending.
    TextArray chars{"left", "over"};
    const int n = web::SplitChars(c.text, chars);
    std::vector<std::string> got;
    for (const GbkText& t : chars) got.push_back(t.str());
    EXPECT_EQ(n, static_cast<int>(c.chars.size())) << c.text;
    EXPECT_EQ(got, c.chars) << c.text;
  }
}

TEST(Cookies, FindInArray) {
  const TextArray items{"a", "b", "", "a"};
  // Positions count from 1, and the first of several equal elements is reported.
  EXPECT_EQ(web::FindInArray(items, "a"), 1);
  EXPECT_EQ(web::FindInArray(items, "b"), 2);
  EXPECT_EQ(web::FindInArray(items, ""), 3);
  EXPECT_EQ(web::FindInArray(items, "A"), -1);
  EXPECT_EQ(web::FindInArray(TextArray{}, "a"), -1);
  EXPECT_EQ(web::FindInArray(TextArray{}, ""), -1);
}

}  // namespace
