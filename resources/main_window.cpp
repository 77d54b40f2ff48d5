/*
 * Describes the main window as data: its units with their places, skins, fonts and texts, and a
 * table tying events to handler names. Small helpers fill one UnitSpec each, Build gathers them
 * into a template, and MainWindowTemplate builds that once and hands out the same object
 * afterwards. Units, pages and bindings refer to each other by plain strings, so a renamed id or
 * page has to change everywhere it appears.
 */
#include "resources/main_window.h"

#include <array>

#include "platform/runtime/codepage.h"
#include "resources/resources.h"

namespace resources {
namespace {

using namespace rt::literals;
using kit::TextAlign;
using kit::UnitSpec;
using kit::UnitType;

// A font block as the kit stores it: the face in UTF-16LE (zero-filled to 64 bytes), then
// size in pixels and style bits as little-endian int32, then three zero int32.
rt::Bytes FontBlock(std::u16string_view face, std::int32_t size, std::int32_t style) {
  // 84 bytes: 64 for the face, 4 for size, 4 for style and 12 that stay zero.
  std::array<unsigned char, 84> b{};
  // Stops at 31 code units so that the last of the 32 stays zero and ends the name; a longer face
  // is cut.
  for (std::size_t i = 0; i < face.size() && i < 31; ++i) {
    b[2 * i] = static_cast<unsigned char>(face[i] & 0xFF);
    b[2 * i + 1] = static_cast<unsigned char>(face[i] >> 8);
  }
  for (int k = 0; k < 4; ++k) {
    // The cast to unsigned keeps the shift well defined for negative values too. Size 15 is stored
    // as 0F 00 00 00 from offset 64.
    b[64 + k] = static_cast<unsigned char>(static_cast<std::uint32_t>(size) >> (8 * k));
    b[68 + k] = static_cast<unsigned char>(static_cast<std::uint32_t>(style) >> (8 * k));
  }
  return rt::Bytes(b.data(), b.size());
}

constexpr char16_t kFace[] = u"微软雅黑";
constexpr std::uint32_t kCounterColour = 0xFFAF7631;
constexpr std::uint32_t kHeadingColour = 0xFF545454;

// Sets only what all units here share; other fields keep UnitSpec's defaults until the caller
// fills them.
UnitSpec Unit(UnitType type, const char* id, const char* page, int x, int y, int w, int h) {
  UnitSpec u;
  u.type = type;
  u.id = id;
  u.page = page;
  u.x = x;
  u.y = y;
  u.width = w;
  u.height = h;
  return u;
}

UnitSpec Skinned(UnitType type, const char* id, const char* page, int x, int y, int w, int h,
                 const rt::Bytes& skin) {
  UnitSpec u = Unit(type, id, page, x, y, w, h);
  u.skin = skin;
  return u;
}

// heading picks colour and alignment together: centred for the column titles, top-left with
// wrapping for the counters. The font is the same for both.
UnitSpec Label(const char* id, const char* page, int x, int y, int w, int h, const rt::GbkText& text,
               bool heading) {
  UnitSpec u = Unit(UnitType::LabelEx, id, page, x, y, w, h);
  u.text = text;
  u.font = FontBlock(kFace, 15, 1);
  u.colour = heading ? kHeadingColour : kCounterColour;
  u.align = heading ? TextAlign::Centre : TextAlign::TopLeftWrap;
  return u;
}

UnitSpec PageContainer() {
  UnitSpec u = Unit(UnitType::SelectthefolderEx, "选择夹EX1", "", 5, 50, 992, 611);
  // These names are what the other units give as their page; the container itself has an empty
  // page.
  u.pages = {"HeroPage", "SkinPage"};
  u.currentPage = 0;
  return u;
}

UnitSpec HeroGrid() {
  UnitSpec u = Skinned(UnitType::IcoListboxEx, "图标列表框资源加载", "HeroPage", 3, 43, 984, 547, HeroListSkin());
  // Nine items with eight gaps take 9 * 90 + 8 * 15 = 930 of the 984 pixels across; a tenth would
  // need 1035. The icon leaves 30 of an item's 120 pixels of height.
  u.grid.itemWidth = 90;
  u.grid.itemHeight = 120;
  u.grid.gapAcross = 15;
  u.grid.gapDown = 20;
  u.grid.iconWidth = 90;
  u.grid.iconHeight = 90;
  u.grid.itemFont = FontBlock(kFace, 14, 0);
  return u;
}

rt::WindowTemplate Build() {
  rt::WindowTemplate t;
  kit::WindowSpec& w = t.window;
  w.id = "MainWindow";
  w.x = 50;
  w.y = 50;
  // The same 1000 x 650 as the background picture drawn in gen.cpp; change both together. The
  // buttons' 30 x 30 and 90 x 26 below likewise equal the sizes of their drawn faces.
  w.width = 1000;
  w.height = 650;
  w.title = "青岩物语 皮肤壁纸";
  w.units = {
      Skinned(UnitType::WindowEx, "窗口EX1", "", 4, 4, 24, 24, WindowSkin()),
      PageContainer(),
      Label("标签英雄总数量", "HeroPage", 8, 8, 155, 24, "英雄总数量："_gbk, false),
      Label("标签正在加载当前英雄", "HeroPage", 142, 8, 211, 24, "正在加载当前英雄数："_gbk, false),
      HeroGrid(),
      Skinned(UnitType::ButtonEx, "按钮EX1", "SkinPage", 6, 5, 30, 30, BackButtonSkin()),
      Label("标签皮肤总数量", "SkinPage", 56, 11, 155, 24, "皮肤总数量："_gbk, false),
      Label("标签正在加载当前皮肤", "SkinPage", 186, 11, 211, 24, "正在加载当前皮肤数："_gbk, false),
      Label("标签正在加载当前皮肤1", "SkinPage", 89, 49, 83, 24, "皮肤壁纸"_gbk, true),
      Label("标签正在加载当前皮肤2", "SkinPage", 447, 49, 83, 24, "皮肤名称"_gbk, true),
      Label("标签正在加载当前皮肤3", "SkinPage", 639, 49, 83, 24, "完成状态"_gbk, true),
      Label("标签正在加载当前皮肤4", "SkinPage", 833, 49, 83, 24, "下载资源"_gbk, true),
      Skinned(UnitType::ListboxEx, "列表框EX1", "SkinPage", 3, 78, 984, 512, SkinListSkin()),
      Skinned(UnitType::ButtonEx, "按钮EX2", "SkinPage", 829, 10, 90, 26, DownloadAllButtonSkin()),
  };
  // Each entry names a unit from the list above, or the window's own id, then the event and the
  // handler. The compiler cannot notice a misspelt id or handler name.
  t.bindings = {
      {"MainWindow", rt::kEventCreated, "OnMainWindowCreated"},
      {"图标列表框资源加载", kit::kEventItemClick, "OnHeroItemClick"},
      {"图标列表框资源加载", kit::kEventItemMouseEnter, "OnHeroItemEnter"},
      {"图标列表框资源加载", kit::kEventItemMouseLeave, "OnHeroItemLeave"},
      {"图标列表框资源加载", kit::kEventMouseHover, "OnHeroListMouseHover"},
      {"按钮EX1", kit::kEventClick, "OnBackClick"},
      {"列表框EX1", kit::kEventMouseHover, "OnSkinListMouseHover"},
      {"按钮EX2", kit::kEventClick, "OnDownloadAllClick"},
  };
  return t;
}

}  // namespace

const rt::WindowTemplate& MainWindowTemplate() {
  // Built on the first call, with initialisation guarded by the language against concurrent
  // callers; the returned reference stays valid until static objects are destroyed at exit.
  static const rt::WindowTemplate t = Build();
  return t;
}

}  // namespace resources
