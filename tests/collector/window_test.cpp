// MainWindow as the headless kit paints it: the title strip, both pages with their labels and
// buttons, the back button, and the focus handlers. Screenshots go to SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "collector/globals.h"
#include "collector/hero_list.h"
#include "collector/program.h"
#include "collector/units.h"
#include "platform/kit/headless.h"
#include "platform/kit/kit.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/commands.h"
#include "resources/main_window.h"
#include "tests/kit/pictures.h"

using namespace collector;
using kit::headless::Frame;
using kit::headless::Render;

namespace {

void NoHeroListOnCreate() {}
// A hero click without the site: only the switch to the skin page.
void ShowSkinPage(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  rt::WriteUnitProperty(kPages, kPropCurrentPage, kSkinPage);
}

std::uint32_t Rgb(std::uint32_t p) { return p & 0xFFFFFF; }

bool Near(std::uint32_t p, std::uint32_t rgb, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// Where the ink of one colour lies in a box of the frame.
struct Ink {
  int count = 0;
  int minX = 1 << 30, minY = 1 << 30;
  double cx = 0, cy = 0;
};
Ink InkIn(const Frame& f, int x0, int y0, int w, int h, std::uint32_t rgb, int tolerance = 40) {
  Ink ink;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (Near(f.At(x, y), rgb, tolerance)) {
        ++ink.count;
        ink.minX = std::min(ink.minX, x);
        ink.minY = std::min(ink.minY, y);
        ink.cx += x;
        ink.cy += y;
      }
  if (ink.count) {
    ink.cx /= ink.count;
    ink.cy /= ink.count;
  }
  return ink;
}

// A label's box in window coordinates: the page container lies at 5,50.
struct Box {
  int x, y, w, h;
};
constexpr Box kHeroCountBox{5 + 8, 50 + 8, 155, 24};
constexpr Box kSkinCountBox{5 + 56, 50 + 11, 155, 24};
constexpr Box kSkinProgressBox{5 + 186, 50 + 11, 211, 24};
constexpr Box kHeadingBoxes[] = {{5 + 89, 50 + 49, 83, 24}, {5 + 447, 50 + 49, 83, 24},
                                 {5 + 639, 50 + 49, 83, 24}, {5 + 833, 50 + 49, 83, 24}};
constexpr std::uint32_t kCounter = 0xAF7631, kHeading = 0x545454;
constexpr Box rows{8, 128, 970, 500};  // the skin list's rows
// The first hero's icon centre; on the skin page the same spot lies on the first row.
constexpr int kHeroX = 8 + 27 + 45, kHeroY = 93 + 45;
constexpr int kBackX = 26, kBackY = 70;  // 按钮EX1

bool SameBox(const Frame& a, const Frame& b, Box box) {
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

class MainWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static std::vector<rt::Handler> handlers(Handlers().begin(), Handlers().end());
    for (auto& h : handlers)
      if (h.name == "OnMainWindowCreated") h = rt::Handler("OnMainWindowCreated", NoHeroListOnCreate);
      else if (h.name == "OnHeroItemClick") h = rt::Handler("OnHeroItemClick", ShowSkinPage);
    rt::InitRuntime(resources::MainWindowTemplate(), handlers, {.display = rt::DisplayMode::Headless});
  }
  void SetUp() override {
    InitGlobals();
    ASSERT_TRUE(rt::LoadWindow(kMainWindow));
  }
  void TearDown() override { kit::DestroyWindow(kMainWindow); }
  // Hero items as the hero list makes them: icon, name, hover shade (shown on entering).
  static void FillHeroGrid(int count) {
    const kit::KitControl ctl = kit::ControlGetBindControl(rt::GetUnitHandle(kHeroGrid));
    heroListControl.store(ctl);
    kit::ControlInsertElem(ctl, 1, -1, -1, 3);
    kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 0, 0, 0, 0, 0, 0, 90, 90, 0);
    kit::ControlSetElemAttribute_Text(ctl, 1, -1, 1, 0, 0, 17, 0, 0, 100, 30, 0, rt::Bytes(), 13);
    kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 2, 0, 0, 0, 0, 0, 90, 90, 0);
    const rt::Bytes icon = kittest::SolidPng(90, 90, 0xFF3366AA);
    for (int i = 0; i < count; ++i) {
      const int item = kit::InsertItem_IcoListboxEx(kHeroGrid, -1, 1);
      kit::ControlSetElemData_Imsge(ctl, 1, item, -1, 0, 0, 1, 0, icon);
    }
  }
  // Skin rows of text only, enough to scroll.
  static void FillSkinList(int rows) {
    const kit::KitControl ctl = kit::ControlGetBindControl(rt::GetUnitHandle(kSkinList));
    kit::ControlInsertElem(ctl, 1, -1, -1, 1);
    kit::ControlSetElemAttribute_Text(ctl, 1, -1, 0, 0, 0, 9, 0, 0, 200, 50, 0, rt::Bytes(), 13);
    for (int i = 0; i < rows; ++i) {
      const int row = kit::InsertItem_ListboxEx(kSkinList, -1, 1, {}, {}, {}, {}, 140);
      kit::ControlSetElemData_Text(ctl, 1, row, -1, 0, 0, 1, 0, rt::ToText(i), 0);
    }
  }
  void Save(const Frame& f, const char* name) {
    const std::filesystem::path dir = SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    f.SavePng((dir / name).string());
  }
};

