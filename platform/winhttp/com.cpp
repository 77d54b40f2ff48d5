// The COM-style part of the layer: per-thread set-up and object creation by ProgID.
#include <atomic>
#include <string_view>

#include "platform/winhttp/request.h"

namespace winhttp {
namespace {

// Counted per thread, so set-up on one thread doesn't let another create objects.
thread_local int comDepth = 0;
std::atomic<ObjectFactory> factory{nullptr};

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// The first call on a thread answers 0, nested ones 1; both raise the depth and need their own
// CoUninitialize.
long CoInitialize(void* /*reserved*/) { return comDepth++ == 0 ? 0 : 1; }

void CoUninitialize() {
  // A surplus call is ignored; a negative depth would make the next CoInitialize answer 1.
  if (comDepth > 0) --comDepth;
}

ComObject CreateObject(const rt::GbkText& progId) {
  if (comDepth == 0) return {};
  // An installed factory gets every ProgID, before the name check below.
  if (ObjectFactory f = factory.load(std::memory_order_acquire)) return f(progId);
  if (!EqualsIgnoringAsciiCase(progId.view(), kRequestProgId)) return {};
  return ComObject(NewCurlRequest());
}

void SetObjectFactory(ObjectFactory f) { factory.store(f, std::memory_order_release); }

}  // namespace winhttp
