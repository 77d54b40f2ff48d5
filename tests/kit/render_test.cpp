// The kit painted headless: pixel probes at the units of a window like the main window, and
// input delivered through the backend reaching the bound handlers and element routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/kit/geometry.h"
#include "platform/kit/headless.h"
#include "platform/kit/kit.h"
#include "tests/kit/scene.h"

namespace {

using namespace kittest;
namespace hl = kit::headless;

struct Recorded {
  int event;
  std::int32_t arg;
  friend bool operator==(const Recorded&, const Recorded&) = default;
};
std::vector<Recorded> events;
std::vector<std::array<std::int32_t, 9>> routineCalls;

template <int Event>
void Record(std::int32_t a, std::int32_t, std::int32_t, std::int32_t) {
  events.push_back({Event, a});
}

std::int32_t RecordRoutine(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                           std::int32_t e, std::int32_t f, std::int32_t g, std::int32_t h,
                           std::int32_t i) {
  routineCalls.push_back({a, b, c, d, e, f, g, h, i});
  return 0;
}

// The ink of a colour inside a box: pixels near it, and their bounding box.
struct Ink {
  int count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Ink InkIn(const hl::Frame& f, kit::Rect r, std::uint32_t ground) {
  Ink ink;
  for (int y = r.y; y < r.Bottom(); ++y) {
    for (int x = r.x; x < r.Right(); ++x) {
      if (Near(f.At(x, y), ground, 10)) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

class Render : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(kit::StartEngine(kit::Backend::Headless)); }

  void SetUp() override {
    id_ = std::string("W") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(kit::CreateWindow(Scene(id_)));
    events.clear();
    routineCalls.clear();
  }
  void TearDown() override { kit::DestroyWindow(id_); }

  rt::UnitRef U(const char* unit) const { return {id_, unit}; }
  kit::KitControl Control(const char* unit) const {
    return kit::ControlGetBindControl(kit::UnitHandle(U(unit)));
  }
  void ShowSkinPage() { ASSERT_TRUE(kit::SetUnitProperty(U("选择夹EX1"), kit::kPropCurrent, 1)); }
  hl::Frame Shot() const { return hl::Render(id_); }

  // The skin list's row layout: picture, name, download button, status picture.
  kit::KitControl DeclareSkinRows() {
    const kit::KitControl ctl = Control("列表框EX1");
    EXPECT_EQ(kit::ControlInsertElem(ctl, 1, -1, -1, 5), 1);
    kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 0, 0, 0, 8, {}, {}, 260, 110);
    kit::ControlSetElemAttribute_Text(ctl, 1, -1, 1, {}, {}, 9, {}, {}, 200, 50, {},
                                      FontBlock(u"微软雅黑", 15, 1), 13);
    kit::ControlSetElemAttribute_Button(
        ctl, 1, -1, 2, 0, RecordRoutine, 10, -50, {}, 90, 30, 0,
        Skin("默认皮肤按钮", {SolidPng(90, 30, 0xFFBE7E57), SolidPng(90, 30, 0xFFD2936E)}), {});
    kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 3, 0, 0, 9, 190, {}, 70, 70);
    return ctl;
  }
  void AddSkinRow(kit::KitControl ctl, const rt::Bytes& jpeg, const char* name) {
    const std::int32_t row = kit::InsertItem_ListboxEx(U("列表框EX1"), -1, 1, {}, {}, {}, {}, 140);
    const kit::KitImageHandle pic = kit::LoadImageEx(jpeg);
    kit::ControlSetElemData_Imsge(ctl, 1, row, -1, 0, 0, 1, 0, pic);
    kit::DestroyImageEx(pic);
    kit::ControlSetElemData_Text(ctl, 1, row, -1, 1, {}, 1, 0, rt::Gbk(name), 0xFFAF7631);
    kit::ControlSetElemData_Button(ctl, 1, row, -1, 2, 0, 1, 0, "", 0, 0);
  }
  // The hero grid's item layout and n items with icons.
  kit::KitControl FillGrid(int n, std::uint32_t icon) {
    const kit::KitControl ctl = Control("图标列表框资源加载");
    kit::ControlInsertElem(ctl, 1, -1, -1, 3);
    kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 0, 0, 0, {}, {}, {}, 90, 90);
    kit::ControlSetElemAttribute_Text(ctl, 1, -1, 1, 0, 0, 17, {}, {}, 100, 30, {},
                                      FontBlock(u"微软雅黑", 15, 0), 13);
    kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 2, 0, 0, {}, {}, {}, 90, 90);
    const rt::Bytes png = SolidPng(90, 90, icon);
    for (int i = 0; i < n; ++i) {
      const std::int32_t item = kit::InsertItem_IcoListboxEx(U("图标列表框资源加载"), -1, 1, {}, {}, {}, {});
      EXPECT_EQ(item, i);
      const kit::KitImageHandle h = kit::LoadImageEx(png, {}, 90, 90);
      kit::ControlSetElemData_Imsge(ctl, 1, item, -1, 0, {}, 1, 0, h);
      kit::DestroyImageEx(h);
      kit::ControlSetElemData_Text(ctl, 1, item, -1, 1, 0, 1, 0, rt::Gbk("英雄"), 0);
    }
    return ctl;
  }

  std::string id_;
};

