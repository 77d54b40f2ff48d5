// Directory trees on the real file system, and the thread start.
#include "web/directories.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/runtime/codepage.h"

using namespace web;
namespace fs = std::filesystem;

namespace {

// The directory is named after the process id, so test processes running side by side don't work
// in the same tree.
class DirectoryTree : public testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("tree-test-" + std::to_string(::getpid()));
    // A killed run may have left levels behind under a reused process id, and the tests that
    // expect missing directories would then start wrong.
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override {
    // Some tests move into base_, so the process steps out first; otherwise it would be left in a
    // deleted directory, where later relative paths fail.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(base_);
  }
  rt::GbkText Gbk(const std::string& utf8) { return rt::Gbk(utf8); }
  fs::path base_;
};

TEST_F(DirectoryTree, CreatesEveryMissingLevelWithUtf8Names) {
  const std::string path = base_.string() + "/皮肤资源/英雄/一";
  EXPECT_TRUE(CreateDirectoryTree(Gbk(path)));
  EXPECT_TRUE(fs::is_directory(base_ / "皮肤资源" / "英雄" / "一"));
  // the name on disk is the UTF-8 of 皮肤资源, not its GBK bytes
  bool utf8Name = false;
  for (const auto& e : fs::directory_iterator(base_))
    utf8Name = e.path().filename().string() == "\xE7\x9A\xAE\xE8\x82\xA4\xE8\xB5\x84\xE6\xBA\x90";
  EXPECT_TRUE(utf8Name);
  EXPECT_TRUE(CreateDirectoryTree(Gbk(path)));  // existing: unchanged, still true
}

TEST_F(DirectoryTree, TrailingSeparatorShortAndEmptyPaths) {
  EXPECT_TRUE(CreateDirectoryTree(Gbk(base_.string() + "/a/b/")));
  EXPECT_TRUE(fs::is_directory(base_ / "a" / "b"));
  fs::current_path(base_);
  EXPECT_FALSE(CreateDirectoryTree("x"));  // fewer than three characters: nothing made
  EXPECT_FALSE(fs::exists(base_ / "x"));
  EXPECT_TRUE(CreateDirectoryTree("a"));   // ... but the directory test still answers
  EXPECT_FALSE(CreateDirectoryTree(""));
}

TEST_F(DirectoryTree, RelativePathNeverCreatesItsFirstLevel) {
  fs::current_path(base_);
  // Only q would be made; with p missing it has no parent, so the call fails until the test makes
  // p itself.
  EXPECT_FALSE(CreateDirectoryTree("p/q"));
  EXPECT_FALSE(fs::exists(base_ / "p"));
  fs::create_directory(base_ / "p");
  EXPECT_TRUE(CreateDirectoryTree("p/q"));
  EXPECT_TRUE(fs::is_directory(base_ / "p" / "q"));
}

// -1 means the routine hasn't run yet. These live outside the test because nothing here joins the
// thread, which may still read release after the test body ends.
std::atomic<std::intptr_t> startedWith{-1};
std::atomic<bool> release{false};
std::atomic<std::thread::id> ranOn{};

int Worker(std::intptr_t param) {
  // Stored before startedWith, so a test that has seen the parameter can rely on the thread id
  // too.
  ranOn.store(std::this_thread::get_id());
  startedWith.store(param);
  while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}

TEST(StartThread, ReturnsAtOnceAndRunsTheRoutineWithZero) {
  const auto handle = StartThread(Worker);  // returns while the routine still runs
  EXPECT_NE(handle, 0u);
  // Waits about two seconds at the least before giving up, so a thread that never starts fails the
  // check below instead of hanging the test.
  for (int i = 0; i < 1000 && startedWith.load() == -1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(startedWith.load(), 0);
  EXPECT_NE(ranOn.load(), std::this_thread::get_id());
  release.store(true);
}

}  // namespace
