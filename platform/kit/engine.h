// The kit's engine: the scene of windows and units, the one kit lock, unit events and element
// routines, and painting. Internal to the kit; the backends drive it.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/kit/canvas.h"
#include "platform/kit/font.h"
#include "platform/kit/image.h"
#include "platform/kit/kit.h"
#include "platform/kit/skin.h"
#include "platform/kit/window.h"

namespace kit::detail {

// Geometry of the frame a WindowEx draws: the strip that drags the window and its controls.
inline constexpr int kCaptionHeight = 46;
inline constexpr int kCaptionButtonWidth = 46;
// Lists: the scroll bar along the right edge (drawn over the rows), wheel and key steps.
inline constexpr int kScrollBarWidth = 8;
inline constexpr int kScrollBarMargin = 2;
inline constexpr int kMinThumb = 24;
inline constexpr int kWheelStep = 80;
inline constexpr int kDefaultRowHeight = 30;

// A cached text rendering; valid while its inputs stay the same.
struct TextCache {
  std::string utf8;
  FontSpec font;
  int w = 0, h = 0;
  TextLayout layout = TextLayout::WrapTopLeft;
  std::shared_ptr<const Mask> mask;
};

enum class ElementKind { None, Picture, Text, Button };

struct ElementDecl {
  ElementKind kind = ElementKind::None;
  std::int32_t mask = 0, flags = 0, x = 0, y = 0, w = 0, h = 0, extra = 0, format = 0;
  ElementRoutine routine = nullptr;
  std::optional<FontSpec> font;
  std::vector<std::shared_ptr<Image>> skin;  // button: normal, hovered/pressed
  std::array<std::shared_ptr<const Pixmap>, 2> skinPixels;  // at the element's box
};

struct ElementData {
  bool shown = false;
  std::int32_t flag2 = 0, value = 0, flag3 = 0;
  std::shared_ptr<Image> picture;
  std::shared_ptr<const Pixmap> pixels;  // the picture at the element's box
  rt::GbkText text;
  std::string utf8;
  std::uint32_t colour = 0xFF000000;
  TextCache cache;
};

struct Item {
  std::vector<ElementData> data;  // one per layout slot
  std::int32_t height = 0;        // ListboxEx row height
};

struct ListData {
  std::vector<ElementDecl> layout;
  std::vector<Item> items;
  std::vector<std::int32_t> tops;  // ListboxEx: each row's offset from the content's top
  std::int32_t current = -1;
  int scroll = 0;
  int hoverItem = -1, hoverElement = -1;
  int pressItem = -1, pressElement = -1;
  bool draggingThumb = false;
  int dragGrab = 0;  // pointer's offset into the thumb
  std::int32_t cursor = kCursorArrow;
  std::int32_t scrollStyle = 0;
};

struct Window;

struct Unit {
  UnitType type = UnitType::LabelEx;
  std::string id;
  std::int32_t handle = 0;
  Window* window = nullptr;
  Unit* container = nullptr;
  int page = -1;
  Rect rect;  // relative to the window or the container
  std::string utf8;
  FontSpec font;
  std::uint32_t colour = 0xFF000000;
  TextAlign align = TextAlign::TopLeftWrap;
  std::optional<Skin> skin;
  IconGridSpec grid;
  std::optional<FontSpec> itemFont;
  std::vector<std::string> pages;
  int currentPage = 0;
  bool visible = true, enabled = true;
  std::array<UnitEventHandler, 32> handlers{};
  bool hover = false, pressed = false;
  ListData list;
  TextCache cache;
  std::array<std::shared_ptr<const Pixmap>, 2> skinPixels;  // skin pictures at the unit's size
};

enum class CaptionPart { None, Close, Minimise, Drag };

struct Window {
  std::string id;
  Rect geometry;
  std::string title;
  std::vector<std::unique_ptr<Unit>> units;  // painting order
  std::map<std::string, Unit*, std::less<>> byId;
  Unit* frame = nullptr;  // the WindowEx, if any
  bool dirty = true;
  bool minimised = false;
  std::int32_t cursor = kCursorArrow;
  Unit* hoverUnit = nullptr;
  Unit* pressUnit = nullptr;
  Unit* focus = nullptr;
  CaptionPart captionHover = CaptionPart::None, captionPress = CaptionPart::None;
  int pointerX = -1, pointerY = -1;
  bool pointerInside = false;
  void* native = nullptr;  // the backend's window
};

// A call of the program's code, made after the kit lock is let go.
struct Call {
  UnitEventHandler handler = nullptr;
  std::int32_t arg = 0;
  ElementRoutine routine = nullptr;
  std::array<std::int32_t, 9> args{};
  std::string closeWindow;  // destroy this window
  std::string minimiseWindow;
};
using Calls = std::vector<Call>;

class BackendImpl {
 public:
  virtual ~BackendImpl() = default;
  virtual bool CreateNative(Window& w) = 0;
  virtual void DestroyNative(Window& w) = 0;
  virtual void Minimise(Window& w) = 0;
  virtual void Wake() = 0;
  virtual void RunLoop() = 0;
  virtual bool MessageBox(const std::string& title, const std::string& text) = 0;
};

struct ImageEntry {
  std::weak_ptr<Image> image;
  std::shared_ptr<Image> held;  // the reference LoadImageEx gave
};

struct Engine {
  std::mutex lock;  // the kit lock
  std::unique_ptr<BackendImpl> backend;
  bool started = false;
  Backend kind = Backend::Headless;
  std::thread::id gui;
  std::vector<std::unique_ptr<Window>> windows;
  std::unordered_map<std::int32_t, Unit*> units;  // by handle
  std::int32_t nextUnitHandle = 0x1001;
  std::unordered_map<std::int32_t, ImageEntry> images;
  std::int32_t nextImage = 1;
  std::size_t imagesAtLastSweep = 0;
  // Work posted to the GUI thread (closing a window from another thread).
  std::deque<std::function<void()>> posted;
  std::condition_variable postedCv;
};

// The one engine; never destroyed, so a worker still running at the end finds it.
Engine& E();

Window* FindWindow(std::string_view id);  // lock held
Unit* FindUnit(const rt::UnitRef& ref);   // lock held
Unit* FindControl(KitControl ctl);        // lock held: a list unit

// Marks the window for repainting and wakes the GUI loop; lock held.
void Touch(Window* w);

// Paints the window into pixels of its size; lock held.
void Paint(Window& w, std::uint32_t* pixels);

// Input at window coordinates, GUI thread, lock held; fills the calls to make afterwards.
void OnMouseMove(Window& w, int x, int y, Calls& calls);
void OnMouseDown(Window& w, int x, int y, bool left, int clicks, Calls& calls);
void OnMouseUp(Window& w, int x, int y, bool left, Calls& calls);
void OnWheel(Window& w, int notches, Calls& calls);
void OnMouseLeave(Window& w, Calls& calls);
// What lies under the pointer changed while it stayed put (a page switched, items removed):
// the pointer leaves the units it no longer rests on and enters the one now under it, as a
// move would; a press on a unit gone from sight ends.
void OnSceneChanged(Window& w, Calls& calls);
// The pointer leaves the list's item and button element it rests on.
void LeaveItems(Unit& list, Calls& calls);
// Keys on the focused list: lines (+/-1), pages (+/-2), ends (+/-3).
void OnScrollKey(Window& w, int step, Calls& calls);
// Which part of the caption strip a point is on (for the window backend's drag area).
CaptionPart CaptionAt(const Window& w, int x, int y);

// Makes the calls, in order, without the lock.
void RunCalls(Calls& calls);
// Makes the calls on the GUI thread: now when `now` (the caller is the GUI thread and holds
// nothing the calls could wait for), else posted to the loop. Without the lock.
void RunCallsOnGui(Calls calls, bool now);
// Runs work posted to the GUI thread.
void RunPosted();
void Post(std::function<void()> task);

// Destroys the window on the GUI thread.
void DestroyWindowNow(std::string_view id);

std::unique_ptr<BackendImpl> MakeHeadlessBackend();
// Null when there is no display.
std::unique_ptr<BackendImpl> MakeWindowBackend();

}  // namespace kit::detail