TEST_F(Render, FrameLabelsAndHeadingAtTheirPlaces) {
  hl::Frame f = Shot();
  ASSERT_EQ(f.width, 1000);
  ASSERT_EQ(f.height, 650);
  EXPECT_EQ(f.At(300, 20), kStrip);
  EXPECT_EQ(f.At(500, 400), kGround);
  EXPECT_GT(InkIn(f, {1000 - 46, 0, 46, 46}, kStrip).count, 10);  // the close control

  // The counter label's text starts at its box's corner and stays inside the box.
  const Ink counter = InkIn(f, {13, 58, 155, 24}, kGround);
  EXPECT_GT(counter.count, 100);
  EXPECT_LT(counter.left, 13 + 3);
  EXPECT_LT(counter.top, 58 + 6);
  int exact = 0;
  for (int y = 58; y < 82; ++y)
    for (int x = 13; x < 168; ++x) exact += f.At(x, y) == kCounter;
  EXPECT_GT(exact, 20);  // fully covered pixels are the label's colour
  EXPECT_EQ(InkIn(f, {13, 82, 155, 10}, kGround).count, 0);

  // The heading on the other page is centred both ways; the counter is gone with its page.
  ShowSkinPage();
  f = Shot();
  EXPECT_EQ(InkIn(f, {45, 58, 120, 24}, kGround).count, 0);  // right of the back button
  const Ink heading = InkIn(f, {452, 99, 83, 24}, kGround);
  ASSERT_GT(heading.count, 50);
  EXPECT_NEAR((heading.left + heading.right) / 2.0, 452 + 41.5, 2.0);
  EXPECT_NEAR((heading.top + heading.bottom) / 2.0, 99 + 12, 2.5);
}

TEST_F(Render, ButtonShowsItsSecondPictureWhileHoveredAndClicksWhereItWasPressed) {
  ShowSkinPage();
  ASSERT_TRUE(kit::BindUnitEvent(U("按钮EX1"), kit::kEventClick, Record<0>));
  EXPECT_EQ(Shot().At(26, 70), kButtonNormal);
  hl::MouseMove(id_, 26, 70);
  EXPECT_EQ(Shot().At(26, 70), kButtonLit);
  hl::MouseMove(id_, 400, 300);
  EXPECT_EQ(Shot().At(26, 70), kButtonNormal);

  hl::MouseDown(id_, 26, 70);
  hl::MouseUp(id_, 400, 300);  // released elsewhere: no click
  EXPECT_TRUE(events.empty());
  hl::Click(id_, 20, 60);
  EXPECT_EQ(events, (std::vector<Recorded>{{0, 0}}));
}

