// Workers driving labels, rows and pictures while the GUI thread paints and takes input; and
// workers still calling after the window is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/kit/headless.h"
#include "platform/kit/kit.h"
#include "tests/kit/scene.h"

namespace {

using namespace kittest;
namespace hl = kit::headless;

// Stresses the kit's commands from several threads at once. Worker loops over label, list and grid
// calls on one shared window, ignoring their results because other workers, or the window's
// closing, can invalidate its rows at any moment. The first test paints and sends input meanwhile,
// then checks that no pictures are left over; the second closes the window under running workers
// and checks what late calls return.
std::atomic<int> hovers{0};
void OnHover(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { ++hovers; }

// What a loader does: labels, a row with a picture, a text and a button, and the row cleared now
// and then; pictures loaded and let go.
void Worker(const std::string& id, int seed, int rounds, const rt::Bytes& jpeg, const rt::Bytes& png,
            const std::atomic<bool>* stop) {
  const rt::UnitRef label{id, "标签英雄总数量"}, list{id, "列表框EX1"}, grid{id, "图标列表框资源加载"};
  // A null stop means the full number of rounds; otherwise the flag is read between rounds, so a
  // round once begun runs to its end.
  for (int i = 0; i < rounds && !(stop && stop->load()); ++i) {
    kit::SetUnitProperty(label, kit::kPropText, rt::Gbk("正在加载当前英雄数：" + std::to_string(i)));
    const kit::KitControl ctl = kit::ControlGetBindControl(kit::UnitHandle(list));
    // With 120 rounds this happens at 0, 50 and 100. Index -1 removes the whole list, including
    // rows other workers are still filling.
    if (i % 50 == 0) {
      kit::DeleteItem_ListboxEx(list, -1);
      kit::ControlInsertElem(ctl, 1, -1, -1, 3);
      kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 0, 0, 0, 8, {}, {}, 260, 110);
      kit::ControlSetElemAttribute_Text(ctl, 1, -1, 1, {}, {}, 9, {}, {}, 200, 50, {},
                                        FontBlock(u"微软雅黑", 15, 1), 13);
      kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 2, 0, 0, 9, 190, {}, 70, 70);
    }
    const std::int32_t row = kit::InsertItem_ListboxEx(list, -1, 1, {}, {}, {}, {}, 140);
    // The JPEG is used when i + seed divides by 3, so seed 1 takes it in rounds 2, 5, 8, which
    // staggers neighbouring workers.
    const kit::KitImageHandle pic = kit::LoadImageEx((i + seed) % 3 ? png : jpeg);
    kit::ControlSetElemData_Imsge(ctl, 1, row, -1, 0, 0, 1, 0, pic);
    // Gives up the caller's reference; a row that took the picture holds its own.
    kit::DestroyImageEx(pic);
    kit::ControlSetElemData_Text(ctl, 1, row, -1, 1, {}, 1, 0, rt::Gbk("皮肤"), 0xFFAF7631);
    kit::ControlSetElemData_Imsge(ctl, 1, row, -1, 2, {}, 1, 0, png);
    kit::ControlGetElemData_Text(ctl, 1, row, -1, 1, 4);
    kit::GetItemCount_ListboxEx(list);
    const kit::KitControl g = kit::ControlGetBindControl(kit::UnitHandle(grid));
    if (i == 0) kit::ControlInsertElem(g, 1, -1, -1, 1);
    const std::int32_t item = kit::InsertItem_IcoListboxEx(grid, -1, 1);
    kit::ControlSetElemData_Imsge(g, 1, item, -1, 0, {}, 1, 0, png);
    kit::SetUnitProperty(grid, kit::kPropCursor, rt::Bytes("\x89\x7F\x00\x00", 4));
  }
}

class Threads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(kit::StartEngine(kit::Backend::Headless)); }
  rt::Bytes jpeg_ = Jpeg(1920, 882, {0xFF2040C0, 0xFFC04020});
  rt::Bytes png_ = SolidPng(70, 70, 0xFF16C4AF);
};

TEST_F(Threads, WorkersChangeUnitsWhileTheGuiThreadPaints) {
  const std::string id = "ThreadsPaint";
  // Counted before the window exists, so the final comparison covers whatever the window came to
  // hold.
  const int before = hl::LivePictureCount();
  ASSERT_TRUE(kit::CreateWindow(Scene(id)));
  kit::BindUnitEvent({id, "列表框EX1"}, kit::kEventMouseHover, OnHover);
  // Brings up the list's page, so the rows being changed are also the ones painted and hovered;
  // the label and grid change while hidden.
  kit::SetUnitProperty({id, "选择夹EX1"}, kit::kPropCurrent, 1);
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      Worker(id, t, 120, jpeg_, png_, nullptr);
      ++done;
    });
  }
  hl::Frame frame;
  int frames = 0;
  while (done.load() < 4) {
    ASSERT_TRUE(hl::RenderInto(id, frame));
    hl::MouseMove(id, 100 + frames % 800, 300);
    hl::Wheel(id, 500, 300, frames % 2 ? 1 : -1);
    // Leaving lets the next MouseMove enter the list afresh and raise the hover event again.
    hl::MouseLeaveWindow(id);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a frame's pace, not a spin
  }
  for (auto& w : workers) w.join();
  EXPECT_GT(frames, 0);
  EXPECT_GT(hovers.load(), 0);
  // Holds whatever the interleaving: the worker that clears last does so in round 100 at the
  // latest and then adds rows itself.
  EXPECT_GT(kit::GetItemCount_ListboxEx({id, "列表框EX1"}), 0);
  kit::DestroyWindow(id);
  EXPECT_EQ(hl::LivePictureCount(), before);
}

TEST_F(Threads, CommandsAfterTheWindowIsGoneDoNothing) {
  const std::string id = "ThreadsGone";
  ASSERT_TRUE(kit::CreateWindow(Scene(id)));
  // Taken while the window lives, to try a stale handle after it is gone.
  const kit::KitControl ctl = kit::ControlGetBindControl(kit::UnitHandle({id, "列表框EX1"}));
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  // The round count is effectively endless; stop ends these workers.
  for (int t = 0; t < 3; ++t) workers.emplace_back([&, t] { Worker(id, t, 1 << 30, jpeg_, png_, &stop); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Closed the way the GUI loop closes it, while the workers keep going.
  hl::PostClose(id);
  // The close is already posted when the loop starts, and join returns only once RunLoop has
  // ended.
  std::thread gui([] { kit::RunLoop(); });
  gui.join();
  EXPECT_FALSE(kit::WindowExists(id));
  // Gives the workers time to call into the closed window before they are stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  for (auto& w : workers) w.join();
  EXPECT_EQ(kit::InsertItem_ListboxEx({id, "列表框EX1"}, -1, 1), -1);
  EXPECT_EQ(kit::ControlSetElemData_Text(ctl, 1, 0, -1, 1, {}, 1, 0, "x", 0), 0);
  EXPECT_EQ(kit::GetItemCount_ListboxEx({id, "列表框EX1"}), 0);
  EXPECT_FALSE(kit::SetUnitProperty({id, "标签英雄总数量"}, kit::kPropText, rt::GbkText("x")));
  EXPECT_EQ(kit::UnitHandle({id, "列表框EX1"}), 0);
}

}  // namespace
