// The program's start, its window and the handlers of the window's own events.
#pragma once

#include <cstdint>

#include "platform/runtime/app/app.h"

namespace collector {

// Runs the program: the runtime, the globals, MainWindow, then the message loop until the
// window is closed. Always 0.
std::int32_t ProgramStart();
// As ProgramStart, with the handlers and runtime options given (for tests).
std::int32_t ProgramStart(std::span<const rt::Handler> handlers, rt::RuntimeOptions options);
void LoadStartWindow();
void OnBackClick(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
void OnHeroListMouseHover(std::int32_t entered, std::int32_t, std::int32_t, std::int32_t);
void OnSkinListMouseHover(std::int32_t entered, std::int32_t, std::int32_t, std::int32_t);

// Every handler the window template names, by name.
std::span<const rt::Handler> Handlers();

}  // namespace collector
