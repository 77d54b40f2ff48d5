// The headless backend: the same scene the window backend shows, painted into memory, and
// mouse input made up by the caller. Tests use it for pixel probes; benchmarks for timing.
//
//   kit::StartEngine(kit::Backend::Headless);
//   kit::CreateWindow(spec);
//   kit::headless::MouseMove("MainWindow", 120, 300);   // events run their handlers now
//   kit::headless::Frame f = kit::headless::Render("MainWindow");
//   EXPECT_EQ(f.At(10, 60), 0xFFF0F0F1u);
//   f.SavePng("/tmp/shot.png");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit::headless {

// A painted window: pixels 0xAARRGGBB, row after row.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  bool SavePng(const std::string& path) const;
};

// Paints the window as it stands now; an empty frame for an unknown window.
Frame Render(std::string_view windowId);
// Paints into the frame given (its buffer is reused); false for an unknown window.
bool RenderInto(std::string_view windowId, Frame& frame);

enum class Button { Left, Right };

// Mouse input at window coordinates, delivered at once on the calling thread, which acts as the
// GUI thread: the unit events and element routines it causes have run when the call returns.
void MouseMove(std::string_view windowId, int x, int y);
void MouseDown(std::string_view windowId, int x, int y, Button button = Button::Left);
void MouseUp(std::string_view windowId, int x, int y, Button button = Button::Left);
// A left click: down and up at one place.
void Click(std::string_view windowId, int x, int y);
// Wheel notches at the pointer (positive: away from the user, scrolling up); the pointer
// moves to (x, y) first unless it is there already.
void Wheel(std::string_view windowId, int x, int y, int notches);
// The pointer leaves the window.
void MouseLeaveWindow(std::string_view windowId);

// Posts a closure of the window from any thread; RunLoop destroys it on the GUI thread.
void PostClose(std::string_view windowId);

// The cursor the window shows now (a Windows cursor id: kCursorArrow, kCursorHand).
std::int32_t CurrentCursor(std::string_view windowId);
// Whether the window is minimised (its minimise control was clicked).
bool Minimised(std::string_view windowId);

// Number of pictures alive (loaded and not yet freed); for leak checks.
int LivePictureCount();

}  // namespace kit::headless
