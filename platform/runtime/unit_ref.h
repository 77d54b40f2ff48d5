// A unit of a loaded window, named by its window's id and its own id (both UTF-8; unit ids
// are the units' Chinese names such as "列表框EX1", the window id such as "MainWindow").
#pragma once

#include <string>

namespace rt {

struct UnitRef {
  std::string window;
  std::string unit;
  friend bool operator==(const UnitRef&, const UnitRef&) = default;
};

}  // namespace rt
