// The runtime's window services: start, window templates, the message loop, unit properties,
// exit routines, sound, and the end of the program.
//
//   // resources/: the template; collector/: the handlers and the start routine.
//   const rt::WindowTemplate& MainWindowTemplate() {
//     static const rt::WindowTemplate t{
//         .window = {.id = "MainWindow", .x = 50, .y = 50, .width = 1000, .height = 650,
//                    .units = {{.type = kit::UnitType::ButtonEx, .id = "按钮EX1", ...}}},
//         .bindings = {{"MainWindow", 0, "OnMainWindowCreated"},
//                      {"按钮EX1", 0, "OnBackClick"}}};
//     return t;
//   }
//   const rt::Handler kHandlers[] = {{"OnMainWindowCreated", OnMainWindowCreated},
//                                    {"OnBackClick", OnBackClick}};
//   int ProgramStart() {
//     rt::InitRuntime(MainWindowTemplate(), kHandlers);
//     rt::AddExitCallback(FreeGlobals);
//     rt::LoadWindow("MainWindow", {}, false);   // raises Created before it returns
//     rt::RunMessageLoop();                      // until the window is closed
//     return 0;
//   }
//   int main() { rt::RunProgram(ProgramStart); }  // exit routines, then the process ends
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/window.h"
#include "platform/runtime/types.h"
#include "platform/runtime/unit_ref.h"

namespace rt {

using UnitEventHandler = kit::UnitEventHandler;  // four ints, GUI thread
using WindowEventHandler = void (*)();           // the window's Created event
using ExitRoutine = void (*)(std::int32_t);      // its place in the list of exit routines

// One entry of the table that maps handler names to functions.
struct Handler {
  constexpr Handler(std::string_view n, UnitEventHandler f) : name(n), unitHandler(f) {}
  constexpr Handler(std::string_view n, WindowEventHandler f) : name(n), windowHandler(f) {}
  std::string_view name;
  UnitEventHandler unitHandler = nullptr;
  WindowEventHandler windowHandler = nullptr;
};

// Binds event `event` of `unit` to the handler named `handler`. A unit equal to the window's own
// id names the window: its event 0 is Created.
struct EventBinding {
  std::string unit;
  int event = 0;
  std::string handler;
};

// The stored form of a window: its units and its event bindings.
struct WindowTemplate {
  kit::WindowSpec window;
  std::vector<EventBinding> bindings;
};

inline constexpr int kEventCreated = 0;

enum class DisplayMode {
  Window,    // a real window; no display is fatal (a clear message, status 1)
  Headless,  // the kit's in-memory backend (tests)
};

struct RuntimeOptions {
  DisplayMode display = DisplayMode::Window;
};

// Readies the runtime on the GUI thread: the current directory becomes the program's directory
// (kept for GetRunDirectory), the kit's engine starts, and the templates are kept with every
// binding resolved. An unknown handler name or unit, or a handler of the wrong kind, is the
// run-time error. With no display the program says so on standard error and ends (status 1).
// Calling it again changes nothing.
void InitRuntime(std::span<const WindowTemplate> templates, std::span<const Handler> handlers,
                 RuntimeOptions options = {});
void InitRuntime(const WindowTemplate& window, std::span<const Handler> handlers,
                 RuntimeOptions options = {});

// Adds a routine to the exit routines (once, however often it is added). They run in the order
// added when the program ends.
void AddExitCallback(ExitRoutine routine);

// Creates the window of that id and its units from its template, shows it, and raises its
// Created event before returning. False when there is no such template or the window is
// already loaded. parent and modal are accepted; every window is top-level and non-modal.
bool LoadWindow(std::string_view windowId, OptionalParam<std::int32_t> parent = {},
                bool modal = false);

// Runs the message loop on the GUI thread until no window is left; returns at once when none is.
void RunMessageLoop();

// Unit property writes (see kit/window.h for the numbers); false when nothing was written.
bool WriteUnitProperty(const UnitRef& unit, int property, std::int32_t value);
bool WriteUnitProperty(const UnitRef& unit, int property, const GbkText& value);
bool WriteUnitProperty(const UnitRef& unit, int property, const Bytes& value);

// The unit's window handle, for kit::ControlGetBindControl; 0 for an unknown unit.
std::int32_t GetUnitHandle(const UnitRef& unit);

// Starts playing WAV bytes once and returns at once; a sound still playing is cut off. With no
// audio device, or bytes that are no WAV, nothing plays and nothing is printed. False then.
bool PlayMusic(const Bytes& wav);

// Runs the program: programStart on the calling thread (the GUI thread), then the end: windows
// still loaded are destroyed, the exit routines run, and the process ends with programStart's
// result without waiting for other threads and without running destructors under them.
[[noreturn]] void RunProgram(int (*programStart)());

// The end alone, as RunProgram does it after programStart returns.
[[noreturn]] void EndProgram(int status);

}  // namespace rt
