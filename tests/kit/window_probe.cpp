// A small program on the runtime and the window backend, for the real-window test: a window like
// the main window with one button; a click on it is reported and closes the window. Started with
// "error" it raises the run-time error once its window is up.
#include <cstdio>
#include <cstring>

#include "platform/kit/window.h"
#include "platform/runtime/app/app.h"
#include "platform/runtime/error.h"
#include "tests/kit/scene.h"

namespace {

bool raiseError = false;

void OnCreated() { std::printf("created\n"); }

void OnButtonClick(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  std::printf("clicked\n");
  std::fflush(stdout);
  kit::DestroyWindow("ProbeWindow");
}

void OnExit(std::int32_t) { std::printf("exit routine\n"); }

int Start() {
  rt::WindowTemplate t;
  t.window = kittest::Scene("ProbeWindow");
  t.window.title = "kit window probe";
  kit::UnitSpec button = kittest::Unit(kit::UnitType::ButtonEx, "按钮", "", 100, 100, 120, 40);
  button.skin = kittest::Skin("默认皮肤按钮", {kittest::SolidPng(120, 40, kittest::kButtonNormal),
                                               kittest::SolidPng(120, 40, kittest::kButtonLit)});
  t.window.units.push_back(button);
  t.bindings = {{"ProbeWindow", rt::kEventCreated, "OnCreated"}, {"按钮", kit::kEventClick, "OnButtonClick"}};
  static const rt::Handler handlers[] = {{"OnCreated", OnCreated}, {"OnButtonClick", OnButtonClick}};
  rt::InitRuntime(t, handlers);
  rt::AddExitCallback(OnExit);
  rt::LoadWindow("ProbeWindow");
  std::fflush(stdout);
  if (raiseError) rt::RaiseRuntimeError(rt::RuntimeErrorCode::BadArgument, "probe");
  rt::RunMessageLoop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  raiseError = argc > 1 && std::strcmp(argv[1], "error") == 0;
  rt::RunProgram(Start);
}
