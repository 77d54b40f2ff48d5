/*
 * Creates and tests directories named by UTF-16 paths, converting each path to UTF-8 for the POSIX
 * calls.
 */
#include <sys/stat.h>

#include <string>

#include "platform/runtime/codepage.h"
#include "platform/win32/win32.h"

namespace win32 {
namespace {

std::string PathToUtf8(const char16_t* path) {
  return rt::cp::Utf16ToUtf8(std::u16string_view(path, static_cast<std::size_t>(lstrlenW(path))));
}

}  // namespace

bool CreateDirectoryW(const char16_t* path, const void* /*securityAttributes*/) {
  if (!path || !*path) return false;
  // Makes one level only, so a missing parent gives false; the umask narrows 0777.
  return ::mkdir(PathToUtf8(path).c_str(), 0777) == 0;
}

int PathIsDirectoryW(const char16_t* path) {
  if (!path || !*path) return 0;
  struct stat st;
  // Follows symbolic links, so a link to a directory counts as one.
  if (::stat(PathToUtf8(path).c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? kFileAttributeDirectory : 0;
}

}  // namespace win32
