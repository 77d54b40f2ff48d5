#include "web/directories.h"

#include <string>

#include "web/code_pages.h"

namespace web {
namespace {

// The UTF-16 units of a little-endian buffer, up to its first zero unit (a last odd byte
// doesn't make a unit).
std::u16string UnitsUpToZero(const rt::Bytes& wide) {
  std::u16string units;
  const std::string_view b = wide.view();
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
    const auto u = static_cast<char16_t>(static_cast<unsigned char>(b[i]) |
                                         static_cast<unsigned char>(b[i + 1]) << 8);
    if (u == 0) break;
    units += u;
  }
  return units;
}

}  // namespace

bool CreateDirectoryTree(const rt::GbkText& path) {
  const rt::Bytes wide = TextToWide(path);
  CreateDirectoriesW(wide);
  return IsDirectoryW(wide);
}

void CreateDirectoriesW(const rt::Bytes& widePath) {
  // Fewer than three units before the terminator: nothing to create.
  if (widePath.size() < 8) return;
  const std::u16string path = UnitsUpToZero(widePath);
  int separatorsSeen = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != kPathSeparator) continue;
    // The level that ends here; the part before the first separator is left alone.
    if (separatorsSeen++ > 0) win32::CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
  }
  win32::CreateDirectoryW(path.c_str(), nullptr);
}

bool IsDirectoryW(const rt::Bytes& widePath) {
  const std::u16string path = UnitsUpToZero(widePath);
  return win32::PathIsDirectoryW(path.empty() ? nullptr : path.c_str()) ==
         win32::kFileAttributeDirectory;
}

win32::ThreadHandle StartThread(win32::ThreadRoutine routine, rt::OptionalParam<std::int32_t> param,
                                std::uint32_t* threadId) {
  // Without a threadId variable the start doesn't wait for the new thread to report its id.
  return win32::CreateThread(nullptr, 0, routine, param.value_or(0), 0, threadId);
}

}  // namespace web