TEST_F(Render, ListRowsPlaceTheFourElementKindsByTheirFlags) {
  ShowSkinPage();
  const kit::KitControl ctl = DeclareSkinRows();
  ASSERT_NE(ctl, 0);
  const std::uint32_t blue = 0xFF2040C0, teal = 0xFF16C4AF;
  AddSkinRow(ctl, Jpeg(1920, 882, {blue}), "皮肤一");
  AddSkinRow(ctl, Jpeg(1920, 882, {blue}), "皮肤名称");
  kit::ControlSetElemData_Imsge(ctl, 1, 1, -1, 3, {}, 1, 0, SolidPng(70, 70, teal));
  EXPECT_EQ(kit::GetItemCount_ListboxEx(U("列表框EX1")), 2);
  EXPECT_EQ(kit::ControlGetElemData_Text(ctl, 1, 1, -1, 1, 4), rt::Gbk("皮肤名称"));

  const hl::Frame f = Shot();
  f.SavePng(KIT_ARTEFACTS "/kit-skin-rows.png");  // for a look by eye
  const int top = kListY + 140, mid = top + 70;  // row 1
  // Picture: the row's left edge, centred down.
  EXPECT_TRUE(Near(f.At(kListX, mid), blue));
  EXPECT_TRUE(Near(f.At(kListX + 259, mid), blue));
  EXPECT_FALSE(Near(f.At(kListX + 260, mid), blue));
  EXPECT_TRUE(Near(f.At(kListX + 100, top + 15), blue));
  EXPECT_FALSE(Near(f.At(kListX + 100, top + 14), blue));
  // Button: right edge 50 pixels left of the row's right edge, centred down.
  const int buttonRight = kListX + 984 - 50;
  EXPECT_EQ(f.At(buttonRight - 1, mid), 0xFFBE7E57);
  EXPECT_EQ(f.At(buttonRight - 90, mid), 0xFFBE7E57);
  EXPECT_NE(f.At(buttonRight, mid), 0xFFBE7E57);
  EXPECT_NE(f.At(buttonRight - 45, top + 54), 0xFFBE7E57);
  // Status picture: its centre 190 pixels right of the row's centre.
  EXPECT_EQ(f.At(kListX + 492 + 190, mid), teal);
  EXPECT_EQ(f.At(kListX + 492 + 190 - 35, top + 35), teal);
  EXPECT_NE(f.At(kListX + 492 + 190 - 36, mid), teal);
  EXPECT_NE(f.At(kListX + 492 + 190, top + 140 + 70), teal);  // row 0 has none
  // Name: centred in the row.
  const Ink name = InkIn(f, {kListX + 392, top + 45, 200, 50}, kGround);
  ASSERT_GT(name.count, 50);
  EXPECT_NEAR((name.left + name.right) / 2.0, kListX + 492, 2.0);
  EXPECT_NEAR((name.top + name.bottom) / 2.0, mid, 3.0);
}

TEST_F(Render, GridFitsNineColumnsCentredAcross) {
  const std::uint32_t icon = 0xFF3070D0;
  FillGrid(40, icon);
  const hl::Frame f = Shot();
  f.SavePng(KIT_ARTEFACTS "/kit-hero-grid.png");
  // 9 items of 90 with gaps of 15 take 930 of 984 pixels: 27 on either side.
  const int left = kGridX + 27, top = kGridY + 10;
  EXPECT_EQ(f.At(left, top), icon);
  EXPECT_NE(f.At(left - 1, top + 40), icon);
  EXPECT_EQ(f.At(left + 89, top + 89), icon);
  EXPECT_NE(f.At(left + 90, top + 40), icon);           // the gap
  EXPECT_EQ(f.At(left + 105, top), icon);               // column 2
  EXPECT_EQ(f.At(left + 8 * 105 + 89, top + 40), icon);  // column 9 ends 27 from the edge
  EXPECT_NE(f.At(left + 9 * 105 + 10, top + 40), icon);  // no column 10
  EXPECT_EQ(f.At(left, top + 140), icon);               // row 2: 120 high, 20 apart
  EXPECT_NE(f.At(left + 40, top + 125), icon);
  // Names sit under the icons, centred on the item.
  const Ink name = InkIn(f, {left - 5, top + 90, 100, 30}, kGround);
  ASSERT_GT(name.count, 20);
  EXPECT_NEAR((name.left + name.right) / 2.0, left + 45, 2.0);
}

