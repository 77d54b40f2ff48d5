// Windows and units of the kit: what a window template describes, and the services the
// runtime's window layer uses to create windows, bind unit events, write unit properties and
// run the GUI loop. The program itself reaches these through the runtime (platform/runtime/app).
//
//   kit::WindowSpec spec{.id = "MainWindow", .x = 50, .y = 50, .width = 1000, .height = 650};
//   spec.units.push_back({.type = kit::UnitType::LabelEx, .id = "标签1", .x = 8, .y = 8,
//                         .width = 155, .height = 24, .text = "英雄总数量："_gbk,
//                         .font = fontBlock, .colour = 0xFFAF7631});
//   kit::CreateWindow(spec);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/types.h"
#include "platform/runtime/unit_ref.h"

namespace kit {

enum class UnitType { WindowEx, SelectthefolderEx, LabelEx, ButtonEx, ListboxEx, IcoListboxEx };

// How a label lays out its text.
enum class TextAlign {
  TopLeftWrap,  // from the box's top-left corner, wrapped inside the box
  Centre,       // centred across and down (lines that don't fit are wrapped too)
};

// The item grid of an IcoListboxEx: item boxes with gaps between them, as many columns as fit,
// centred across the list. iconWidth/Height is the box of a picture element declared without a
// size; itemFont (a FontDescriptor) the font of a text element declared without one.
struct IconGridSpec {
  std::int32_t itemWidth = 90;
  std::int32_t itemHeight = 120;
  std::int32_t gapAcross = 15;
  std::int32_t gapDown = 20;
  std::int32_t iconWidth = 90;
  std::int32_t iconHeight = 90;
  rt::Bytes itemFont;
};

// One unit of a window template.
struct UnitSpec {
  UnitType type = UnitType::LabelEx;
  std::string id;    // unique in its window (UTF-8)
  std::string page;  // "" on the window itself; else the name of a SelectthefolderEx page
  std::int32_t x = 0, y = 0, width = 0, height = 0;  // relative to the window or container
  rt::GbkText text;                                    // LabelEx and ButtonEx caption
  rt::Bytes font;                // 84-byte FontDescriptor; empty: the kit's default font
  std::uint32_t colour = 0xFF000000;  // text colour 0xAARRGGBB
  TextAlign align = TextAlign::TopLeftWrap;
  rt::Bytes skin;             // the kit's skin format; empty or malformed: the plain look
  IconGridSpec grid;          // IcoListboxEx
  std::vector<std::string> pages;  // SelectthefolderEx: its pages' names, page value 0 first
  std::int32_t currentPage = 0;    // SelectthefolderEx
  bool visible = true;
  bool enabled = true;
};

// A window: borderless, its picture drawn entirely by the kit's units.
struct WindowSpec {
  std::string id;
  std::int32_t x = 50, y = 50, width = 1000, height = 650;
  std::string title;  // the system's name of the window (taskbar); nothing draws it
  bool visible = true;
  std::vector<UnitSpec> units;  // creation order is painting order
};

// Unit event numbers.
inline constexpr int kEventClick = 0;           // ButtonEx
inline constexpr int kEventItemClick = 0;       // IcoListboxEx, argument 1 the item
inline constexpr int kEventItemMouseEnter = 8;  // IcoListboxEx, argument 1 the item
inline constexpr int kEventItemMouseLeave = 9;  // IcoListboxEx, argument 1 the item
inline constexpr int kEventMouseHover = 19;     // lists, argument 1: 1 on entry, 0 on exit

// Unit property numbers.
inline constexpr int kPropCursor = 13;       // IcoListboxEx: a Windows cursor id in 4 bytes
inline constexpr int kPropCurrent = 16;      // SelectthefolderEx page; lists current item
inline constexpr int kPropText = 20;         // LabelEx caption
inline constexpr int kPropScrollStyle = 26;  // IcoListboxEx: accepted and kept, no effect

// Windows cursor ids the kit knows; any other id shows the arrow.
inline constexpr std::int32_t kCursorArrow = 0x7F00;
inline constexpr std::int32_t kCursorHand = 0x7F89;

// Handlers of unit events take four integers; the kit calls them on the GUI thread.
using UnitEventHandler = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);

enum class Backend {
  Window,    // SDL2: a real window on the display
  Headless,  // the scene rendered into memory (see headless.h); no display needed
};

// Starts the kit's engine once, on the GUI thread. For Backend::Window it answers false and
// leaves the engine unstarted when there is no display. Calling it again changes nothing.
bool StartEngine(Backend backend);
bool EngineStarted();

// Creates a window and its units and shows it. False when the engine isn't started, the id is
// taken or empty, or a unit is malformed (an unknown page, a duplicate id).
bool CreateWindow(const WindowSpec& spec);
// Destroys the window; its units, controls and items go with it. From another thread than the
// GUI thread the GUI loop destroys it at its next turn.
bool DestroyWindow(std::string_view windowId);
bool WindowExists(std::string_view windowId);
// Destroys every window (the end of the program).
void DestroyAllWindows();
int WindowCount();

// Binds a unit event to a handler (nullptr unbinds). False for an unknown unit.
bool BindUnitEvent(const rt::UnitRef& unit, int event, UnitEventHandler handler);

// The unit's window handle (non-zero), 0 for an unknown unit.
std::int32_t UnitHandle(const rt::UnitRef& unit);

// Unit property writes; false when the unit or the property doesn't take that value.
bool SetUnitProperty(const rt::UnitRef& unit, int property, std::int32_t value);
bool SetUnitProperty(const rt::UnitRef& unit, int property, const rt::GbkText& value);
bool SetUnitProperty(const rt::UnitRef& unit, int property, const rt::Bytes& value);

// Runs the GUI loop on the calling thread (the one that started the engine) until no window is
// left: input, unit events, painting. With the headless backend it waits for input posted
// through headless.h and for the windows to go.
void RunLoop();

// Shows a modal message box (UTF-8) when a window system is up; false when none could be shown.
bool ShowMessageBox(const std::string& title, const std::string& text);

}  // namespace kit
