// Paths into a document: steps without blanks, the first a name or an index, each later one
// "." and a name, or an index. A name is a letter (of any script), "_" or "$", then letters,
// digits, "_" and "$"; an index is "[", 0 or digits without a leading zero, "]". A path that
// doesn't match addresses nothing. A path is never evaluated: it is only followed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace json {

struct Step {
  bool isIndex;
  std::uint32_t offset, length;  // the name, or the index's digits, in Path::text
  std::uint64_t index;           // the index's value, saturated
};

class Path {
 public:
  // Parses text (UTF-16); valid() tells whether it matched the grammar.
  explicit Path(std::u16string text);

  bool valid() const { return valid_; }
  const std::vector<Step>& steps() const { return steps_; }
  std::u16string_view Name(const Step& s) const {
    return std::u16string_view(text_).substr(s.offset, s.length);
  }
  bool FirstIsName(std::u16string_view name) const {
    return valid_ && !steps_.empty() && !steps_[0].isIndex && Name(steps_[0]) == name;
  }
  // Drops the first step (the document variable standing for the root).
  void DropFirst() { steps_.erase(steps_.begin()); }
  // Appends the index step "[index]"; a negative index makes the path invalid.
  void AppendIndex(std::int32_t index);

 private:
  std::u16string text_;
  std::vector<Step> steps_;
  bool valid_;
};

// Where following steps [0, count) from root leads.
struct Lookup {
  bool followed;  // false: a step before the last met null or nothing, or a non-value
  Value* value;   // null when the place holds nothing
  bool Present() const { return followed && value && !value->IsVoid(); }
};
Lookup Follow(const Path& path, Value& root, std::size_t count);
// The child of v for one step, or null.
Value* Child(const Path& path, Value& v, const Step& step);

}  // namespace json
