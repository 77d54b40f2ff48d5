// Our stand-ins for the system functions the program calls by name. They keep the names and
// the calling contracts of what they replace: counts include the terminator where a length
// of -1 asks for it, and 0 means the call was refused.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

constexpr unsigned kCodePageAnsi = 0;   // here: GBK, the code page the program's texts are in
constexpr unsigned kCodePageGbk = 936;
constexpr unsigned kCodePageUtf8 = 65001;

// Converts `srcBytes` bytes of src (-1: up to and including its zero byte) from codePage to
// UTF-16. With dstUnits 0 it answers the units needed; otherwise it fills dst and answers the
// units written, or 0 when dst is too small. Invalid input becomes U+FFFD. Code pages other
// than 0, 936 and 65001, and non-zero flags, are refused (0).
int MultiByteToWideChar(unsigned codePage, unsigned flags, const char* src, int srcBytes,
                        char16_t* dst, int dstUnits);

// The reverse: UTF-16 to codePage. A character the code page lacks becomes "?" (GBK); a lone
// surrogate becomes U+FFFD (UTF-8). defaultChar must be null; usedDefault, when given,
// receives whether a substitution took place.
int WideCharToMultiByte(unsigned codePage, unsigned flags, const char16_t* src, int srcUnits,
                        char* dst, int dstBytes, const char* defaultChar, int* usedDefault);

// Units before the first zero unit; 0 for a null pointer.
int lstrlenW(const char16_t* s);

// Creates one directory from a zero-terminated UTF-16 path (converted to UTF-8 for the file
// system). True when it was created; an existing directory gives false and stays unchanged.
bool CreateDirectoryW(const char16_t* path, const void* securityAttributes);

constexpr int kFileAttributeDirectory = 16;
// 16 when the zero-terminated UTF-16 path names a directory, else 0 (also for null).
int PathIsDirectoryW(const char16_t* path);

using ThreadRoutine = int (*)(std::intptr_t param);
using ThreadHandle = std::uintptr_t;

// Starts routine(param) at once on a new detached thread and answers a non-zero handle
// without waiting for it, or 0 when no thread could be made. threadId, when given, receives
// the new thread's id. Only stack size 0 and creation flags 0 are supported.
ThreadHandle CreateThread(const void* securityAttributes, std::size_t stackSize,
                          ThreadRoutine routine, std::intptr_t param, unsigned flags,
                          std::uint32_t* threadId);

}  // namespace win32