TEST_F(Render, GridEventsReachTheirHandlersWithTheItem) {
  FillGrid(40, 0xFF3070D0);
  const rt::UnitRef grid = U("图标列表框资源加载");
  kit::BindUnitEvent(grid, kit::kEventItemClick, Record<0>);
  kit::BindUnitEvent(grid, kit::kEventItemMouseEnter, Record<8>);
  kit::BindUnitEvent(grid, kit::kEventItemMouseLeave, Record<9>);
  kit::BindUnitEvent(grid, kit::kEventMouseHover, Record<19>);
  kit::SetUnitProperty(grid, kit::kPropCursor, rt::Bytes("\x89\x7F\x00\x00", 4));
  const int x0 = kGridX + 27 + 45, y0 = kGridY + 10 + 45;

  hl::MouseMove(id_, x0, y0);
  EXPECT_EQ(hl::CurrentCursor(id_), kit::kCursorHand);
  hl::MouseMove(id_, x0 + 105, y0);
  hl::Click(id_, x0 + 105, y0);
  EXPECT_EQ(events, (std::vector<Recorded>{{19, 1}, {8, 0}, {9, 0}, {8, 1}, {0, 1}}));

  // In the gap between items there is no item.
  events.clear();
  hl::MouseMove(id_, x0 + 52, y0);
  EXPECT_EQ(events, (std::vector<Recorded>{{9, 1}}));

  // One notch down scrolls 80 pixels: the pointer now rests on the row below.
  events.clear();
  hl::MouseMove(id_, x0, y0 + 140);
  hl::Wheel(id_, x0, y0 + 140 + 70, -1);
  hl::Click(id_, x0, y0 + 140 + 70);
  EXPECT_EQ(events.back(), (Recorded{0, 18}));

  events.clear();
  hl::MouseMove(id_, 500, 20);  // onto the caption strip
  EXPECT_EQ(events, (std::vector<Recorded>{{9, 18}, {19, 0}}));
  EXPECT_EQ(hl::CurrentCursor(id_), kit::kCursorArrow);
}

TEST_F(Render, ButtonElementRoutineGetsItsRowAndTheClickCode) {
  ShowSkinPage();
  const kit::KitControl ctl = DeclareSkinRows();
  AddSkinRow(ctl, Jpeg(64, 32, {0xFF000000}), "a");
  AddSkinRow(ctl, Jpeg(64, 32, {0xFF000000}), "b");
  const int x = kListX + 984 - 50 - 45, y = kListY + 140 + 70;  // row 1's button
  hl::Click(id_, x, y);
  const std::array<std::int32_t, 9> click{ctl, kit::kElementClick, 1, 1, -1, 2, 0, 0, 0};
  EXPECT_EQ(std::count(routineCalls.begin(), routineCalls.end(), click), 1);
  for (const auto& c : routineCalls) {
    EXPECT_GE(c[1], 0x10000);
    EXPECT_LE(c[1], 0x10009);
    EXPECT_EQ(c[3], 1);
  }
  // Pressed on the button, released off it: other codes only.
  routineCalls.clear();
  hl::MouseDown(id_, x, y);
  hl::MouseUp(id_, x - 200, y);
  EXPECT_FALSE(routineCalls.empty());
  EXPECT_EQ(std::count_if(routineCalls.begin(), routineCalls.end(),
                          [](const auto& c) { return c[1] == kit::kElementClick; }),
            0);
  // The button's second picture while the pointer is on it.
  hl::MouseMove(id_, x, y);
  EXPECT_EQ(Shot().At(x, y), 0xFFD2936E);
}

TEST_F(Render, ElementsKeepTheirPicturesAndTheLastReferenceFreesThem) {
  const int base = hl::LivePictureCount();
  const kit::KitControl ctl = FillGrid(2, 0xFF3070D0);
  EXPECT_EQ(hl::LivePictureCount(), base + 2);  // each icon held by its item alone
  const rt::Bytes overlay = SolidPng(90, 90, 0x47000000);
  for (int i = 0; i < 500; ++i) {  // hover after hover on item 1
    const kit::KitImageHandle h = kit::LoadImageEx(overlay);
    ASSERT_NE(h, 0);
    kit::ControlSetElemData_Imsge(ctl, 1, 1, -1, 2, {}, i % 2, 0, h);
    EXPECT_EQ(kit::DestroyImageEx(h), 1);
    EXPECT_EQ(kit::DestroyImageEx(h), 0);  // the element's reference is not the caller's
  }
  EXPECT_EQ(hl::LivePictureCount(), base + 3);
  kit::ControlSetElemData_Imsge(ctl, 1, 1, -1, 2, {}, 1, 0, 0);
  EXPECT_EQ(hl::LivePictureCount(), base + 2);
  EXPECT_EQ(Shot().At(kGridX + 27, kGridY + 10), 0xFF3070D0);
  kit::DeleteItem_ListboxEx(U("图标列表框资源加载"), -1);
  EXPECT_EQ(hl::LivePictureCount(), base);
  EXPECT_EQ(kit::GetItemCount_ListboxEx(U("图标列表框资源加载")), 0);
}

