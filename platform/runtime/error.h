// The run-time error: the runtime's only fatal report. It names an error number (1 to 11,
// each with a fixed message), the routine and the position, prints that to standard error,
// shows it in a message box when a window system is up, and ends the process.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace rt {

enum class RuntimeErrorCode {
  IndexOutOfRange = 1,
  WrongValueType = 2,
  OutOfMemory = 3,
  DivisionByZero = 4,
  MissingPlatformFunction = 5,
  BrokenPlatformCall = 6,
  EmptyObjectCall = 7,
  BadArgument = 8,
  StackExhausted = 9,
  MissingResource = 10,
  InternalFault = 11,
};

// The fixed message of an error number (UTF-8); "" outside 1..11.
std::string_view RuntimeErrorMessage(int number);

// The report as printed: message, routine and position, one line of UTF-8.
std::string FormatRuntimeError(RuntimeErrorCode code, std::string_view routine, int position,
                               std::string_view detail = {});

[[noreturn]] void RaiseRuntimeError(RuntimeErrorCode code, std::string_view detail = {},
                                    std::source_location where = std::source_location::current());

// The window layer installs a presenter that shows the report in a message box before the
// process ends. It is called on the thread that raised the error.
using RuntimeErrorPresenter = void (*)(const std::string& utf8Report);
void SetRuntimeErrorPresenter(RuntimeErrorPresenter presenter);

}  // namespace rt
