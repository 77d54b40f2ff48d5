// Limits of the JSON document that guard against hostile input, in one place.
// Reading, writing, copying and destroying documents work without recursion, so nesting
// depth is bounded only by memory; these cover the cases where a small input could ask for
// a large allocation.
#pragma once

#include <cstddef>

namespace json {

// A store at an array place beyond its end lengthens the array to end there. A place at or
// beyond this bound is refused (the write fails), so that a path like "a[4000000000]" can't
// ask for gigabytes of empty places. Appending elements one by one is not limited.
inline constexpr std::size_t kMaxGrownArrayLength = std::size_t{1} << 20;

// Objects with more members than this keep a hash index of their names, so reading an object
// with many members (or many repeated names) stays linear.
inline constexpr std::size_t kObjectIndexThreshold = 32;

}  // namespace json
