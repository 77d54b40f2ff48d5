/*
 * Turns an error number and the place it was raised into one line of UTF-8, writes it to standard
 * error, passes it to the presenter if one is installed, and ends the process with status 70.
 * Index errors from TextArray enter the same path through TextArrayIndexError. The presenter is
 * held in an atomic, so one thread may install it while another raises an error.
 */
#include "platform/runtime/error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/runtime/types.h"

namespace rt {
namespace {

// Indexed by the error number itself, so the order must follow RuntimeErrorCode; the empty entry
// fills slot 0.
constexpr std::string_view kMessages[] = {
    "",
    "数组下标超出范围",            // 1
    "数据类型不符",                // 2
    "内存不足",                    // 3
    "除数为零",                    // 4
    "找不到所调用的平台函数",      // 5
    "平台函数调用的参数不正确",    // 6
    "对空对象调用了方法",          // 7
    "参数值不正确",                // 8
    "调用栈已用尽",                // 9
    "找不到内置资源",              // 10
    "程序内部错误",                // 11
};

std::atomic<RuntimeErrorPresenter> presenter{nullptr};

}  // namespace

std::string_view RuntimeErrorMessage(int number) {
  if (number < 1 || number > 11) return {};
  return kMessages[number];
}

std::string FormatRuntimeError(RuntimeErrorCode code, std::string_view routine, int position,
                               std::string_view detail) {
  const int number = static_cast<int>(code);
  std::string report = "运行时错误 " + std::to_string(number) + "：" +
                       std::string(RuntimeErrorMessage(number));
  if (!detail.empty()) report += "（" + std::string(detail) + "）";
  report += "；子程序：" + std::string(routine) + "；位置：" + std::to_string(position);
  return report;
}

void RaiseRuntimeError(RuntimeErrorCode code, std::string_view detail, std::source_location where) {
  const std::string report =
      FormatRuntimeError(code, where.function_name(), static_cast<int>(where.line()), detail);
  std::fprintf(stderr, "%s\n", report.c_str());
  // Printed and flushed before the presenter runs, so the report is out even if the message box
  // blocks.
  std::fflush(stderr);
  if (auto show = presenter.load()) show(report);
  // No destructors and no exit routines: other threads may still be using the program's state.
  std::_Exit(70);
}

void SetRuntimeErrorPresenter(RuntimeErrorPresenter p) { presenter.store(p); }

// Index 5 in an array of 3 gives error 1 with the detail "下标 5，成员数 3".
void TextArrayIndexError(int index, int count) {
  RaiseRuntimeError(RuntimeErrorCode::IndexOutOfRange,
                    "下标 " + std::to_string(index) + "，成员数 " + std::to_string(count));
}

}  // namespace rt
