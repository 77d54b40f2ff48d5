// The program with two changes for the real-window test: no hero list is loaded (there is no
// site), the skin page is shown at start, and a worker sleeps for half a minute so that
// closing the window must not wait for it.
#include <chrono>
#include <thread>

#include "collector/program.h"
#include "collector/units.h"
#include "platform/runtime/app/app.h"
#include "web/directories.h"

namespace {

int Sleeper(std::intptr_t) {
  std::this_thread::sleep_for(std::chrono::seconds(30));
  return 0;
}

void OnCreated() {
  web::StartThread(Sleeper);
  rt::WriteUnitProperty(collector::kPages, collector::kPropCurrentPage, collector::kSkinPage);
}

int Start() {
  static std::vector<rt::Handler> handlers(collector::Handlers().begin(), collector::Handlers().end());
  for (auto& h : handlers)
    if (h.name == "OnMainWindowCreated") h = rt::Handler("OnMainWindowCreated", OnCreated);
  return collector::ProgramStart(handlers, {});
}

}  // namespace

int main() { rt::RunProgram(Start); }
