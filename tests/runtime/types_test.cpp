// Value types and the run-time error.
#include "platform/runtime/error.h"
#include "platform/runtime/types.h"

#include <gtest/gtest.h>

using namespace rt;

// The literal goes in with an explicit length of 5, because a plain char pointer would already
// stop at the zero byte and never hand "cd" to GbkText. A null pointer counts as empty text.
TEST(GbkText, EndsAtItsFirstZeroByte) {
  EXPECT_EQ(GbkText(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(GbkText(std::string_view("ab\0cd", 5)).size(), 2u);
  EXPECT_EQ(GbkText(static_cast<const char*>(nullptr)), "");
  EXPECT_TRUE(GbkText().empty());
}

TEST(Bytes, KeepsZeroBytes) {
  const Bytes b(std::string("a\0b", 3));
  EXPECT_EQ(b.size(), 3u);
  EXPECT_EQ(b[1], 0);
}

TEST(TextArray, IndexesFromOne) {
  TextArray a{"x", "y"};
  a.Append("z");
  EXPECT_EQ(a.Count(), 3);
  EXPECT_EQ(a[1], "x");
  EXPECT_EQ(a[3], "z");
  a.RemoveAt(2);
  EXPECT_EQ(a, (TextArray{"x", "z"}));
}

// EXPECT_EXIT runs the statement in a child process and matches its error output against a regular
// expression. Index 0 fails just like 2 in a one-member array, since counting starts at 1.
TEST(RuntimeErrorDeathTest, ReadingOutsideTheArrayEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TextArray a{"x"};
  EXPECT_EXIT((void)a[2], testing::ExitedWithCode(70), "运行时错误 1：数组下标超出范围.*下标 2，成员数 1");
  EXPECT_EXIT((void)a[0], testing::ExitedWithCode(70), "运行时错误 1");
  const TextArray empty;
  EXPECT_EXIT((void)empty[1], testing::ExitedWithCode(70), "子程序：.*位置：");
}

// 0 and 12 are the neighbours just outside the range; they give an empty text instead of an error.
TEST(RuntimeError, MessagesAreFixedForOneToEleven) {
  for (int n = 1; n <= 11; ++n) EXPECT_FALSE(RuntimeErrorMessage(n).empty()) << n;
  EXPECT_TRUE(RuntimeErrorMessage(0).empty());
  EXPECT_TRUE(RuntimeErrorMessage(12).empty());
  EXPECT_EQ(FormatRuntimeError(RuntimeErrorCode::WrongValueType, "Load", 12),
            "运行时错误 2：数据类型不符；子程序：Load；位置：12");
}
