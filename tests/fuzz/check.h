// What the fuzz targets share: a property check that stops the run with a message (libFuzzer
// then keeps the input as a crash), and a reader that cuts one input into several parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(cond)                                                             \
  do {                                                                               \
    if (!(cond)) {                                                                   \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

namespace fuzz {

// The input as parts separated by a zero byte: Next() gives the next part, the rest of the
// input once no zero byte is left, and "" after the end.
class Parts {
 public:
  Parts(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}
  std::string_view Next() {
    const std::size_t z = rest_.find('\0');
    const std::string_view part = rest_.substr(0, z);
    rest_ = z == std::string_view::npos ? std::string_view() : rest_.substr(z + 1);
    return part;
  }
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace fuzz
