// The runtime's window services: the start, window templates with their bindings, the message
// loop and the end. Each run of the runtime is a process of its own (death-test children).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "platform/kit/headless.h"
#include "platform/kit/kit.h"
#include "platform/runtime/app/app.h"
#include "platform/runtime/files.h"
#include "tests/kit/scene.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
namespace hl = kit::headless;

// Starts, runs and ends the runtime in child processes and judges each one by its exit code and by
// what it wrote to stderr. Init hands the runtime a window template and the handler table, and the
// handlers and exit callbacks log as they are called, so the log records the order of events.
// Start is the whole program of the longest run: it initialises, registers the exit callbacks,
// loads the window, clicks, and loops until the window closes. The globals here feed that log and
// begin fresh in each child.
bool created = false;
int exitACalls = 0;

void OnCreated() {
  created = true;
  std::fprintf(stderr, "created\n");
}
void OnClick(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  rt::WriteUnitProperty({"AppWin", "标签英雄总数量"}, kit::kPropText, rt::Gbk("已点击"));
  std::fprintf(stderr, "click\n");
}
void ExitA(std::int32_t place) {
  ++exitACalls;
  std::fprintf(stderr, "exitA %d\n", place);
}
// The count proves the order: "exitB 2 after 1" means ExitA had been called once, in place 1,
// before ExitB was called in place 2.
void ExitB(std::int32_t place) { std::fprintf(stderr, "exitB %d after %d\n", place, exitACalls); }

// Bindings refer to a handler by the name given here. The two functions differ in signature, and
// the runtime must refuse a binding whose event doesn't suit the handler's arguments.
const rt::Handler kHandlers[] = {{"OnCreated", OnCreated}, {"OnClick", OnClick}};

rt::WindowTemplate Template(std::vector<rt::EventBinding> bindings) {
  rt::WindowTemplate t;
  t.window = kittest::Scene("AppWin");
  t.bindings = std::move(bindings);
  return t;
}
const rt::WindowTemplate& Good() {
  static const rt::WindowTemplate t =
      Template({{"AppWin", rt::kEventCreated, "OnCreated"}, {"按钮EX1", kit::kEventClick, "OnClick"}});
  return t;
}

void Init(const rt::WindowTemplate& t) {
  rt::InitRuntime(t, kHandlers, {.display = rt::DisplayMode::Headless});
}

// Stays false in the parent test process, which also destroys noisy when it ends, so the line can
// come just from a process that ran Start. Its absence shows that the program ended without
// running static destructors.
bool started = false;
struct Noisy {
  ~Noisy() {
    if (started) std::fprintf(stderr, "static destructor\n");
  }
} noisy;

int Start() {
  started = true;
  Init(Good());
  rt::AddExitCallback(ExitA);
  rt::AddExitCallback(ExitB);
  rt::AddExitCallback(ExitA);  // once only
  // OnCreated has to run inside this call: the expected log has "created" before "loaded 1 created
  // 1".
  const bool loaded = rt::LoadWindow("AppWin", {}, false);
  std::fprintf(stderr, "loaded %d created %d\n", loaded, created);
  // Pages count from 0, so 1 is the second page. It must be current before the click, because the
  // button meant is on it.
  rt::WriteUnitProperty({"AppWin", "选择夹EX1"}, kit::kPropCurrent, 1);
  hl::Click("AppWin", 20, 60);  // the back button on the second page
  // Detached and endless, so the program must be able to end while this thread still runs; an
  // ending that waited for it would hang.
  std::thread([] {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));  // a worker that never ends
  }).detach();
  // The close comes from another thread, and the 20 ms give the main thread time to enter the
  // loop. Without it the window would stay open and the loop would have no reason to return.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    hl::PostClose("AppWin");
  }).detach();
  rt::RunMessageLoop();
  std::fprintf(stderr, "loop ended, windows %d\n", kit::WindowCount());
  return 7;
}

