// The runtime's file commands on a real file system, in a folder of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/codepage.h"
#include "platform/runtime/files.h"

namespace {

namespace fs = std::filesystem;

// Runs the file commands against real files and checks the results through std::filesystem and
// plain streams, not through the runtime itself. Each test gets an empty folder, made before it
// and removed after it. Path gives a name in that folder in the encoding the commands take, while
// Read and Entries show what is really on disk, including any temporary file left behind.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time in separate folders.
    dir_ = fs::temp_directory_path() /
           ("kit-files-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  rt::GbkText Path(const std::string& name) const { return rt::Gbk((dir_ / name).string()); }
  // A missing file reads as an empty string, just as an empty file does, so a test for emptiness
  // needs file_size as well.
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The order of the names is unspecified; compare the whole list only when one entry is expected.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir_;
};

TEST_F(Files, WriteCreatesAndReplacesLeavingNothingElse) {
  // The length is given because the body holds zero bytes: without it the string would end after
  // two bytes.
  const std::string body("\xFF\xD8\x00jpeg\x00", 8);
  EXPECT_TRUE(rt::WriteToFile(Path("皮肤.jpg"), rt::Bytes(body)));
  EXPECT_EQ(Read("皮肤.jpg"), body);
  EXPECT_TRUE(rt::WriteToFile(Path("皮肤.jpg"), rt::Bytes(std::string("second"))));
  EXPECT_EQ(Read("皮肤.jpg"), "second");
  EXPECT_TRUE(rt::WriteToFile(Path("空.jpg"), rt::Bytes()));  // empty bytes: an empty file
  EXPECT_EQ(fs::file_size(dir_ / "空.jpg"), 0u);
  EXPECT_EQ(Entries().size(), 2u);  // no temporary file left
}

TEST_F(Files, WriteFailsCleanlyWhereNoFileCanBe) {
  fs::create_directories(dir_ / "folder");
  for (const rt::GbkText& path : {rt::GbkText(), Path("missing/x.jpg"), Path("folder"),
                                  rt::Gbk(dir_.string() + "/")}) {
    EXPECT_FALSE(rt::WriteToFile(path, rt::Bytes(std::string("x")))) << rt::Utf8(path);
  }
  // The failed writes must neither create the missing folder nor leave a temporary file.
  EXPECT_EQ(Entries(), std::vector<std::string>{"folder"});
}

TEST_F(Files, SecondWriterOfTheSameFileFails) {
  ASSERT_TRUE(rt::WriteToFile(Path("a.jpg"), rt::Bytes(std::string("first"))));
  // A writer at work holds the lock on the temporary file.
  const std::string temp = rt::Utf8(rt::TemporaryPathFor(Path("a.jpg")));
  EXPECT_EQ(fs::path(temp).parent_path(), dir_);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // The lock belongs to this open file, not to the process, so it also blocks a second open made
  // by the same process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // Must fail at once: waiting for the lock would hang, since this same thread holds it.
  EXPECT_FALSE(rt::WriteToFile(Path("a.jpg"), rt::Bytes(std::string("second"))));
  EXPECT_EQ(Read("a.jpg"), "first");
  EXPECT_TRUE(rt::WriteToFile(Path("b.jpg"), rt::Bytes(std::string("other file"))));
  ::close(fd);
  // What a crashed writer leaves behind holds no lock and is taken over.
  { std::ofstream(temp) << "half a picture"; }
  EXPECT_TRUE(rt::WriteToFile(Path("a.jpg"), rt::Bytes(std::string("third"))));
  // The leftover is 14 bytes and "third" is 5, so writing over it without truncating would give
  // "thirda picture".
  EXPECT_EQ(Read("a.jpg"), "third");
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(Files, ExistsIsTrueForFilesOnly) {
  fs::create_directories(dir_ / "英雄");
  std::ofstream(dir_ / "英雄" / "皮肤.jpg") << "x";
  EXPECT_TRUE(rt::FileExists(Path("英雄/皮肤.jpg")));
  EXPECT_FALSE(rt::FileExists(Path("英雄")));
  EXPECT_FALSE(rt::FileExists(Path("英雄/missing.jpg")));
  EXPECT_FALSE(rt::FileExists(rt::GbkText()));
}

TEST(RunDirectory, IsTheExecutablesFolderWithoutATrailingSeparator) {
  const std::string dir = rt::Utf8(rt::GetRunDirectory());
  EXPECT_EQ(dir, fs::read_symlink("/proc/self/exe").parent_path().string());
  // Stops the test here because back() on an empty string is undefined.
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
}

}  // namespace
