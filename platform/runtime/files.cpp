#include "platform/runtime/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/runtime/codepage.h"

namespace rt {
namespace {

std::string ProgramDirectory() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return {};
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// FNV-1a: the same name gives the same temporary file in every process.
std::uint64_t NameHash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

bool WriteAll(int fd, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// The temporary file beside target (UTF-8); empty when target names no file.
std::string TemporaryFor(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return {};
  char tempName[40];
  std::snprintf(tempName, sizeof tempName, ".wr-%016llx.part",
                static_cast<unsigned long long>(NameHash(name)));
  return (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + tempName;
}

}  // namespace

GbkText GetRunDirectory() {
  static const std::string dir = ProgramDirectory();
  return Gbk(dir);
}

GbkText TemporaryPathFor(const GbkText& path) { return Gbk(TemporaryFor(Utf8(path))); }

bool WriteToFile(const GbkText& path, const Bytes& data) {
  const std::string target = Utf8(path);
  const std::string temp = TemporaryFor(target);
  if (temp.empty()) return false;

  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // One writer per file: whoever holds the lock on the temporary file is writing it.
  struct stat held {}, named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 ||
      ::stat(temp.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
      held.st_dev != named.st_dev) {
    // Busy, or the writer before us has just renamed this file into place.
    ::close(fd);
    return false;
  }
  bool ok = ::ftruncate(fd, 0) == 0 && WriteAll(fd, data.data(), data.size()) &&
            ::fdatasync(fd) == 0 && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool FileExists(const GbkText& path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(Utf8(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace rt
