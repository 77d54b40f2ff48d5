// The runtime's value types: GBK texts, counted byte strings, 1-based text arrays and
// optional parameters.
#pragma once

#include <algorithm>
#include <compare>
#include <iosfwd>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// A parameter that carries whether the caller passed it.
template <class T>
using OptionalParam = std::optional<T>;

// A text in code page 936 (GBK). It ends at its first zero byte: a zero handed in cuts the
// text there, so the bytes never hold one. Absent and empty are the same.
// Constructing from a char literal takes its bytes as they stand; write Chinese constants with
// the _gbk literal, which converts the source's UTF-8 once.
class GbkText {
 public:
  GbkText() = default;
  GbkText(const char* bytes) : s_(bytes ? bytes : "") {}
  GbkText(std::string_view bytes) : s_(bytes.substr(0, bytes.find('\0'))) {}
  GbkText(const std::string& bytes) : GbkText(std::string_view(bytes)) {}
  GbkText(std::string&& bytes) : s_(std::move(bytes)) {
    if (auto z = s_.find('\0'); z != std::string::npos) s_.resize(z);
  }

  const std::string& str() const { return s_; }
  std::string_view view() const { return s_; }
  const char* c_str() const { return s_.c_str(); }
  std::size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }
  // Byte at 0-based index i, unsigned.
  unsigned char byte(std::size_t i) const { return static_cast<unsigned char>(s_[i]); }

  GbkText& operator+=(const GbkText& o) {
    s_ += o.s_;
    return *this;
  }
  friend GbkText operator+(GbkText a, const GbkText& b) { return a += b; }
  friend bool operator==(const GbkText&, const GbkText&) = default;
  friend auto operator<=>(const GbkText&, const GbkText&) = default;

 private:
  std::string s_;
};

// A counted byte string: HTTP bodies, pictures, sound, UTF-16 buffers. Absent and empty are
// the same. Zero bytes are ordinary bytes here.
class Bytes {
 public:
  Bytes() = default;
  explicit Bytes(std::string bytes) : s_(std::move(bytes)) {}
  explicit Bytes(std::string_view bytes) : s_(bytes) {}
  Bytes(const void* data, std::size_t n) : s_(static_cast<const char*>(data), n) {}

  const std::string& str() const { return s_; }
  std::string& str() { return s_; }
  std::string_view view() const { return s_; }
  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(s_.data()); }
  std::size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }
  unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(s_[i]); }

  Bytes& operator+=(const Bytes& o) {
    s_ += o.s_;
    return *this;
  }
  friend Bytes operator+(Bytes a, const Bytes& b) { return a += b; }
  friend bool operator==(const Bytes&, const Bytes&) = default;

 private:
  std::string s_;
};

// Test output shows texts and bytes escaped, non-ASCII as \xHH.
void PrintTo(const GbkText& text, std::ostream* os);
void PrintTo(const Bytes& bytes, std::ostream* os);

// Raised for an index outside 1..count; defined in error.cpp.
[[noreturn]] void TextArrayIndexError(int index, int count);

// A one-dimensional array of texts with indexes from 1. Reading outside 1..Count() is the
// run-time error, which ends the program.
class TextArray {
 public:
  TextArray() = default;
  TextArray(std::initializer_list<GbkText> items) : items_(items) {}
  explicit TextArray(std::vector<GbkText> items) : items_(std::move(items)) {}

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  const GbkText& operator[](int index) const { return items_[Checked(index)]; }
  GbkText& operator[](int index) { return items_[Checked(index)]; }

  void Append(GbkText t) { items_.push_back(std::move(t)); }
  // Removes element index (1-based); later elements move down by one.
  void RemoveAt(int index) { items_.erase(items_.begin() + Checked(index)); }
  void Clear() { items_.clear(); }
  void Reserve(std::size_t n) { items_.reserve(n); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const std::vector<GbkText>& items() const { return items_; }

  friend bool operator==(const TextArray&, const TextArray&) = default;

 private:
  std::size_t Checked(int index) const {
    if (index < 1 || index > Count()) TextArrayIndexError(index, Count());
    return static_cast<std::size_t>(index - 1);
  }
  std::vector<GbkText> items_;
};

}  // namespace rt
