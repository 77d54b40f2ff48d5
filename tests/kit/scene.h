// A window like the program's main window, holding every unit type, for headless tests.
#pragma once

#include <string>

#include "platform/kit/window.h"
#include "tests/kit/pictures.h"

namespace kittest {

// Builds the window description that headless tests pass to kit::CreateWindow, with the colours
// and positions they probe in the painted frame. Scene fills in the units through Unit, takes the
// frame's picture from Background and returns the whole under the caller's id. Tests find units by
// the id strings set here, so those must match on both sides.
inline constexpr std::uint32_t kStrip = 0xFF2A2A2A;
inline constexpr std::uint32_t kGround = 0xFFF0F0F1;
inline constexpr std::uint32_t kCounter = 0xFFAF7631;
inline constexpr std::uint32_t kHeading = 0xFF545454;
inline constexpr std::uint32_t kButtonNormal = 0xFFCD2020;
inline constexpr std::uint32_t kButtonLit = 0xFF20CD20;

// Window coordinates of the units (the page container stands at 5, 50).
inline constexpr int kGridX = 8, kGridY = 93;
// The container's corner plus the unit's offset in Scene: 5 + 3 and 50 + 78 here, 50 + 43 for the
// grid. Moving a unit there means changing these too.
inline constexpr int kListX = 8, kListY = 128;

inline rt::Bytes Background(int w, int h) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kGround);
  // Overwrites the first 46 rows, so h must be at least 46.
  std::fill(px.begin(), px.begin() + 46 * w, kStrip);
  return PngOf(px, w, h);
}

inline kit::UnitSpec Unit(kit::UnitType type, const char* id, const char* page, int x, int y,
                          int w, int h) {
  kit::UnitSpec u;
  u.type = type;
  u.id = id;
  u.page = page;
  u.x = x;
  u.y = y;
  u.width = w;
  u.height = h;
  return u;
}

inline kit::WindowSpec Scene(const std::string& id) {
  using kit::UnitType;
  kit::WindowSpec w;
  w.id = id;
  w.title = "kit test";
  // Static, so the PNG is encoded once and later calls reuse it.
  static const rt::Bytes frameSkin = Skin("exui默认窗口皮肤", {Background(1000, 650)});
  static const rt::Bytes buttonSkin =
      Skin("默认皮肤按钮", {SolidPng(30, 30, kButtonNormal), SolidPng(30, 30, kButtonLit)});
  kit::UnitSpec frame = Unit(UnitType::WindowEx, "窗口EX1", "", 4, 4, 24, 24);
  frame.skin = frameSkin;
  kit::UnitSpec pages = Unit(UnitType::SelectthefolderEx, "选择夹EX1", "", 5, 50, 992, 611);
  pages.pages = {"HeroPage", "SkinPage"};
  kit::UnitSpec counter = Unit(UnitType::LabelEx, "标签英雄总数量", "HeroPage", 8, 8, 155, 24);
  counter.text = rt::Gbk("英雄总数量：");
  counter.font = FontBlock(u"微软雅黑", 15, 1);
  counter.colour = kCounter;
  kit::UnitSpec grid = Unit(UnitType::IcoListboxEx, "图标列表框资源加载", "HeroPage", 3, 43, 984, 547);
  grid.skin = Skin("EX_UI默认皮肤_图标列表框", {});
  // Cells are 90 x 120 with gaps of 15 across and 20 down: nine columns take 9 * 90 + 8 * 15 = 930
  // of 984 pixels.
  grid.grid = {90, 120, 15, 20, 90, 90, FontBlock(u"微软雅黑", 14, 0)};
  kit::UnitSpec back = Unit(UnitType::ButtonEx, "按钮EX1", "SkinPage", 6, 5, 30, 30);
  back.skin = buttonSkin;
  kit::UnitSpec heading = Unit(UnitType::LabelEx, "标签正在加载当前皮肤2", "SkinPage", 447, 49, 83, 24);
  heading.text = rt::Gbk("皮肤名称");
  heading.font = FontBlock(u"微软雅黑", 15, 1);
  heading.colour = kHeading;
  heading.align = kit::TextAlign::Centre;
  kit::UnitSpec list = Unit(UnitType::ListboxEx, "列表框EX1", "SkinPage", 3, 78, 984, 512);
  list.skin = Skin("EX_UI默认皮肤_普通列表框", {});
  w.units = {frame, pages, counter, grid, back, heading, list};
  return w;
}

}  // namespace kittest
