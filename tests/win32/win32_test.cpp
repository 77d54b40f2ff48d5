// The system-function stand-ins: the size-query contract, substitution, directories, threads.
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/runtime/codepage.h"

using namespace win32;

// A length of -1 means the source runs to its zero byte, which is converted and counted too: A, 中
// and the terminator make 3. A null buffer of size 0 asks for that count without writing.
TEST(MultiByteToWideChar, SizeQueryCountsTheTerminatorThenFills) {
  const char* src = "A\xD6\xD0";
  const int n = MultiByteToWideChar(936, 0, src, -1, nullptr, 0);
  ASSERT_EQ(n, 3);
  // Filled with ones, so a zero at the end can only come from the call.
  char16_t buf[3] = {1, 1, 1};
  EXPECT_EQ(MultiByteToWideChar(936, 0, src, -1, buf, n), 3);
  EXPECT_EQ(std::u16string(buf, 3), std::u16string(u"A\u4E2D\0", 3));
  // too small a buffer is refused; so are unknown code pages and flags
  EXPECT_EQ(MultiByteToWideChar(936, 0, src, -1, buf, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, src, -1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(936, 8, src, -1, nullptr, 0), 0);
  // code page 0 is GBK here
  EXPECT_EQ(MultiByteToWideChar(0, 0, src, -1, buf, 3), 3);
  EXPECT_EQ(buf[1], u'\u4E2D');
  // an explicit length converts exactly that many bytes, no terminator
  EXPECT_EQ(MultiByteToWideChar(65001, 0, "\xE4\xB8\xAD", 3, nullptr, 0), 1);
}

TEST(WideCharToMultiByte, SubstitutesUnmappableCharactersWithoutFailing) {
  // U+1F600 takes two UTF-16 units but yields a single '?'.
  const char16_t src[] = u"a\U0001F600\u4E2D";
  const int n = WideCharToMultiByte(936, 0, src, -1, nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(n, 5);  // a ? D6 D0 and the terminator
  char buf[5];
  int usedDefault = 0;
  EXPECT_EQ(WideCharToMultiByte(936, 0, src, -1, buf, n, nullptr, &usedDefault), 5);
  EXPECT_EQ(std::string(buf, 5), std::string("a?\xD6\xD0\0", 5));
  EXPECT_EQ(usedDefault, 1);
  // Three UTF-8 bytes and the terminator.
  EXPECT_EQ(WideCharToMultiByte(65001, 0, u"\u4E2D", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(lstrlenW(u"ab\0c"), 2);
  EXPECT_EQ(lstrlenW(nullptr), 0);
}

TEST(Directories, CreateOneLevelWithAChineseNameAsUtf8) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto base = std::filesystem::temp_directory_path() / ("win32-test-" + std::to_string(::getpid()));
  // The parent has to exist first, as CreateDirectoryW makes only the last level.
  std::filesystem::create_directories(base);
  const std::u16string dir = rt::cp::Utf8ToUtf16(base.string() + "/皮肤资源");
  EXPECT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(dir.c_str(), nullptr));  // exists already
  // Success is reported as the attribute value, not as 1.
  EXPECT_EQ(PathIsDirectoryW(dir.c_str()), kFileAttributeDirectory);
  EXPECT_TRUE(std::filesystem::is_directory(base / "皮肤资源"));
  EXPECT_EQ(PathIsDirectoryW(u"/no/such/place"), 0);
  EXPECT_EQ(PathIsDirectoryW(nullptr), 0);
  std::filesystem::remove_all(base);
}

int RecordThread(std::intptr_t param);
// Starts at -1, which differs from the 42 passed in, so the test can tell when the routine has
// run.
std::atomic<std::intptr_t> seenParam{-1};
std::atomic<std::thread::id> seenThread{};

int RecordThread(std::intptr_t param) {
  // Stored before the parameter: the test waits for the parameter, so the thread id must be in
  // place once 42 is seen.
  seenThread.store(std::this_thread::get_id());
  seenParam.store(param);
  return 0;
}

TEST(CreateThread, RunsTheRoutineDetachedWithItsParameter) {
  std::uint32_t id = 0;
  const ThreadHandle h = CreateThread(nullptr, 0, RecordThread, 42, 0, &id);
  EXPECT_NE(h, 0u);
  EXPECT_NE(id, 0u);
  // The thread is detached and cannot be joined, so the test polls, 500 times 2 ms or about a
  // second, before the checks below fail.
  for (int i = 0; i < 500 && seenParam.load() != 42; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(seenParam.load(), 42);
  EXPECT_NE(seenThread.load(), std::this_thread::get_id());
  // Without a routine the call gives 0 instead of a handle.
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, 0, 0, nullptr), 0u);
}