TEST_F(Render, CaptionControlsMinimiseAndClose) {
  const int closeX = 1000 - 23, minimiseX = 1000 - 46 - 23, y = 23;
  const std::uint32_t idle = Shot().At(closeX - 15, y);
  hl::MouseMove(id_, closeX, y);
  EXPECT_NE(Shot().At(closeX - 15, y), idle);  // lit under the pointer
  hl::Click(id_, minimiseX, y);
  EXPECT_TRUE(hl::Minimised(id_));
  hl::MouseDown(id_, closeX, y);
  hl::MouseUp(id_, 500, 300);  // released elsewhere: stays
  EXPECT_TRUE(kit::WindowExists(id_));
  hl::Click(id_, closeX, y);
  EXPECT_FALSE(kit::WindowExists(id_));
}

TEST_F(Render, CommandsOnWhatDoesNotExistDoNothing) {
  const kit::KitControl ctl = Control("列表框EX1");
  EXPECT_EQ(Control("标签英雄总数量"), 0);  // a label has no list control
  EXPECT_EQ(kit::ControlSetElemData_Text(ctl, 1, 0, -1, 1, {}, 1, 0, "x", 0), 0);  // no row
  EXPECT_EQ(kit::ControlSetElemData_Text(12345, 1, 0, -1, 1, {}, 1, 0, "x", 0), 0);
  EXPECT_EQ(kit::ControlGetElemData_Text(ctl, 1, 7, -1, 1, 4), rt::GbkText());
  EXPECT_EQ(kit::InsertItem_ListboxEx({id_, "nope"}, -1, 1), -1);
  EXPECT_EQ(kit::InsertItem_IcoListboxEx(U("列表框EX1"), -1, 1), -1);  // wrong unit type
  EXPECT_EQ(kit::ControlInsertElem(ctl, 1, -1, -1, 1 << 30), 0);
  EXPECT_EQ(kit::DestroyImageEx(0), 0);
  EXPECT_EQ(kit::LoadImageEx(SolidPng(4, 4, 0xFF000000), {}, 100000, 100000), 0);
  // A JPEG whose structure is whole but whose data can't be decoded shows nothing.
  std::string broken = Jpeg(64, 64, {0xFF808080}).str();
  const std::size_t sos = broken.find("\xFF\xDA");
  broken[sos + 5] = 9;  // a scan component that isn't in the frame
  const kit::KitControl grid = FillGrid(1, 0xFF3070D0);
  const kit::KitImageHandle bad = kit::LoadImageEx(rt::Bytes(broken));
  ASSERT_NE(bad, 0);
  EXPECT_EQ(kit::ControlSetElemData_Imsge(grid, 1, 0, -1, 0, {}, 1, 0, bad), 1);
  EXPECT_NE(Shot().At(kGridX + 27 + 45, kGridY + 10 + 45), 0xFF3070D0u);  // no icon any more
  EXPECT_FALSE(kit::SetUnitProperty(U("标签英雄总数量"), kit::kPropCurrent, 1));
  EXPECT_FALSE(kit::CreateWindow(Scene(id_)));  // the id is taken
}

TEST_F(Render, ListCurrentRowAndScrolling) {
  ShowSkinPage();
  const kit::KitControl ctl = DeclareSkinRows();
  for (int i = 0; i < 20; ++i) AddSkinRow(ctl, Jpeg(64, 32, {i == 5 ? 0xFFFF0000 : 0xFF0000FF}), "r");
  const rt::UnitRef list = U("列表框EX1");
  EXPECT_TRUE(kit::SetUnitProperty(list, kit::kPropCurrent, 0));
  EXPECT_TRUE(kit::SetUnitProperty(list, kit::kPropCurrent, 20));  // past the end: none
  // Row 5 (red) comes into view at the list's top after scrolling 700 pixels.
  EXPECT_NE(Shot().At(kListX + 100, kListY + 70), 0xFFFF0000);
  for (int i = 0; i < 9; ++i) hl::Wheel(id_, 500, 400, -1);  // 720, clamped per notch
  const hl::Frame f = Shot();
  EXPECT_TRUE(Near(f.At(kListX + 100, kListY + 70 - 20), 0xFFFF0000));
  EXPECT_GT(InkIn(f, {kListX + 984 - 12, kListY, 12, 512}, kGround).count, 100);  // scroll bar
}

}  // namespace