TEST_F(MainWindow, HeroPageAtStart) {
  const Frame f = Render(kMainWindow);
  ASSERT_EQ(f.width, 1000);
  ASSERT_EQ(f.height, 650);
  Save(f, "main_window_hero_page.png");
  // The title strip and the ground; the title in white at the strip's left.
  EXPECT_EQ(Rgb(f.At(500, 10)), 0x2A2A2Au);
  EXPECT_EQ(Rgb(f.At(500, 45)), 0x2A2A2Au);
  EXPECT_EQ(Rgb(f.At(990, 640)), 0xF0F0F1u);
  const Ink title = InkIn(f, 0, 0, 400, 46, 0xFFFFFF);
  EXPECT_GT(title.count, 100);
  EXPECT_GE(title.minX, 21);
  EXPECT_GE(title.minY, 14);
  // The counter label's text starts at its box's top-left corner, in its colour.
  const Ink counter = InkIn(f, kHeroCountBox.x, kHeroCountBox.y, kHeroCountBox.w, kHeroCountBox.h, kCounter);
  EXPECT_GT(counter.count, 60);
  EXPECT_LT(counter.minX, kHeroCountBox.x + 6);
  EXPECT_LT(counter.minY, kHeroCountBox.y + 8);
  // No skin-page unit shows here: no back button, no headings.
  EXPECT_EQ(InkIn(f, 11, 55, 30, 30, 0xCD7032, 8).count, 0);
  EXPECT_EQ(InkIn(f, kHeadingBoxes[0].x, kHeadingBoxes[0].y, 83, 24, kHeading).count, 0);
}

TEST_F(MainWindow, SkinPageHeadingsAndButtons) {
  rt::WriteUnitProperty(kPages, kPropCurrentPage, kSkinPage);
  const Frame f = Render(kMainWindow);
  Save(f, "main_window_skin_page.png");
  for (const Box& b : kHeadingBoxes) {
    const Ink heading = InkIn(f, b.x, b.y, b.w, b.h, kHeading);
    EXPECT_GT(heading.count, 40) << b.x;
    EXPECT_NEAR(heading.cx, b.x + b.w / 2.0, 6) << b.x;  // centred both ways
    EXPECT_NEAR(heading.cy, b.y + b.h / 2.0, 6) << b.x;
  }
  EXPECT_GT(InkIn(f, kSkinCountBox.x, kSkinCountBox.y, kSkinCountBox.w, kSkinCountBox.h, kCounter).count, 60);
  // The back button's disc and the download-all button's face, then its hovered face.
  EXPECT_TRUE(Near(f.At(14, 70), 0xCD7032, 8)) << std::hex << f.At(14, 70);
  EXPECT_TRUE(Near(f.At(838, 73), 0xBB7E59, 8)) << std::hex << f.At(838, 73);
  kit::headless::MouseMove(kMainWindow, 838, 73);
  EXPECT_TRUE(Near(Render(kMainWindow).At(838, 73), 0xD1916A, 8));
}

