/*
 * Drives the kit's engine from one process-wide record of window templates and exit routines,
 * guarded by a mutex. InitRuntime turns handler names into function pointers up front, so
 * LoadWindow only creates the window, binds those pointers and calls the Created handler.
 * InitRuntime has to come first: until it has stored the templates, LoadWindow finds none and
 * returns false. EndProgram destroys the windows, runs the exit routines and leaves the process
 * directly.
 */
#include "platform/runtime/app/app.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/runtime/files.h"

namespace rt {
namespace {

// A template with its bindings resolved. `created` stays null when no binding names the window
// itself.
struct LoadedTemplate {
  WindowTemplate tpl;
  WindowEventHandler created = nullptr;
  struct UnitBinding {
    std::string unit;
    int event;
    UnitEventHandler handler;
  };
  std::vector<UnitBinding> unitBindings;
};

struct Runtime {
  std::mutex m;
  bool initialised = false;
  std::map<std::string, LoadedTemplate, std::less<>> templates;
  std::vector<ExitRoutine> exitRoutines;
};

Runtime& R() {
  static Runtime* r = new Runtime;  // never destroyed: workers may outlive the end
  return *r;
}

// The first entry wins when a name occurs twice. The result points into the caller's table, so
// Resolve copies the function pointer out of it.
const Handler* FindHandler(std::span<const Handler> handlers, std::string_view name) {
  for (const Handler& h : handlers) {
    if (h.name == name) return &h;
  }
  return nullptr;
}

LoadedTemplate Resolve(const WindowTemplate& t, std::span<const Handler> handlers) {
  LoadedTemplate out;
  out.tpl = t;
  for (const EventBinding& b : t.bindings) {
    const Handler* h = FindHandler(handlers, b.handler);
    if (!h) RaiseRuntimeError(RuntimeErrorCode::MissingPlatformFunction, "事件处理子程序 " + b.handler);
    // The window's id is tested before the units. {"MainWindow", 0, ...} sets `created`, while
    // event 1 on the same id is an error.
    if (b.unit == t.window.id) {
      if (b.event != kEventCreated || !h->windowHandler) {
        RaiseRuntimeError(RuntimeErrorCode::BadArgument, "窗口事件 " + std::to_string(b.event) + " → " + b.handler);
      }
      out.created = h->windowHandler;
      continue;
    }
    const bool known = std::any_of(t.window.units.begin(), t.window.units.end(),
                                   [&](const kit::UnitSpec& u) { return u.id == b.unit; });
    if (!known) RaiseRuntimeError(RuntimeErrorCode::BadArgument, "组件 " + b.unit);
    if (!h->unitHandler) RaiseRuntimeError(RuntimeErrorCode::BadArgument, "组件事件 → " + b.handler);
    out.unitBindings.push_back({b.unit, b.event, h->unitHandler});
  }
  return out;
}

void PresentRuntimeError(const std::string& report) { kit::ShowMessageBox("运行时错误", report); }

}  // namespace

void InitRuntime(std::span<const WindowTemplate> templates, std::span<const Handler> handlers,
                 RuntimeOptions options) {
  {
    // This block ends before the function locks the same non-recursive mutex again further down.
    std::lock_guard lock(R().m);
    if (R().initialised) return;
  }
  const std::string dir = Utf8(GetRunDirectory());
  // A failed change of directory is reported but doesn't stop the start.
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "cannot enter the program's directory %s\n", dir.c_str());
  }
  const kit::Backend backend =
      options.display == DisplayMode::Window ? kit::Backend::Window : kit::Backend::Headless;
  if (!kit::StartEngine(backend)) {
    std::fprintf(stderr,
                 "No display: the window can't be shown (DISPLAY is not set or its X server "
                 "can't be reached). 没有可用的显示器，程序无法显示窗口。\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
  // Resolved into a local map first, so the shared record changes only after every template has
  // passed. A repeated window id keeps the later template.
  std::map<std::string, LoadedTemplate, std::less<>> resolved;
  for (const WindowTemplate& t : templates) resolved[t.window.id] = Resolve(t, handlers);
  SetRuntimeErrorPresenter(PresentRuntimeError);
  std::lock_guard lock(R().m);
  R().templates = std::move(resolved);
  R().initialised = true;
}

void InitRuntime(const WindowTemplate& window, std::span<const Handler> handlers,
                 RuntimeOptions options) {
  InitRuntime(std::span<const WindowTemplate>(&window, 1), handlers, options);
}

// A null routine is ignored. A repeated one keeps its first place, and so the number it is called
// with.
void AddExitCallback(ExitRoutine routine) {
  if (!routine) return;
  std::lock_guard lock(R().m);
  auto& list = R().exitRoutines;
  if (std::find(list.begin(), list.end(), routine) == list.end()) list.push_back(routine);
}

bool LoadWindow(std::string_view windowId, OptionalParam<std::int32_t>, bool) {
  const LoadedTemplate* t = nullptr;
  {
    // The lock covers only the lookup, so a Created handler can itself call LoadWindow without
    // deadlock.
    std::lock_guard lock(R().m);
    auto it = R().templates.find(windowId);
    if (it == R().templates.end()) return false;
    t = &it->second;  // templates are never changed after InitRuntime
  }
  if (!kit::CreateWindow(t->tpl.window)) return false;
  // Units are bound before `created` runs, so the window's handlers are in place when that code
  // starts.
  for (const auto& b : t->unitBindings) {
    kit::BindUnitEvent({t->tpl.window.id, b.unit}, b.event, b.handler);
  }
  if (t->created) t->created();
  return true;
}

void RunMessageLoop() { kit::RunLoop(); }

bool WriteUnitProperty(const UnitRef& unit, int property, std::int32_t value) {
  return kit::SetUnitProperty(unit, property, value);
}
bool WriteUnitProperty(const UnitRef& unit, int property, const GbkText& value) {
  return kit::SetUnitProperty(unit, property, value);
}
bool WriteUnitProperty(const UnitRef& unit, int property, const Bytes& value) {
  return kit::SetUnitProperty(unit, property, value);
}

std::int32_t GetUnitHandle(const UnitRef& unit) { return kit::UnitHandle(unit); }

void EndProgram(int status) {
  kit::DestroyAllWindows();
  std::vector<ExitRoutine> routines;
  {
    std::lock_guard lock(R().m);
    // Runs from a copy, without the lock: a routine may call AddExitCallback, but what it adds
    // then isn't run.
    routines = R().exitRoutines;
  }
  // Numbers start at 1: three routines receive 1, 2 and 3.
  for (std::size_t i = 0; i < routines.size(); ++i) routines[i](static_cast<std::int32_t>(i + 1));
  // std::_Exit needn't flush stdio buffers, so all output streams are flushed here.
  std::fflush(nullptr);
  // Workers may still run: no destructors of statics under them, no waiting for them.
  std::_Exit(status);
}

void RunProgram(int (*programStart)()) { EndProgram(programStart()); }

}  // namespace rt
