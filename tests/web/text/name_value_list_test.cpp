/*
 * Exercises web::NameValueList, an ordered list of name and value texts in which names may repeat,
 * be empty or differ only by case. Tests fill a list from literal pairs with ListOf or from a
 * query string, change it, and read it back through PairsOf or one of three renderings: query
 * string, header lines and JSON. Order matters, since pairs come back in the order they were
 * added. The text helpers EscapeQuotes and TrimAffix are checked on their own.
 */
#include "web/name_value_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/codepage.h"

namespace {

using rt::GbkText;
using rt::TextArray;
using web::NameValueList;
using namespace rt::literals;

using PairList = std::vector<std::pair<std::string, std::string>>;

PairList PairsOf(const NameValueList& list) {
  TextArray names, values;
  list.GetNames(names);
  list.GetValues(values);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
  // function that returns one.
  EXPECT_EQ(names.Count(), values.Count());
  PairList out;
  // TextArray is indexed from 1 up to and including Count().
  for (int k = 1; k <= names.Count(); ++k) out.emplace_back(names[k].str(), values[k].str());
  return out;
}

NameValueList ListOf(const PairList& pairs) {
  NameValueList list;
  for (const auto& [n, v] : pairs) list.Add(n, v);
  return list;
}

TEST(NameValueList, NewListRendersEmpty) {
  NameValueList list;
  EXPECT_EQ(list.ToQueryString(), GbkText());
  EXPECT_EQ(list.ToQueryString(true), GbkText());
  EXPECT_EQ(list.ToHeaderText(), GbkText());
  EXPECT_EQ(list.ToJsonText(), GbkText("{}"));
  EXPECT_EQ(list.Get("a"), GbkText());
  EXPECT_EQ(list.Get(""), GbkText());
  // Removing a name that is not there does nothing, on an empty list too.
  list.Remove("a");
  EXPECT_EQ(PairsOf(list), PairList{});
}

TEST(NameValueList, FirstPairOfANameWins) {
  NameValueList list = ListOf({{"a", "1"}, {"b", ""}, {"a", "2"}});
  EXPECT_EQ(list.Get("a"), GbkText("1"));
  EXPECT_EQ(list.Get("b"), GbkText());
  EXPECT_EQ(list.Get("A"), GbkText());
  // Set changes the first "a" in place and leaves the second alone; the Remove below then takes
  // the first, and the pair with value 2 survives.
  list.Set("a", "3");
  EXPECT_EQ(PairsOf(list), (PairList{{"a", "3"}, {"b", ""}, {"a", "2"}}));
  list.Remove("a");
  EXPECT_EQ(PairsOf(list), (PairList{{"b", ""}, {"a", "2"}}));
  list.Set("c", "4");  // not present: appended
  list.Set("", "e");
  EXPECT_EQ(PairsOf(list), (PairList{{"b", ""}, {"a", "2"}, {"c", "4"}, {"", "e"}}));
  list.Remove("x");
  list.Remove("b");
  EXPECT_EQ(PairsOf(list), (PairList{{"a", "2"}, {"c", "4"}, {"", "e"}}));
  list.Clear();
  EXPECT_EQ(PairsOf(list), PairList{});
  list.Add("n", "v");  // a cleared list fills again
  EXPECT_EQ(list.ToQueryString(), GbkText("n=v"));
}

TEST(NameValueList, NamesAreExactBytes) {
  NameValueList list = ListOf({{"User-Agent", "X"}, {" k", "1"}});
  EXPECT_EQ(list.Get("user-agent"), GbkText());
  EXPECT_EQ(list.Get("k"), GbkText());
  EXPECT_EQ(list.Get(" k"), GbkText("1"));
}

// Pieces are cut at '&'. The name ends at the first '=' and the value starts behind the last, so
// b=2=3 gives b and 3. A piece without '=' adds an empty pair, as does the gap in "&&", but a
// final '&' opens no further piece. Percent and plus signs are stored undecoded.
TEST(NameValueList, AddQuery) {
  const struct {
    const char* query;
    PairList pairs;
  } cases[] = {
      {"a=1&b=2=3&c&&d=", {{"a", "1"}, {"b", "3"}, {"", ""}, {"", ""}, {"d", ""}}},
      {"a=1&", {{"a", "1"}}},
      {"", {}},
      {"&", {{"", ""}}},
      {"&a=1", {{"", ""}, {"a", "1"}}},
      {"q=a%20b+c", {{"q", "a%20b+c"}}},
      {"=v&k=", {{"", "v"}, {"k", ""}}},
      {"x==y", {{"x", "y"}}},
  };
  for (const auto& c : cases) {
    NameValueList list;
    list.AddQuery(c.query);
    EXPECT_EQ(PairsOf(list), c.pairs) << c.query;
  }
  NameValueList list = ListOf({{"z", "0"}});
  list.AddQuery("n=中"_gbk, true);  // appended behind what is there, as UTF-8
  EXPECT_EQ(PairsOf(list), (PairList{{"z", "0"}, {"n", "\xe4\xb8\xad"}}));
}

TEST(NameValueList, QueryString) {
  const NameValueList list = ListOf({{"a", "1"}, {"b", "x y"}});
  EXPECT_EQ(list.ToQueryString(), GbkText("a=1&b=x y"));
  // True percent-encodes names and values and writes a blank as '+'; the '=' and '&' that join
  // them are added plain.
  EXPECT_EQ(list.ToQueryString(true), GbkText("a=1&b=x+y"));

  const NameValueList raw = ListOf({{"k&", "=v"}, {"", ""}});
  // Name "k&", the joining '=', value "=v", then '&' and the bare '=' of the empty pair.
  EXPECT_EQ(raw.ToQueryString(), GbkText("k&==v&="));
  EXPECT_EQ(raw.ToQueryString(true), GbkText("k%26=%3Dv&="));

  NameValueList gbk, utf8;
  gbk.Add("中"_gbk, "中"_gbk);
  // The third argument converts name and value to UTF-8 as the pair is stored. Encoding later
  // works on the stored bytes, hence E4 B8 AD for this list and D6 D0 for the GBK one.
  utf8.Add("中"_gbk, "中"_gbk, true);
  EXPECT_EQ(PairsOf(utf8), (PairList{{"\xe4\xb8\xad", "\xe4\xb8\xad"}}));
  EXPECT_EQ(utf8.ToQueryString(true), GbkText("%E4%B8%AD=%E4%B8%AD"));
  EXPECT_EQ(gbk.ToQueryString(true), GbkText("%D6%D0=%D6%D0"));
  EXPECT_EQ(gbk.ToQueryString(), "中=中"_gbk);
}

TEST(NameValueList, HeaderText) {
  EXPECT_EQ(ListOf({{"User-Agent", "X"}}).ToHeaderText(), GbkText("User-Agent: X"));
  EXPECT_EQ(ListOf({{"A", "1"}, {"B", "2"}}).ToHeaderText(), GbkText("A: 1\r\nB: 2"));
  EXPECT_EQ(ListOf({{"X-A", "a b"}}).ToHeaderText(true), GbkText("X-A: a+b"));
  // Encoding touches the value only: the blank in the name stays.
  EXPECT_EQ(ListOf({{"X A", "a b"}}).ToHeaderText(true), GbkText("X A: a+b"));
  EXPECT_EQ(ListOf({{"", ""}}).ToHeaderText(), GbkText(": "));
}

TEST(NameValueList, JsonText) {
  const GbkText two = ListOf({{"a", "1"}, {"b", "x"}}).ToJsonText();
  EXPECT_EQ(two, GbkText(R"({"a":"1","b":"x"})"));
  EXPECT_EQ(two.size(), 17u);
  EXPECT_EQ(ListOf({{"q\"n", "say \"hi\""}}).ToJsonText(), GbkText(R"({"q"n":"say \"hi\""})"));
  EXPECT_EQ(ListOf({{"p", "C:\\d"}, {"p", ""}}).ToJsonText(), GbkText(R"({"p":"C:\d","p":""})"));
  // A comma inside a name or value is not mistaken for the one that joins members.
  EXPECT_EQ(ListOf({{",", ","}}).ToJsonText(), GbkText(R"({",":","})"));
  EXPECT_EQ(ListOf({{rt::Gbk("名").str(), rt::Gbk("值").str()}}).ToJsonText(), R"({"名":"值"})"_gbk);
}

TEST(NameValueList, EscapeQuotes) {
  EXPECT_EQ(NameValueList::EscapeQuotes(""), GbkText());
  EXPECT_EQ(NameValueList::EscapeQuotes("\"a\"\""), GbkText(R"(\"a\"\")"));
  EXPECT_EQ(NameValueList::EscapeQuotes(R"(\")"), GbkText(R"(\\")"));  // backslashes stay single
}

// At most one affix is taken from each end, so "ababab" leaves the middle "ab" and a lone ","
// leaves nothing. An affix that is empty or longer than the text changes nothing.
TEST(NameValueList, TrimAffix) {
  const struct {
    const char* text;
    const char* affix;
    const char* out;
  } cases[] = {
      {"x,", ",", "x"},   {",x,", ",", "x"}, {",,,", ",", ","}, {",", ",", ""},
      {"x", ",", "x"},    {",x", ",", "x"},  {"", ",", ""},     {"abc", "", "abc"},
      {"", "", ""},       {"ab", "abc", "ab"}, {"abab", "ab", ""}, {"ababab", "ab", "ab"},
      {"aXa", "a", "X"},  {"\xd6\xd0", "\xd0", "\xd6"},  // bytes, not characters
  };
  for (const auto& c : cases) {
    // The call trims this variable in place and also returns the result, so both are compared.
    GbkText text(c.text);
    EXPECT_EQ(NameValueList::TrimAffix(text, c.affix), GbkText(c.out)) << c.text << " / " << c.affix;
    EXPECT_EQ(text, GbkText(c.out)) << c.text << " / " << c.affix;
  }
}

// Every change to `changed` leaves `watched` holding ("a", "1"), ("b", "2").
void ExpectUnaffected(NameValueList& changed, const NameValueList& watched) {
  const PairList expected{{"a", "1"}, {"b", "2"}};
  changed.Add("c", "3");
  changed.Set("a", "9");
  changed.Remove("b");
  EXPECT_EQ(PairsOf(watched), expected);
  changed.Clear();
  EXPECT_EQ(PairsOf(watched), expected);
}

// The first block changes the source and watches the copy; the second changes the target of an
// assignment and watches its source. Storage shared between two lists would show up in one of
// them.
TEST(NameValueList, CopiesAreIndependentBothWays) {
  {
    NameValueList original = ListOf({{"a", "1"}, {"b", "2"}});
    const NameValueList copy = original;
    ExpectUnaffected(original, copy);
  }
  {
    const NameValueList original = ListOf({{"a", "1"}, {"b", "2"}});
    NameValueList assigned = ListOf({{"old", "x"}});
    assigned = original;
    ExpectUnaffected(assigned, original);
  }
  const NameValueList source = ListOf({{"a", "1"}});
  TextArray names{"stale"};  // arrays handed out are copies too
  source.GetNames(names);
  // Were this the list's own storage, the name "a" would be gone and Get would return empty text.
  names[1] = "changed";
  EXPECT_EQ(source.Get("a"), GbkText("1"));
}

}  // namespace
