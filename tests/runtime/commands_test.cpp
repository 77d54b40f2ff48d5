// The runtime's text and byte commands, table by table. GBK bytes are written as hex.
#include "platform/runtime/commands.h"

#include <gtest/gtest.h>

#include <string>

using namespace rt;
using std::nullopt;

namespace {

// 中 = D6 D0; "\xB0\x41" is a two-byte character whose second byte is 'A'.
const GbkText kZhong("\xD6\xD0");

struct FindCase {
  const char* text;
  const char* sought;
  OptionalParam<int> start;
  bool caseInsensitive;
  int forward;
  int backward;
};

TEST(FindText, FirstAndLastOccurrenceAtCharacterStarts) {
  const FindCase cases[] = {
      {"abcabc", "bc", nullopt, false, 2, 5},
      {"abcabc", "BC", nullopt, false, -1, -1},
      {"abcabc", "BC", nullopt, true, 2, 5},
      {"abcabc", "x", nullopt, false, -1, -1},
      {"abcabc", "", nullopt, false, -1, -1},
      {"", "a", nullopt, false, -1, -1},
      // forward from byte 3; backward: wholly within the first 4 bytes
      {"abcabc", "bc", 3, false, 5, -1},
      {"abcabc", "bc", 4, false, 5, 2},
      {"abcabc", "bc", 0, false, 2, -1},
      {"abcabc", "bc", -4, false, 2, -1},
      {"abcabc", "abc", 99, false, -1, 4},
      // 'A' as the second byte of a two-byte character is no match
      {"\xB0\x41" "A", "A", nullopt, false, 3, 3},
      {"\xB0\x41", "A", nullopt, false, -1, -1},
      // a marker byte inside 中 D6 D0: D0 alone must not match inside it
      {"\xD6\xD0\xD0", "\xD0", nullopt, false, 3, 3},
      // case folding leaves two-byte characters alone: 'a' doesn't match the trail 'A'
      {"\xB0\x41", "a", nullopt, true, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.sought);
    EXPECT_EQ(FindText(c.text, c.sought, c.start, c.caseInsensitive), c.forward);
    EXPECT_EQ(FindTextRev(c.text, c.sought, c.start, c.caseInsensitive), c.backward);
  }
}

TEST(TextCutting, LeftRightMid) {
  EXPECT_EQ(TextLeft("abc", 2), "ab");
  EXPECT_EQ(TextLeft("abc", 9), "abc");
  EXPECT_EQ(TextLeft("abc", 0), "");
  EXPECT_EQ(TextLeft("abc", -1), "");
  EXPECT_EQ(TextRight("abc", 2), "bc");
  EXPECT_EQ(TextRight("abc", 9), "abc");
  EXPECT_EQ(TextRight("abc", -2), "");
  EXPECT_EQ(TextMid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(TextMid("abcdef", 5, 9), "ef");
  EXPECT_EQ(TextMid("abcdef", 0, 2), "");
  EXPECT_EQ(TextMid("abcdef", 7, 2), "");
  EXPECT_EQ(TextMid("abcdef", 1, 0), "");
  EXPECT_EQ(TextLength(kZhong), 2);
  // cutting may split a two-byte character
  EXPECT_EQ(TextLeft(kZhong, 1), GbkText("\xD6"));
}

TEST(ReplaceSubText, CountStartCaseAndCharacterStarts) {
  struct Case {
    const char* text;
    const char* sought;
    OptionalParam<GbkText> replacement;
    OptionalParam<int> start;
    OptionalParam<int> count;
    bool caseSensitive;
    const char* expected;
  };
  const Case cases[] = {
      {"aAa", "a", GbkText("b"), nullopt, nullopt, false, "bbb"},
      {"aAa", "a", GbkText("b"), nullopt, nullopt, true, "bAb"},
      {"aAa", "a", GbkText("b"), nullopt, 1, false, "bAa"},
      {"aAa", "a", GbkText("b"), nullopt, 0, false, "aAa"},
      {"aAa", "a", GbkText("b"), nullopt, -3, false, "bbb"},
      {"aAa", "a", GbkText("b"), 2, nullopt, false, "abb"},
      {"aAa", "a", nullopt, nullopt, nullopt, true, "A"},
      {"aAa", "a", nullopt, nullopt, nullopt, false, ""},
      // the inserted text is not searched again
      {"aa", "a", GbkText("aa"), nullopt, nullopt, true, "aaaa"},
      {"", "a", GbkText("b"), nullopt, nullopt, true, ""},
      {"abc", "", GbkText("b"), nullopt, nullopt, true, "abc"},
      {"\xB0\x41" "A", "A", GbkText("x"), nullopt, nullopt, true, "\xB0\x41x"},
      {"Cookie: a; cookie:b", "cookie:", nullopt, nullopt, nullopt, false, " a; b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReplaceSubText(c.text, c.sought, c.replacement, c.start, c.count, c.caseSensitive),
              GbkText(c.expected));
  }
}

TEST(SplitText, PiecesSeparatorsAndLimit) {
  EXPECT_EQ(SplitText("a|b||c|", "|"), (TextArray{"a", "b", "", "c"}));
  EXPECT_EQ(SplitText("|a", "|"), (TextArray{"", "a"}));
  EXPECT_EQ(SplitText("", "|"), TextArray{});
  EXPECT_EQ(SplitText("abc", "|"), TextArray{"abc"});
  EXPECT_EQ(SplitText("a\r\nb\r\n", "\r\n"), (TextArray{"a", "b"}));
  EXPECT_EQ(SplitText("a|b|c", "|", 2), (TextArray{"a", "b"}));
  EXPECT_EQ(SplitText("abc", ""), TextArray{"abc"});
  // "|" as the second byte of a two-byte character doesn't split it
  EXPECT_EQ(SplitText("\x81|x|y", "|"), (TextArray{"\x81|x", "y"}));
}

TEST(TrimSpacesAndCase, BlanksFullWidthBlanksAndAsciiOnlyFolding) {
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("\xA1\xA1 a\xA1\xA1"), "a");
  EXPECT_EQ(TrimSpaces("\ta\r\n"), "\ta\r\n");
  EXPECT_EQ(TrimSpaces("   "), "");
  // the trailing A1 A1 here is not a character of its own: B0 A1 is one, then A1 A1
  EXPECT_EQ(TrimSpaces("x\xB0\xA1\xA1\xA1"), GbkText("x\xB0\xA1"));
  EXPECT_EQ(ToUpper("abc\xB0\x61z"), GbkText("ABC\xB0\x61Z"));
  EXPECT_TRUE(TextStartsWith("abc", "ab"));
  EXPECT_FALSE(TextStartsWith("abc", "Ab"));
  EXPECT_TRUE(TextStartsWith("abc", ""));
}

TEST(Numbers, ToTextToIntAndBits) {
  EXPECT_EQ(ToText(105), "105");
  EXPECT_EQ(ToText(-7), "-7");
  EXPECT_EQ(ToText(0.1 + 0.2), "0.3");
  EXPECT_EQ(ToText(1.7976931348623157e308), "1.797693134862e+308");
  EXPECT_EQ(ToText(2.5), "2.5");
  EXPECT_EQ(ToText(Bytes(std::string("ab\0cd", 5))), "ab");
  EXPECT_EQ(ToInt(-2.9), -2);
  EXPECT_EQ(ToInt(2.9), 2);
  EXPECT_EQ(ToByte(511.0), 255);
  EXPECT_EQ(CharCode("\xD6"), -42);
  EXPECT_EQ(CharCode("ab", 2), 'b');
  EXPECT_EQ(CharCode("ab", 3), 0);
  EXPECT_EQ(CharFromCode(0x41), "A");
  EXPECT_EQ(Remainder(7, 3), 1);
  EXPECT_EQ(ShiftLeft(1, 4), 16);
  EXPECT_EQ(ShiftRight(-16, 2), -4);
  EXPECT_EQ(BitAnd(6, 3), 2);
  EXPECT_EQ(BitOr(6, 3), 7);
}

TEST(ByteCommands, ToBinMidBlankAndTextOfBytes) {
  EXPECT_EQ(ToBin(0x7F89), Bytes(std::string("\x89\x7F\x00\x00", 4)));
  EXPECT_EQ(ToBin(-1), Bytes(std::string("\xFF\xFF\xFF\xFF", 4)));
  EXPECT_EQ(ToBin(GbkText("ab")), Bytes(std::string("ab")));
  EXPECT_EQ(BinMid(Bytes(std::string("abcdef")), 2, 3), Bytes(std::string("bcd")));
  EXPECT_EQ(BinMid(Bytes(std::string("abcdef")), 5, 9), Bytes(std::string("ef")));
  EXPECT_EQ(BinMid(Bytes(std::string("abc")), 4, 1), Bytes());
  EXPECT_EQ(BlankBin(3), Bytes(std::string(3, '\0')));
  EXPECT_EQ(BlankBin(-1), Bytes());
  EXPECT_EQ(BinLength(BlankBin(5)), 5);
  EXPECT_EQ(GetBinData(Bytes(std::string("ab\0c", 4)), 10), "ab");
}

TEST(ReplaceSubText, StaysLinearOnLongTexts) {
  // 1 MB with a thousand hits; a quadratic rebuild would take seconds here.
  std::string big(1 << 20, 'x');
  for (int i = 0; i < 1000; ++i) big[static_cast<std::size_t>(i) * 1000] = '"';
  const GbkText out = ReplaceSubText(GbkText(big), "\"", GbkText("\\\""), nullopt, nullopt, true);
  EXPECT_EQ(out.size(), big.size() + 1000);
}

}  // namespace
