// Directory trees and worker threads.
#pragma once

#include <cstdint>

#include "platform/runtime/types.h"
#include "platform/win32/win32.h"

namespace web {

// The platform's path separator; a path's levels are the parts between separators.
constexpr char16_t kPathSeparator = u'/';

// Makes sure every directory along path exists, creating the missing levels from the top
// down (the part before the first separator is never created). True when path names a
// directory afterwards. The GBK path reaches the file system as UTF-8 through UTF-16.
bool CreateDirectoryTree(const rt::GbkText& path);
// The walk itself, on a UTF-16LE path with its zero unit: one creation per level.
void CreateDirectoriesW(const rt::Bytes& widePath);
bool IsDirectoryW(const rt::Bytes& widePath);

// Runs routine(param) at once on a detached thread of its own; answers its handle, 0 when no
// thread could be made. Nothing waits for the thread.
win32::ThreadHandle StartThread(win32::ThreadRoutine routine,
                                rt::OptionalParam<std::int32_t> param = {},
                                std::uint32_t* threadId = nullptr);

}  // namespace web