TEST_F(MainWindow, BackButtonShowsTheHeroPageAndResetsTheSkinLabels) {
  rt::WriteUnitProperty(kPages, kPropCurrentPage, kSkinPage);
  const Frame fresh = Render(kMainWindow);
  rt::WriteUnitProperty(kSkinCountLabel, kPropText, rt::Gbk("皮肤总数量：12"));
  rt::WriteUnitProperty(kSkinProgressLabel, kPropText, rt::Gbk("加载完毕！"));
  ASSERT_FALSE(SameBox(Render(kMainWindow), fresh, kSkinCountBox));

  kit::headless::Click(kMainWindow, 26, 70);  // 按钮EX1
  const Frame hero = Render(kMainWindow);
  EXPECT_EQ(InkIn(hero, 11, 55, 30, 30, 0xCD7032, 8).count, 0);
  EXPECT_GT(InkIn(hero, kHeroCountBox.x, kHeroCountBox.y, kHeroCountBox.w, kHeroCountBox.h, kCounter).count, 60);

  rt::WriteUnitProperty(kPages, kPropCurrentPage, kSkinPage);
  const Frame back = Render(kMainWindow);
  EXPECT_TRUE(SameBox(back, fresh, kSkinCountBox));
  EXPECT_TRUE(SameBox(back, fresh, kSkinProgressBox));
}

TEST_F(MainWindow, PointerEnteringAListGivesItTheKeyboardFocus) {
  rt::WriteUnitProperty(kPages, kPropCurrentPage, kSkinPage);
  FillSkinList(12);
  // The wheel away from every list scrolls only the list that has the focus.
  const Frame before = Render(kMainWindow);
  kit::headless::Wheel(kMainWindow, 500, 30, -3);
  ASSERT_TRUE(SameBox(Render(kMainWindow), before, rows));

  kit::headless::MouseMove(kMainWindow, 500, 300);  // into 列表框EX1
  kit::headless::MouseMove(kMainWindow, 500, 30);   // and out again, onto the title strip
  kit::headless::Wheel(kMainWindow, 500, 30, -3);
  EXPECT_FALSE(SameBox(Render(kMainWindow), before, rows));
}

// The pointer rests while the page under it changes: what it was on is left, what it is now
// on is entered, without a motion.
TEST_F(MainWindow, AHeroClickLeavesTheGridAndEntersTheSkinListUnderThePointer) {
  FillHeroGrid(3);
  FillSkinList(12);
  kit::headless::MouseMove(kMainWindow, kHeroX, kHeroY);
  ASSERT_EQ(kit::headless::CurrentCursor(kMainWindow), kCursorHand);
  kit::headless::Click(kMainWindow, kHeroX, kHeroY);
  EXPECT_EQ(kit::headless::CurrentCursor(kMainWindow), kCursorArrow);
  const Frame skins = Render(kMainWindow);
  kit::headless::Wheel(kMainWindow, kHeroX, kHeroY, -2);
  EXPECT_FALSE(SameBox(Render(kMainWindow), skins, rows)) << "the wheel didn't reach the list";
  // And it has the focus: the wheel over the title strip scrolls it back.
  kit::headless::MouseLeaveWindow(kMainWindow);
  kit::headless::Wheel(kMainWindow, 500, 30, 2);
  kit::headless::MouseMove(kMainWindow, kHeroX, kHeroY);  // the same row lit as before
  EXPECT_TRUE(SameBox(Render(kMainWindow), skins, rows)) << "the list has no focus";
}

TEST_F(MainWindow, BackLeavesTheSkinPageAsTheHeroWasLeft) {
  FillHeroGrid(3);
  const Frame plain = Render(kMainWindow);
  kit::headless::MouseMove(kMainWindow, kHeroX, kHeroY);
  ASSERT_NE(Render(kMainWindow).At(kHeroX, kHeroY), plain.At(kHeroX, kHeroY)) << "no shade";
  kit::headless::Click(kMainWindow, kHeroX, kHeroY);
  kit::headless::MouseMove(kMainWindow, kBackX, kBackY);
  kit::headless::Click(kMainWindow, kBackX, kBackY);
  // On the hero page the pointer rests on nothing: the hero is unshaded, the cursor the arrow.
  const Frame hero = Render(kMainWindow);
  EXPECT_EQ(Rgb(hero.At(kHeroX, kHeroY)), Rgb(plain.At(kHeroX, kHeroY)))
      << std::hex << hero.At(kHeroX, kHeroY);
  EXPECT_EQ(kit::headless::CurrentCursor(kMainWindow), kCursorArrow);
  // The next skin page shows the back button in its normal state.
  kit::headless::MouseMove(kMainWindow, kHeroX, kHeroY);
  kit::headless::Click(kMainWindow, kHeroX, kHeroY);
  const std::uint32_t back = Render(kMainWindow).At(14, 70);
  EXPECT_TRUE(Near(back, 0xCD7032, 8)) << std::hex << back;
}

}  // namespace