class App : public ::testing::Test {
 protected:
  // In this style each child runs the test binary anew up to its death statement, instead of
  // carrying on from a fork of the parent.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(App, StartLoopAndEndInTheirOrder) {
  // One unbroken substring pins the order of all the lines, and 7 is the return value of Start
  // carried through as the exit code.
  EXPECT_EXIT(rt::RunProgram(Start), ::testing::ExitedWithCode(7),
              AllOf(HasSubstr("created\nloaded 1 created 1\nclick\nloop ended, windows 0\n"
                              "exitA 1\nexitB 2 after 1\n"),
                    Not(HasSubstr("static destructor"))));
}

TEST_F(App, BindingsThatNameNothingAreTheRuntimeError) {
  // The first half of each pair is the name that the error message must contain.
  const std::vector<std::pair<const char*, rt::WindowTemplate>> cases = {
      {"NoSuchHandler", Template({{"按钮EX1", 0, "NoSuchHandler"}})},
      {"NoSuchUnit", Template({{"NoSuchUnit", 0, "OnClick"}})},
      {"OnClick", Template({{"AppWin", rt::kEventCreated, "OnClick"}})},    // wrong kind
      {"OnCreated", Template({{"按钮EX1", kit::kEventClick, "OnCreated"}})},  // wrong kind
  };
  for (const auto& [name, t] : cases) {
    EXPECT_EXIT(Init(t), ::testing::ExitedWithCode(70), HasSubstr(name)) << name;
  }
}

TEST_F(App, NoDisplayIsSaidAndEndsTheProgram) {
  EXPECT_EXIT(
      {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        rt::InitRuntime(Good(), kHandlers);
      },
      ::testing::ExitedWithCode(1), HasSubstr("No display"));
}

TEST_F(App, UnitsAreReachedThroughTheRuntime) {
  EXPECT_EXIT(
      {
        auto check = [](bool ok, const char* what) {
          // A gtest failure recorded in the child would not reach the parent, so a failed check
          // exits with 1 where 0 is expected.
          if (!ok) {
            std::fprintf(stderr, "FAILED %s\n", what);
            std::_Exit(1);
          }
        };
        check(!rt::LoadWindow("AppWin"), "no window before the runtime is ready");
        rt::RunMessageLoop();  // no window: returns at once
        Init(Good());
        char cwd[4096];
        check(::getcwd(cwd, sizeof cwd) && rt::Gbk(cwd) == rt::GetRunDirectory(),
              "the current directory is the program's");
        check(!rt::LoadWindow("Other"), "unknown window");
        check(rt::LoadWindow("AppWin"), "load");
        check(!rt::LoadWindow("AppWin"), "loaded twice");
        const std::int32_t list = rt::GetUnitHandle({"AppWin", "列表框EX1"});
        check(list != 0 && kit::ControlGetBindControl(list) != 0, "list control");
        check(rt::GetUnitHandle({"AppWin", "nope"}) == 0, "unknown unit");
        const hl::Frame before = hl::Render("AppWin");
        const auto inkBefore = std::count(before.pixels.begin(), before.pixels.end(), kittest::kCounter);
        check(rt::WriteUnitProperty({"AppWin", "标签英雄总数量"}, kit::kPropText,
                                    rt::Gbk("英雄总数量：123456")),
              "label text");
        const hl::Frame f = hl::Render("AppWin");
        check(std::count(f.pixels.begin(), f.pixels.end(), kittest::kCounter) > inkBefore,
              "the longer text is painted");
        check(rt::WriteUnitProperty({"AppWin", "图标列表框资源加载"}, kit::kPropScrollStyle, 16),
              "property 26 is accepted");
        check(!rt::WriteUnitProperty({"AppWin", "标签英雄总数量"}, kit::kPropCursor,
                                     rt::Bytes("\x89\x7F\x00\x00", 4)),
              "a label takes no cursor");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
