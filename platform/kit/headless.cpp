// The headless backend and the test-facing calls of headless.h.
#include "platform/kit/headless.h"

#include <cstdio>

#include "platform/kit/engine.h"

namespace kit {
namespace detail {
namespace {

// Stands in for a window system: creating a window always succeeds, and the loop only runs posted
// work until no window is left.
class HeadlessBackend : public BackendImpl {
 public:
  bool CreateNative(Window&) override { return true; }
  void DestroyNative(Window&) override {}
  void Minimise(Window&) override {}
  void Wake() override { E().postedCv.notify_all(); }
  void RunLoop() override {
    std::unique_lock lock(E().lock);
    while (!E().windows.empty()) {
      if (!E().posted.empty()) {
        // Posted work runs without this lock held and may change the windows or post more, so both
        // conditions are read afresh after it.
        lock.unlock();
        RunPosted();
        lock.lock();
        continue;
      }
      // No predicate is needed: a spurious wake-up just goes round the loop and tests again.
      E().postedCv.wait(lock);
    }
  }
  bool MessageBox(const std::string&, const std::string&) override { return false; }
};

// Runs fn on the window under the lock while it gathers calls, then makes those calls once the
// lock is released. Input for an unknown window is dropped.
template <class Fn>
void Input(std::string_view windowId, Fn&& fn) {
  Calls calls;
  {
    std::lock_guard lock(E().lock);
    Window* w = FindWindow(windowId);
    if (!w) return;
    fn(*w, calls);
  }
  RunCalls(calls);
}

}  // namespace

std::unique_ptr<BackendImpl> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace detail

namespace headless {

using namespace detail;

bool Frame::SavePng(const std::string& path) const {
  if (width <= 0 || height <= 0) return false;
  const std::string png = EncodePng(pixels.data(), width, height);
  if (png.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered bytes may only reach the disk then.
  return std::fclose(f) == 0 && ok;
}

// The lock is held through painting, so the scene can't change halfway. For an unknown window the
// frame keeps its old contents.
bool RenderInto(std::string_view windowId, Frame& frame) {
  std::lock_guard lock(E().lock);
  Window* w = FindWindow(windowId);
  if (!w) return false;
  frame.width = w->geometry.w;
  frame.height = w->geometry.h;
  frame.pixels.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
  Paint(*w, frame.pixels.data());
  return true;
}

Frame Render(std::string_view windowId) {
  Frame f;
  if (!RenderInto(windowId, f)) return {};
  return f;
}

void MouseMove(std::string_view id, int x, int y) {
  Input(id, [&](Window& w, Calls& c) { OnMouseMove(w, x, y, c); });
}
void MouseDown(std::string_view id, int x, int y, Button b) {
  Input(id, [&](Window& w, Calls& c) { OnMouseDown(w, x, y, b == Button::Left, 1, c); });
}
void MouseUp(std::string_view id, int x, int y, Button b) {
  Input(id, [&](Window& w, Calls& c) { OnMouseUp(w, x, y, b == Button::Left, c); });
}
// The window is looked up again for the release, so if the press's handlers destroyed it, the
// second half does nothing.
void Click(std::string_view id, int x, int y) {
  MouseDown(id, x, y);
  MouseUp(id, x, y);
}
void Wheel(std::string_view id, int x, int y, int notches) {
  Input(id, [&](Window& w, Calls& c) {
    // A pointer that stays put sends no motion before its wheel, as with a real mouse.
    if (!w.pointerInside || w.pointerX != x || w.pointerY != y) OnMouseMove(w, x, y, c);
    OnWheel(w, notches, c);
  });
}
void MouseLeaveWindow(std::string_view id) {
  Input(id, [&](Window& w, Calls& c) { OnMouseLeave(w, c); });
}

void PostClose(std::string_view windowId) {
  // The id is copied into a string because the closure runs later, when the caller's view may no
  // longer be valid.
  Post([id = std::string(windowId)] { DestroyWindowNow(id); });
}

std::int32_t CurrentCursor(std::string_view windowId) {
  std::lock_guard lock(E().lock);
  Window* w = FindWindow(windowId);
  // An unknown window reports the arrow, the same as a window showing it.
  return w ? w->cursor : kCursorArrow;
}

bool Minimised(std::string_view windowId) {
  std::lock_guard lock(E().lock);
  Window* w = FindWindow(windowId);
  return w && w->minimised;
}

int LivePictureCount() { return Image::LiveCount(); }

}  // namespace headless
}  // namespace kit
