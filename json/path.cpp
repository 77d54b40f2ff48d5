/*
 * Parses a path into steps and follows them through a document. Steps hold offsets into the path's
 * own text, so names aren't copied. One mismatch clears all the steps, and Follow then finds
 * nothing.
 */
#include "json/path.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace json {
namespace {

struct CharRange {
  char16_t first, last;
};
#include "json/letter_table.inc"

// The ranges must be sorted and must not overlap: only the last one starting at or before c can
// hold it.
template <std::size_t N>
bool InRanges(const CharRange (&ranges)[N], char16_t c) {
  const auto* it = std::upper_bound(ranges, ranges + N, c,
                                    [](char16_t v, const CharRange& r) { return v < r.first; });
  return it != ranges && c <= (it - 1)->last;
}

bool IsNameStart(char16_t c) {
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
  return InRanges(kLetterRanges, c);
}
bool IsNamePart(char16_t c) {
  if (c < 0x80) return IsNameStart(c) || (c >= '0' && c <= '9');
  return InRanges(kLetterRanges, c) || InRanges(kDigitRanges, c);
}

}  // namespace

Path::Path(std::u16string text) : text_(std::move(text)), valid_(true) {
  const std::size_t n = text_.size();
  std::size_t i = 0;
  while (i < n) {
    if (text_[i] == u'[') {
      const std::size_t start = ++i;
      std::uint64_t value = 0;
      while (i < n && text_[i] >= u'0' && text_[i] <= u'9') {
        const std::uint64_t d = text_[i] - u'0';
        // Sticks at the largest value instead of wrapping round, so a huge index can't land on a
        // small, existing place.
        value = value > (std::numeric_limits<std::uint64_t>::max() - d) / 10
                    ? std::numeric_limits<std::uint64_t>::max()
                    : value * 10 + d;
        ++i;
      }
      const std::size_t len = i - start;
      // Refuses "[]", "[01]" and "[1"; "[0]" passes because its zero stands alone.
      if (len == 0 || (len > 1 && text_[start] == u'0') || i == n || text_[i] != u']') {
        valid_ = false;
        break;
      }
      ++i;
      steps_.push_back({true, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(len),
                        value});
      continue;
    }
    // "a.b" and "[0].b" pass here; ".a" fails below, as a first step has no dot to skip.
    if (!steps_.empty()) {
      if (text_[i] != u'.') {
        valid_ = false;
        break;
      }
      ++i;
    }
    const std::size_t start = i;
    if (i == n || !IsNameStart(text_[i])) {
      valid_ = false;
      break;
    }
    while (i < n && IsNamePart(text_[i])) ++i;
    steps_.push_back({false, static_cast<std::uint32_t>(start),
                      static_cast<std::uint32_t>(i - start), 0});
  }
  if (!valid_) steps_.clear();
}

// Adds only the digits to the text: "a" with index 5 becomes "a5", whose second step covers the
// "5".
void Path::AppendIndex(std::int32_t index) {
  if (index < 0) {
    valid_ = false;
    steps_.clear();
    return;
  }
  if (!valid_) return;
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  const auto start = static_cast<std::uint32_t>(text_.size());
  text_.append(static_cast<const char*>(digits), end);
  steps_.push_back({true, start, static_cast<std::uint32_t>(end - digits),
                    static_cast<std::uint64_t>(index)});
}

// An object looks up any step by its text, so "[5]" finds a member named "5". An array answers
// only to an index inside its bounds.
Value* Child(const Path& path, Value& v, const Step& step) {
  if (v.kind() == Kind::Object) return v.object().Find(path.Name(step));
  if (v.kind() == Kind::Array && step.isIndex) {
    auto& items = v.array().items;
    return step.index < items.size() ? &items[step.index] : nullptr;
  }
  return nullptr;
}

// A miss on the last step still counts as followed: in {"a":1}, "b" gives {true, null} but "b.c"
// gives {false, null}.
Lookup Follow(const Path& path, Value& root, std::size_t count) {
  if (!path.valid()) return {false, nullptr};
  Value* cur = &root;
  for (std::size_t k = 0; k < count; ++k) {
    if (!cur || cur->IsVoid()) return {false, nullptr};
    cur = Child(path, *cur, path.steps()[k]);
  }
  return {true, cur};
}

}  // namespace json
