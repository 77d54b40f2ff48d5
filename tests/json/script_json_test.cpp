// ScriptJson operations: paths, parsing, reads and writes, each family as a table of cases.
#include "json/script_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/runtime/codepage.h"

namespace {

using json::ScriptJson;
using rt::GbkText;
using namespace rt::literals;

// The result of Parse is dropped, so a mistyped table text shows up only later, as a document
// whose text is null.
ScriptJson Doc(const char* text, bool isScript = false) {
  ScriptJson j;
  j.Parse(GbkText(text), isScript);
  return j;
}

// One write at a path on a parsed document: its result and the document's text after it.
struct WriteCase {
  const char* doc;
  const char* path;
  bool result;
  const char* after;
};

// Parses a new document for each row, so rows do not affect one another. The text is compared
// after refused writes too, to show that they left the document as it was.
template <class Write>
void CheckWrites(std::initializer_list<WriteCase> cases, Write write) {
  for (const WriteCase& c : cases) {
    ScriptJson j = Doc(c.doc);
    EXPECT_EQ(write(j, GbkText(c.path)), c.result) << c.doc << " at " << c.path;
    EXPECT_EQ(j.ToText(), GbkText(c.after)) << c.doc << " at " << c.path;
  }
}

// Lets a test compare the whole list at once. Direct indexing of a TextArray starts at 1, as in
// names[1].
std::vector<std::string> Items(const rt::TextArray& a) {
  std::vector<std::string> out;
  for (const GbkText& t : a) out.push_back(t.str());
  return out;
}

TEST(ScriptJsonCore, NewDocumentIsAnEmptyObject) {
  ScriptJson j;
  EXPECT_EQ(j.ToText(), GbkText("{}"));
  // Type codes in these tests: 1 boolean, 2 number, 4 object, 5 array, 6 text, 0 for null or an
  // absent value, -1 for a path that cannot be followed.
  EXPECT_EQ(j.GetType(), 4);
  EXPECT_EQ(j.VarName(), GbkText("da"));
  EXPECT_TRUE(j.GetEngine().IsEmpty());
}

TEST(ScriptJsonCore, ParseResultsAndDocuments) {
  // A false result does not by itself mean malformed text: null is read and still gives false,
  // while the values false and 0 give true. With isScript false a top-level text is unwrapped and
  // its content read as JSON; with true it stays a text. Empty input gives nothing in the first
  // mode and null in the second.
  struct Case {
    const char* text;
    bool isScript;
    bool result;
    const char* toText;
  } cases[] = {
      {"0", false, true, "0"},
      {"false", false, true, "false"},
      {"\"0\"", false, true, "0"},
      {"null", false, false, "null"},
      {"null", true, false, "null"},
      {"", false, false, ""},
      {"  \r\n\t", false, false, ""},
      {"", true, false, "null"},
      {"\"[1,2]\"", false, true, "[1,2]"},
      {"\"[1,2]\"", true, true, "\"[1,2]\""},
      {"\"{\\\"a\\\":1}\"", false, false, "null"},  // an object text inside a text fails
      {"\"{ }\"", false, false, ""},                 // an empty object text is nothing
      {"\"  \"", false, false, ""},
      {"\"\"", false, false, ""},
      {"\"\\\"x\\\"\"", false, true, "\"x\""},  // content read once more, not twice
      {"\"abc\"", false, false, "null"},        // content that is no JSON
      {" [1, 2 ,{\"a\" : true}] ", false, true, "[1,2,{\"a\":true}]"},
      {"{\"a\":1,\"b\":2,\"a\":3}", false, true, "{\"a\":3,\"b\":2}"},  // first place, last value
      {"[1,]", false, false, "null"},
  };
  for (const Case& c : cases) {
    ScriptJson j;
    EXPECT_EQ(j.Parse(GbkText(c.text), c.isScript), c.result) << c.text;
    EXPECT_EQ(j.ToText(), GbkText(c.toText)) << c.text;
  }
}

TEST(ScriptJsonCore, ParseReportsWhereReadingFailed) {
  // Lines and columns count from 1. In {"a" 1} the digit is the sixth character, standing where a
  // colon is needed.
  struct Case {
    const char* text;
    int line, column;
  } cases[] = {
      {"[1,\n 2,\n x]", 3, 2},
      {"{\"a\" 1}", 1, 6},
      {"[1] 2", 1, 5},
      {"\"[1,\\n?]\"", 2, 1},  // inside the top-level text's content
  };
  for (const Case& c : cases) {
    ScriptJson j;
    json::ScriptErrorInfo info;
    EXPECT_FALSE(j.Parse(GbkText(c.text), false, &info));
    EXPECT_EQ(info.Number, 1) << c.text;
    EXPECT_EQ(info.Source, GbkText("JSON"));
    EXPECT_FALSE(info.Description.empty());
    EXPECT_EQ(info.Line, c.line) << c.text;
    EXPECT_EQ(info.Column, c.column) << c.text;
  }
  ScriptJson j;
  json::ScriptErrorInfo info;
  // Old error values are planted here to show that a successful parse resets the record, so one
  // record can serve several parses.
  info.Number = 7;
  info.Description = "old";
  EXPECT_TRUE(j.Parse("[1]", false, &info));
  EXPECT_EQ(info.Number, 0);
  EXPECT_TRUE(info.Description.empty());
}

TEST(ScriptJsonCore, ErrorColumnCountsGbkCharactersOnce) {
  ScriptJson j;
  json::ScriptErrorInfo info;
  EXPECT_FALSE(j.Parse(rt::Gbk("[\"廉颇\" x]"), false, &info));
  // Bracket, quote, two Chinese characters, quote and space come to six, so x is character 7.
  // Counted in GBK bytes it would be 9.
  EXPECT_EQ(info.Column, 7);
}

TEST(ScriptJsonCore, NormalizePath) {
  struct Case {
    const char* doc;
    const char* path;
    const char* absolute;
    bool exists;
  } cases[] = {
      {"[{\"cname\":\"a\",\"ename\":105}]", "[0].cname", "da[0].cname", true},
      {"[{\"cname\":\"a\"}]", "[0].x", "da[0].x", false},
      {"{\"data\":1}", "data", "da.data", true},
      {"{\"da\":{\"x\":1}}", "da", "da", true},          // the root itself
      {"{\"da\":{\"x\":1}}", "da.da", "da.da", true},    // the member named da
      {"{\"da\":{\"x\":1}}", "da.x", "da.da.x", true},   // the root has no x: taken from the root
      {"{\"a\":1}", "", "da", true},
      {"null", "", "da", false},
      {"null", "da", "da.da", false},
      {"{\"a\":1}", "1a", "da.1a", false},  // outside the grammar
  };
  for (const Case& c : cases) {
    ScriptJson j = Doc(c.doc);
    // NormalizePath changes its argument in place, so it gets a copy, and Exists below is given
    // the path as first written.
    GbkText path(c.path);
    EXPECT_EQ(j.NormalizePath(path), c.exists) << c.doc << " " << c.path;
    EXPECT_EQ(path, GbkText(c.absolute)) << c.doc << " " << c.path;
    EXPECT_EQ(j.Exists(GbkText(c.path)), c.exists) << c.doc << " " << c.path;
  }
}

TEST(ScriptJsonCore, PathGrammar) {
  ScriptJson j;
  j.Parse(rt::Gbk(
      "{\"a\":{\"b\":[10,[20,21]]},\"_$x1\":1,\"名字\":2,\"0\":3,\"12\":4,\"a b\":5,\"é\":6}"));
  // Brackets reach an object's member by a numeric name, so [12] finds the member 12, while a bare
  // 1 is no valid path. A leading zero gives -1; a well-formed index past the end gives 0, however
  // large.
  struct Case {
    GbkText path;
    int type;
  } cases[] = {
      {"a.b[1][0]", 2}, {"a.b[1][5]", 0}, {"a.b[01]", -1}, {"a.b[]", -1}, {"a.b[-1]", -1},
      {"a..b", -1},     {".a", -1},       {"a.", -1},      {"a .b", -1},  {"a[b]", -1},
      {"_$x1", 2},      {rt::Gbk("名字"), 2}, {"[0]", 2}, {"[12]", 2}, {"[012]", -1},
      {"a b", -1},      {rt::Gbk("é"), 2}, {"a.b[99999999999999999999999]", 0},
      {"a.b.length", 0},  // a name step on an array gives nothing
      {"$", 0},         {"1", -1},        {"a;b", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(j.GetType(c.path), c.type) << c.path.str();
}

TEST(ScriptJsonCore, FailedParseLeavesNullThatCannotBeFollowed) {
  ScriptJson j;
  EXPECT_FALSE(j.Parse("{bad"));
  EXPECT_EQ(j.ToText(), GbkText("null"));
  EXPECT_EQ(j.GetType(), 0);
  // The root exists and is null, so its own type is 0, but a step below null cannot be followed
  // and gives -1. The path da is such a step here, since it is taken as a member of the root.
  EXPECT_EQ(j.GetType("a"), -1);
  EXPECT_EQ(j.GetType("da"), -1);
  EXPECT_FALSE(j.SetValue("a", "1"));
}

TEST(ScriptJsonCore, CopiesShareUntilOneParses) {
  ScriptJson a = Doc("{\"x\":1}");
  // Copy shares the document instead of duplicating it, so a write through either object is seen
  // through the other until one of them parses. GetObject, by contrast, gives an independent
  // document.
  ScriptJson b = a.Copy();
  a.SetValue("y", "2");
  EXPECT_EQ(b.GetText("y"), GbkText("2"));
  b.SetNumber("z", 3);
  EXPECT_EQ(a.GetNumber("z"), 3);
  b.Parse("[1]");
  a.SetValue("w", "4");
  EXPECT_EQ(b.ToText(), GbkText("[1]"));
  EXPECT_EQ(a.ToText(), GbkText("{\"x\":1,\"y\":\"2\",\"z\":3,\"w\":\"4\"}"));
  a.Init();
  EXPECT_EQ(a.ToText(), GbkText("{}"));
}

TEST(ScriptJsonCore, MovedFromObjectGivesFailureValues) {
  ScriptJson a;
  ScriptJson b = std::move(a);
  // The move took a's document away, and a call does not make a new one: even Parse with valid
  // text fails. Reads give empty text or -1, and b keeps the document.
  EXPECT_FALSE(a.Parse("[1]"));
  EXPECT_EQ(a.ToText(), GbkText());
  EXPECT_EQ(a.GetType(), -1);
  EXPECT_FALSE(a.Clear());
  EXPECT_EQ(a.GetObject().ToText(), GbkText());
  EXPECT_EQ(b.ToText(), GbkText("{}"));
}

TEST(ScriptJsonCore, TextsCrossTheBoundaryAsGbk) {
  ScriptJson j;
  // U+00E9 is in GBK, U+0101 too; U+20AC (the euro) is A2 E3; U+1F600 and U+0E01 are not.
  EXPECT_TRUE(j.Parse(rt::Gbk("{\"名\":\"廉颇\"}")));
  EXPECT_EQ(j.GetText(rt::Gbk("名")), rt::Gbk("廉颇"));
  EXPECT_EQ(j.ToText(), rt::Gbk("{\"名\":\"廉颇\"}"));
  // Characters without a GBK form become ? when read out: one for the whole surrogate pair, one
  // for the lone surrogate.
  j.Parse("[\"\\ud83d\\ude00\",\"\\u0e01\",\"\\ud800\",\"\\u20ac\"]");
  EXPECT_EQ(j.GetText("[0]"), GbkText("?"));
  EXPECT_EQ(j.GetText("[1]"), GbkText("?"));
  EXPECT_EQ(j.GetText("[2]"), GbkText("?"));
  EXPECT_EQ(j.GetText("[3]"), GbkText("\xA2\xE3"));
  EXPECT_EQ(j.ToText(), GbkText("[\"?\",\"?\",\"?\",\"\xA2\xE3\"]"));
}

TEST(ScriptJsonCore, BackslashPlaceholder) {
  ScriptJson j;
  const GbkText text("a\\b \"q\"\r\n");
  // SetValue keeps the backslash as U+2400, which GetText turns back into a backslash.
  // GetAllValues does not turn it back, and as GBK has no such character it gives a ?.
  j.SetValue("t", text);
  EXPECT_EQ(j.GetText("t"), text);
  EXPECT_EQ(j.GetArrayItemText(0, "l"), GbkText());
  // Quotes and line ends are escaped but the stored backslash is written bare, so this text does
  // not read back as the same value: its \b would be taken as a backspace.
  EXPECT_EQ(j.ToText(), GbkText("{\"t\":\"a\\b \\\"q\\\"\\r\\n\"}"));  // bare backslash
  rt::TextArray values;
  EXPECT_EQ(j.GetAllValues(values), 1);
  EXPECT_EQ(values[1], GbkText("a?b \"q\"\r\n"));
  // A parsed U+2400 reads back as a backslash too.
  j.Parse("[\"x\\u2400y\"]");
  EXPECT_EQ(j.GetText("[0]"), GbkText("x\\y"));
  EXPECT_EQ(j.ToText(), GbkText("[\"x\\y\"]"));
}

TEST(ScriptJsonReads, GetTypeAndGetText) {
  ScriptJson j = Doc(
      "{\"n\":105,\"f\":0.1,\"big\":1e21,\"t\":true,\"a\":[1,\"a\",null],\"o\":{\"x\":1},"
      "\"z\":null,\"s\":\"txt\",\"nest\":[[1,[2,3]],{}],\"neg\":-1.5e-7}");
  // Text form and JSON form differ: nested arrays flatten to one comma list, and a null element
  // gives an empty place, so [1,"a",null] reads as 1,a, with a trailing comma. A step below a null
  // or absent value gives -1, while one below the number n gives 0.
  struct Case {
    const char* path;
    int type;
    const char* text;
    const char* json;
  } cases[] = {
      {"n", 2, "105", "105"},
      {"f", 2, "0.1", "0.1"},
      {"big", 2, "1e+21", "1e+21"},
      {"neg", 2, "-1.5e-7", "-1.5e-7"},
      {"t", 1, "true", "true"},
      {"a", 5, "1,a,", "[1,\"a\",null]"},
      {"o", 4, "[object Object]", "{\"x\":1}"},
      {"z", 0, "", "null"},
      {"s", 6, "txt", "\"txt\""},
      {"nest", 5, "1,2,3,[object Object]", "[[1,[2,3]],{}]"},
      {"missing", 0, "", ""},
      {"missing.x", -1, "", ""},
      {"z.x", -1, "", ""},
      {"n.x", 0, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(j.GetType(c.path), c.type) << c.path;
    EXPECT_EQ(j.GetText(c.path), GbkText(c.text)) << c.path;
    EXPECT_EQ(j.GetText(c.path, true), GbkText(c.json)) << c.path;
    EXPECT_EQ(j.GetJsonText(c.path), GbkText(c.json)) << c.path;
  }
}

TEST(ScriptJsonReads, ArrayItemTextGivesOnlyTexts) {
  ScriptJson j = Doc("{\"a\":[7,\"s\",null,[1]],\"o\":{\"1\":\"one\"}}");
  // Without the last argument the item must be a text, so the number 7 gives empty output here
  // although GetText shows it; with it, numbers, texts and arrays come back in JSON form.
  EXPECT_EQ(j.GetArrayItemText(0, "a"), GbkText());
  EXPECT_EQ(j.GetText("a[0]"), GbkText("7"));
  EXPECT_EQ(j.GetArrayItemText(0, "a", true), GbkText("7"));
  EXPECT_EQ(j.GetArrayItemText(1, "a"), GbkText("s"));
  EXPECT_EQ(j.GetArrayItemText(1, "a", true), GbkText("\"s\""));
  EXPECT_EQ(j.GetArrayItemText(3, "a", true), GbkText("[1]"));
  EXPECT_EQ(j.GetArrayItemText(-1, "a", true), GbkText());
  EXPECT_EQ(j.GetArrayItemText(1, "o"), GbkText("one"));  // an object's member named 1
}

TEST(ScriptJsonReads, GetNumber) {
  ScriptJson j = Doc(
      "{\"t\":true,\"f\":false,\"s\":\"12.5\",\"w\":\" -3e2 \",\"x\":\"12a\",\"n\":7,"
      "\"o\":{},\"d\":\".5\",\"e\":\"\"}");
  // true counts as -1, not 1. A text must be a number as a whole, apart from spaces around it, so
  // 12a gives 0 and not 12. An absent member gives 0 too, so a stored 0 looks the same.
  struct Case {
    const char* path;
    double number;
  } cases[] = {{"t", -1}, {"f", 0}, {"s", 12.5}, {"w", -300}, {"x", 0}, {"n", 7},
               {"o", 0},  {"missing", 0}, {"d", 0.5}, {"e", 0}};
  for (const Case& c : cases) EXPECT_EQ(j.GetNumber(c.path), c.number) << c.path;
}

TEST(ScriptJsonReads, GetArrayCount) {
  ScriptJson j = Doc("{\"o\":{\"a\":1},\"s\":\"abc\",\"a\":[1,2,3]}");
  EXPECT_EQ(j.GetArrayCount("o"), 0);
  EXPECT_EQ(j.GetArrayCount("s"), 0);
  EXPECT_EQ(j.GetArrayCount("missing"), 0);
  EXPECT_EQ(j.GetArrayCount("a"), 3);
  j.SetArrayItem(5, "a", "x");
  EXPECT_EQ(j.GetArrayCount("a"), 6);  // places holding nothing count
}

TEST(ScriptJsonReads, GetMemberNames) {
  ScriptJson j = Doc("{\"o\":{\"b\":1,\"a\":null,\"c\\r\\nd\":2},\"arr\":[1],\"e\":{\"x\":1,\"\":2}}");
  rt::TextArray names{"stale"};
  // Names are joined with line breaks and split again, so the member named c, CR LF, d comes back
  // as two names and three members give a count of 4. The stale entry shows that the array is
  // emptied first.
  EXPECT_EQ(j.GetMemberNames(names, "o"), 4);
  EXPECT_EQ(Items(names), (std::vector<std::string>{"b", "a", "c", "d"}));
  EXPECT_EQ(j.GetMemberNames(names, "arr"), 0);
  EXPECT_EQ(names.Count(), 0);
  EXPECT_EQ(j.GetMemberNames(names, "e"), 1);  // an empty last name is lost
  j.SetScriptValue("o.n", "");
  EXPECT_EQ(j.GetMemberNames(names, "o"), 5);
  EXPECT_EQ(names[5], GbkText("n"));
  EXPECT_EQ(j.GetMemberNames(names), 3);

  // No character of a name hides the separator: the euro sign is two bytes, and a stray lead
  // byte before a quote is a character of its own.
  for (const GbkText& doc : {rt::Gbk("{\"€\":1,\"b\":2}"), GbkText("{\"\x80\":1,\"b\":2}")}) {
    ScriptJson k = Doc(doc.c_str());
    EXPECT_EQ(k.GetMemberNames(names), 2) << doc.str();
    EXPECT_EQ(names[2], GbkText("b"));
  }
}

TEST(ScriptJsonReads, GetAllValues) {
  ScriptJson j = Doc("{\"a\":1,\"b\":{\"c\":\"x\"},\"d\":[true,null]}");
  rt::TextArray values;
  // By default only leaves directly in the container are taken: b and d are containers and are
  // passed over, leaving the 1.
  EXPECT_EQ(j.GetAllValues(values), 1);
  EXPECT_EQ(Items(values), (std::vector<std::string>{"1"}));
  EXPECT_EQ(j.GetAllValues(values, "", true), 3);
  EXPECT_EQ(Items(values), (std::vector<std::string>{"1", "x", "true"}));
  EXPECT_EQ(j.GetAllValues(values, "a"), 0);
  EXPECT_EQ(j.GetAllValues(values, "missing.x"), 0);

  ScriptJson k = Doc("[\"p\",[\"q\"],\"r\",\"\"]");
  EXPECT_EQ(k.GetAllValues(values), 2);  // the inner array skipped; the empty last leaf lost
  EXPECT_EQ(Items(values), (std::vector<std::string>{"p", "r"}));
  // A leaf holding the separator comes back in pieces.
  k.Parse(rt::Gbk("[\"a[2020年7月20日20时0分0秒]b\"]"));
  EXPECT_EQ(k.GetAllValues(values), 2);
  // Thirteen ASCII characters and six Chinese ones of two bytes come to 13 + 12 = 25, which
  // confirms that the separator is held in GBK; in UTF-8 it would be 31.
  EXPECT_EQ("[2020年7月20日20时0分0秒]"_gbk.size(), 25u);
  k.Parse(rt::Gbk("[\"€\",\"b\"]"));
  EXPECT_EQ(k.GetAllValues(values), 2);
  EXPECT_EQ(Items(values), (std::vector<std::string>{"\xA2\xE3", "b"}));
}

TEST(ScriptJsonReads, GetObject) {
  ScriptJson j = Doc(
      "{\"n\":105,\"s\":\"105\",\"bad\":\"no json\",\"obj\":{\"a\":[1,{}]},\"ot\":\"{\\\"a\\\":1}\","
      "\"e\":\"\",\"eo\":\"{}\",\"z\":null,\"arr\":[\"x\",2]}");
  // A text at the path is read once more as JSON: the text 105 gives a number, while one that
  // cannot be read, or that holds an object with members, gives null. An empty text or {} gives an
  // empty result, the same as an absent member.
  struct Case {
    const char* path;
    const char* toText;
  } cases[] = {
      {"n", "105"},   {"s", "105"},  {"bad", "null"},           {"obj", "{\"a\":[1,{}]}"},
      {"ot", "null"}, {"e", ""},     {"eo", ""},                {"z", "null"},
      {"missing", ""}, {"obj.a[1]", "{}"}, {"arr", "[\"x\",2]"}, {"x.y", ""},
  };
  for (const Case& c : cases) {
    ScriptJson sub = j.GetObject(c.path);
    EXPECT_EQ(sub.ToText(), GbkText(c.toText)) << c.path;
  }
  EXPECT_EQ(j.GetArrayItemObject(1, "arr").ToText(), GbkText("2"));
  EXPECT_EQ(j.GetArrayItemObject(0, "arr").ToText(), GbkText("null"));  // "x" is no JSON
  EXPECT_EQ(j.GetArrayItemObject(-1, "arr").ToText(), GbkText());
  // The sub-document is a copy: writing it leaves the source alone.
  ScriptJson sub = j.GetObject("obj");
  sub.SetNumber("a[0]", 9);
  EXPECT_EQ(j.GetNumber("obj.a[0]"), 1);
}

TEST(ScriptJsonReads, GetObjectRereadsStoredBackslashes) {
  ScriptJson j;
  j.SetValue("o.x", "");  // fails: no o
  j.SetScriptValue("o", "{}");
  // The stored characters are a, backslash, n, b. GetObject writes o as JSON with the backslash
  // bare and reads that again, so backslash and n merge into one line feed.
  j.SetValue("o.good", "a\\nb");
  EXPECT_EQ(j.GetObject("o").GetText("good"), GbkText("a\nb"));  // read as an escape
  j.SetValue("o.bad", "a\\qb");
  EXPECT_EQ(j.GetObject("o").ToText(), GbkText("null"));  // no JSON escape: reading fails
}

TEST(ScriptJsonWrites, ClearAndSetValue) {
  ScriptJson j = Doc("{\"a\":1}");
  EXPECT_TRUE(j.Clear());
  EXPECT_EQ(j.ToText(), GbkText("{}"));
  EXPECT_FALSE(j.SetValue("a.b", "x"));  // no a: nothing made on the way
  EXPECT_EQ(j.ToText(), GbkText("{}"));
  // The result is the truth of the stored text, not success: abc is stored and still gives false.
  // Whether the write took place must be checked by reading the value back.
  struct Case {
    const char* value;
    bool result;  // the stored text taken as a boolean
  } cases[] = {{"abc", false}, {"0", false}, {"1", true}, {"True", true}, {" -2.5 ", true},
               {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(j.SetValue("v", c.value), c.result) << c.value;
    EXPECT_EQ(j.GetText("v"), GbkText(c.value));
    EXPECT_EQ(j.GetType("v"), 6);
  }
}

TEST(ScriptJsonWrites, SetValueAsScript) {
  // An object at the path is merged with the value, and an array in it is extended by an array, so
  // [1] with [2,3] gives [1,2,3]. A number, an array or an absent member at the path is replaced
  // instead. A merge stopped by a null member gives false and keeps what was merged before. A
  // plain store gives the truth of the stored value, so storing 0 gives false.
  struct Case {
    const char* doc;
    const char* path;
    const char* value;
    bool result;
    const char* after;
  } cases[] = {
      // merging into an object: texts, booleans and numbers replaced, new members at the end
      {"{\"o\":{\"a\":\"t\",\"b\":true,\"c\":{\"x\":1},\"n\":5}}", "o",
       "{\"a\":1,\"b\":false,\"c\":{\"y\":2},\"n\":6,\"d\":[1]}", true,
       "{\"o\":{\"a\":1,\"b\":false,\"c\":{\"x\":1,\"y\":2},\"n\":6,\"d\":[1]}}"},
      // the library's example: a takes the number, b.c replaced, b.d added, e added
      {"{\"a\":\"s\",\"b\":{\"c\":\"t\"}}", "", "{\"a\":1,\"b\":{\"c\":\"u\",\"d\":2},\"e\":3}",
       true, "{\"a\":1,\"b\":{\"c\":\"u\",\"d\":2},\"e\":3}"},
      {"{\"a\":[1]}", "", "{\"a\":[2,3]}", true, "{\"a\":[1,2,3]}"},
      {"{\"a\":[1],\"o\":{\"k\":1}}", "", "{\"a\":5,\"o\":\"t\"}", true,
       "{\"a\":[1],\"o\":{\"k\":1}}"},  // no members to merge
      {"{\"o\":{\"k\":1}}", "o", "[7,8]", true, "{\"o\":{\"k\":1,\"0\":7,\"1\":8}}"},
      {"{\"a\":null,\"b\":1}", "", "{\"b\":2,\"a\":{\"x\":1},\"c\":3}", false,
       "{\"a\":null,\"b\":2}"},  // stops at the null member, b already merged
      {"{\"a\":1}", "", "", true, "{\"a\":1}"},  // empty: an empty object merged
      {"{\"a\":1}", "", "{bad", false, "{\"a\":1}"},
      {"{\"a\":1}", "", "null", true, "{\"a\":1}"},  // a null source changes nothing
      // anywhere else: unwrapping reading, then stored
      {"{\"m\":5}", "m", "{\"x\":1}", true, "{\"m\":{\"x\":1}}"},
      {"{}", "m", "\"42\"", true, "{\"m\":42}"},
      {"{}", "m", "\"0\"", false, "{\"m\":0}"},
      {"{\"m\":5}", "m", "", false, "{}"},  // our choice: the place holds nothing
      {"{\"m\":5}", "m", "[1,", false, "{\"m\":5}"},
      {"{\"a\":[0]}", "a", "[1]", true, "{\"a\":[1]}"},  // an array is replaced, not merged
  };
  for (const Case& c : cases) {
    ScriptJson j = Doc(c.doc);
    EXPECT_EQ(j.SetValue(c.path, c.value, true), c.result) << c.doc << " <- " << c.value;
    EXPECT_EQ(j.ToText(), GbkText(c.after)) << c.doc << " <- " << c.value;
  }
}

TEST(ScriptJsonWrites, StoreRules) {
  // The value is a text holding 7, unwrapped to the number 7. True reflects that nonzero value and
  // is also given where nothing is stored, such as for a name on an array.
  CheckWrites(
      {
          {"[1,2]", "[5]", true, "[1,2,null,null,null,7]"},
          {"[1,2]", "x", true, "[1,2]"},                  // a name on an array: no effect
          {"{\"s\":\"t\"}", "s.x", true, "{\"s\":\"t\"}"},  // a scalar parent: no effect
          {"{\"z\":null}", "z.x", false, "{\"z\":null}"},
          {"{}", "a b", false, "{}"},
          {"{\"o\":{}}", "o[3]", true, "{\"o\":{\"3\":7}}"},
          {"{}", "", true, "7"},                // the root itself
          {"[]", "[4000000000]", false, "[]"},  // refused: an array can't grow that far at once
      },
      [](ScriptJson& j, const GbkText& path) { return j.SetScriptValue(path, "\"7\""); });
}

TEST(ScriptJsonWrites, SetScriptValue) {
  ScriptJson j = Doc("{\"m\":1}");
  EXPECT_TRUE(j.SetScriptValue("m", "[1]"));
  EXPECT_FALSE(j.SetScriptValue("m", "{bad"));
  EXPECT_EQ(j.ToText(), GbkText("{\"m\":[1]}"));
  // After an empty value the member keeps its name but holds nothing: Exists is false,
  // GetMemberNames still counts 1, and ToText leaves it out. DeleteMember removes the name as
  // well.
  EXPECT_FALSE(j.SetScriptValue("m", ""));
  EXPECT_FALSE(j.Exists("m"));
  EXPECT_EQ(j.GetType("m"), 0);
  rt::TextArray names;
  EXPECT_EQ(j.GetMemberNames(names), 1);
  EXPECT_EQ(j.ToText(), GbkText("{}"));
}

TEST(ScriptJsonWrites, SetNumber) {
  // Numbers are kept to 13 significant digits, so 0.1 + 0.2 is stored as 0.3 and the large integer
  // keeps 1234567890123 followed by zeros. The result is the number's truth: storing 0 succeeds
  // and gives false.
  struct Case {
    double number;
    bool result;
    const char* text;
  } cases[] = {
      {0.1 + 0.2, true, "0.3"},
      {std::numeric_limits<double>::max(), true, "1.797693134862e+308"},
      {1.0 / 3, true, "0.3333333333333"},
      {0, false, "0"},
      {-0.0, false, "0"},
      {123456789012345678.0, true, "123456789012300000"},
  };
  for (const Case& c : cases) {
    ScriptJson j;
    EXPECT_EQ(j.SetNumber("n", c.number), c.result) << c.number;
    EXPECT_EQ(j.GetText("n"), GbkText(c.text)) << c.number;
    EXPECT_EQ(j.GetType("n"), 2);
  }
  ScriptJson j;
  // Infinity and NaN have no JSON form. They are refused and no member n is made, so the document
  // stays {}.
  EXPECT_FALSE(j.SetNumber("n", std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(j.SetNumber("n", std::nan("")));
  EXPECT_EQ(j.ToText(), GbkText("{}"));
}

TEST(ScriptJsonWrites, AddArrayMember) {
  // An absent member, or one holding a text, becomes a new array before the element is added. An
  // empty script adds no element and gives false, yet the new array stays. The backslash of p\q is
  // stored as such and written escaped, unlike one stored by SetValue.
  struct Case {
    const char* doc;
    const char* value;
    const char* path;
    bool isScript, atFront, result;
    const char* after;
  } cases[] = {
      {"{\"a\":[1,2]}", "3", "a", true, false, true, "{\"a\":[1,2,3]}"},
      {"{\"a\":[1,2]}", "0", "a", true, true, true, "{\"a\":[0,1,2]}"},
      {"{\"a\":\"t\"}", "x", "a", false, false, true, "{\"a\":[\"x\"]}"},
      {"{}", "p\\q", "a", false, false, true, "{\"a\":[\"p\\\\q\"]}"},  // no placeholder
      {"{}", "", "a", true, false, false, "{\"a\":[]}"},              // no element
      {"{\"a\":[1]}", "{bad", "a", true, false, false, "{\"a\":[1]}"},
      {"{}", "1", "x.y", true, false, false, "{}"},
      {"{\"s\":\"t\"}", "1", "s.y", true, false, false, "{\"s\":\"t\"}"},
      {"[[1]]", "1", "n", true, false, false, "[[1]]"},  // a name on an array
      {"[[1]]", "2", "[0]", true, false, true, "[[1,2]]"},
      {"[[1]]", "2", "[2]", true, false, true, "[[1],null,[2]]"},
      {"null", "1", "", true, false, true, "[1]"},
  };
  for (const Case& c : cases) {
    ScriptJson j = Doc(c.doc, true);
    EXPECT_EQ(j.AddArrayMember(c.value, c.path, c.isScript, c.atFront), c.result)
        << c.doc << " " << c.value;
    EXPECT_EQ(j.ToText(), GbkText(c.after)) << c.doc << " " << c.value;
  }
}

TEST(ScriptJsonWrites, SetArrayItem) {
  ScriptJson j = Doc("{\"a\":[1,2],\"o\":{}}");
  EXPECT_TRUE(j.SetArrayItem(5, "a", "1", true));
  EXPECT_EQ(j.GetArrayCount("a"), 6);
  EXPECT_EQ(j.GetText("a", true), GbkText("[1,2,null,null,null,1]"));
  EXPECT_FALSE(j.SetArrayItem(0, "a", "p\\q"));  // stored unchanged; the text is no number
  EXPECT_EQ(j.GetText("a[0]"), GbkText("p\\q"));
  EXPECT_FALSE(j.SetArrayItem(-1, "a", "1", true));
  // An empty script is refused here and item 1 keeps its value 2, whereas SetScriptValue takes it
  // as emptying the place.
  EXPECT_FALSE(j.SetArrayItem(1, "a", "", true));
  EXPECT_FALSE(j.SetArrayItem(1, "a", "[", true));
  EXPECT_EQ(j.GetNumber("a[1]"), 2);
  EXPECT_TRUE(j.SetArrayItem(2, "o", "true", true));  // a member named 2
  EXPECT_EQ(j.GetText("o", true), GbkText("{\"2\":true}"));
}

TEST(ScriptJsonWrites, RemoveArrayItem) {
  // A negative index counts from the end, so -1 removes the 3; one reaching past the start is
  // taken as 0, so -9 removes the 1. An index at or past the length removes nothing and still
  // gives true.
  struct Case {
    int index;
    bool result;
    const char* after;
  } cases[] = {{-1, true, "[1,2]"}, {9, true, "[1,2,3]"}, {0, true, "[2,3]"},
               {-9, true, "[2,3]"}, {3, true, "[1,2,3]"}};
  for (const Case& c : cases) {
    ScriptJson j = Doc("[1,2,3]");
    EXPECT_EQ(j.RemoveArrayItem(c.index), c.result) << c.index;
    EXPECT_EQ(j.ToText(), GbkText(c.after)) << c.index;
  }
  ScriptJson j = Doc("{\"o\":{}}");
  EXPECT_FALSE(j.RemoveArrayItem(0, "o"));
  EXPECT_FALSE(j.RemoveArrayItem(0, "x.y"));
}

TEST(ScriptJsonWrites, DeleteMember) {
  // Deleting an array element leaves an empty place, so the others keep their indexes;
  // RemoveArrayItem closes the gap instead. Deleting an absent member gives true, but the root, as
  // an empty path or da, cannot be deleted.
  CheckWrites(
      {
          {"{\"a\":[1,2,3]}", "a[1]", true, "{\"a\":[1,null,3]}"},
          {"{\"a\":1,\"b\":2}", "a", true, "{\"b\":2}"},
          {"{\"a\":1}", "zz", true, "{\"a\":1}"},
          {"{\"a\":1}", "", false, "{\"a\":1}"},
          {"{\"a\":1}", "da", false, "{\"a\":1}"},
          {"{\"a\":1}", "x.y", false, "{\"a\":1}"},
          {"{\"a\":\"s\"}", "a.b", true, "{\"a\":\"s\"}"},
          {"{\"a\":[1]}", "a.b", true, "{\"a\":[1]}"},
      },
      [](ScriptJson& j, const GbkText& path) { return j.DeleteMember(path); });
  ScriptJson j = Doc("{\"a\":[1,2,3]}");
  j.DeleteMember("a[1]");
  EXPECT_EQ(j.GetArrayCount("a"), 3);
  rt::TextArray names;
  j.DeleteMember("a");
  EXPECT_EQ(j.GetMemberNames(names), 0);
}

TEST(ScriptJsonWrites, ManyMembersStayDistinct) {
  // Enough members to switch objects to their name index, with repeats and deletions.
  std::string text = "{";
  // Names repeat every 100 steps and the last value wins: k7 is written with 7, 107 and 207.
  // Together with end that makes 101 members.
  for (int i = 0; i < 300; ++i) text += "\"k" + std::to_string(i % 100) + "\":" + std::to_string(i) + ",";
  text += "\"end\":0}";
  ScriptJson j = Doc(text.c_str());
  rt::TextArray names;
  EXPECT_EQ(j.GetMemberNames(names), 101);
  EXPECT_EQ(j.GetNumber("k7"), 207);
  for (int i = 0; i < 100; i += 2) j.DeleteMember(GbkText("k" + std::to_string(i)));
  EXPECT_EQ(j.GetMemberNames(names), 51);
  EXPECT_EQ(names[1], GbkText("k1"));
  EXPECT_FALSE(j.Exists("k50"));
  EXPECT_EQ(j.GetNumber("k51"), 251);
  j.SetNumber("k50", 1);
  EXPECT_EQ(j.GetMemberNames(names), 52);
  EXPECT_EQ(names[52], GbkText("k50"));

  // Deleted members are gone for every read before the object is next listed, and a name
  // set again after its deletion goes to the end.
  for (int i = 1; i < 20; i += 2) j.DeleteMember(GbkText("k" + std::to_string(i)));
  EXPECT_FALSE(j.Exists("k1"));
  EXPECT_EQ(j.GetNumber("k21"), 221);
  j.SetNumber("k1", 2);
  EXPECT_EQ(j.GetNumber("k1"), 2);
  // Deleting k1, k3 and so on to k19 took ten names from the 52, and setting k1 again brought the
  // count to 43.
  EXPECT_EQ(j.GetMemberNames(names), 43);
  EXPECT_EQ(names[1], GbkText("k21"));
  EXPECT_EQ(names[43], GbkText("k1"));
  // The list includes k50 and k1, which were deleted and set again, so the empty object shows that
  // no stale entry survives.
  for (const GbkText& name : std::vector<GbkText>(names.begin(), names.end())) j.DeleteMember(name);
  EXPECT_EQ(j.ToText(), GbkText("{}"));
}

TEST(ScriptJsonUse, HeroListRoad) {
  const GbkText list = rt::Gbk(
      "[{\"ename\":105,\"cname\":\"廉颇\",\"title\":\"正义爆轰\"},"
      "{\"ename\":\"106\",\"cname\":\"小乔\"},{\"cname\":\"无名\"}]");
  ScriptJson doc;
  doc.Parse(list);
  ASSERT_EQ(doc.GetArrayCount(""), 3);
  const char* ids[] = {"105", "106", ""};
  const char* names[] = {"廉颇", "小乔", "无名"};
  for (int p = 0; p < 3; ++p) {
    const std::string at = "[" + std::to_string(p) + "]";
    EXPECT_EQ(doc.GetText(GbkText(at + ".cname")), rt::Gbk(names[p]));
    // GetObject reads a text as JSON once more, so ename gives a plain number whether stored as
    // 105 or as the text 106. The third entry has no ename and gives empty text.
    ScriptJson id = doc.GetObject(GbkText(at + ".ename"));
    EXPECT_EQ(id.ToText(), GbkText(ids[p]));
  }
}

}  // namespace
