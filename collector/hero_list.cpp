/*
 * Fills the hero grid from the web on a worker thread and answers the grid's mouse events. The
 * main window's creation starts the load, which declares the item layout, fetches and parses the
 * list, then adds the heroes one by one, each with its icon downloaded in turn. Ids are appended
 * in the order items are inserted, which lets an item's position stand for its hero. heroListLock
 * guards the ids, while the grid's control and the chosen hero pass between threads by store and
 * load.
 */
#include "collector/hero_list.h"

#include <algorithm>

#include "collector/endpoints.h"
#include "collector/font_descriptor.h"
#include "collector/globals.h"
#include "collector/limits.h"
#include "collector/paths.h"
#include "collector/skin_list.h"
#include "collector/units.h"
#include "json/script_json.h"
#include "platform/kit/kit.h"
#include "platform/runtime/app/app.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/commands.h"
#include "resources/resources.h"
#include "web/directories.h"
#include "web/http_request.h"
#include "web/name_value_list.h"
#include "web/url_codec.h"

namespace collector {

using namespace rt::literals;

namespace {

// Elements of a hero item (90 x 120): the icon, the name under it, the hover shade.
constexpr int kHeroIconElement = 0;
constexpr int kHeroNameElement = 1;
constexpr int kHoverOverlayElement = 2;

// Runs before any item is inserted; the load and ShadeItem later fill these elements by the same
// numbers.
void DeclareHeroItemLayout(KitControl ctl) {
  kit::ControlInsertElem(ctl, 1, -1, -1, 3);
  kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, kHeroIconElement, 0, 0, 0, 0, 0, 90, 90, 0);
  const rt::Bytes font = MakeFontDescriptor("微软雅黑"_gbk, 15, 0, 0, 0, 0);
  kit::ControlSetElemAttribute_Text(ctl, 1, -1, kHeroNameElement, 0, 0, 17, 0, 0, 100, 30, 0, font, 13);
  kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, kHoverOverlayElement, 0, 0, 0, 0, 0, 90, 90, 0);
}

// Shows or hides the shade on one item and sets the grid's cursor.
void ShadeItem(std::int32_t item, bool shown) {
  rt::WriteUnitProperty(kHeroGrid, kPropCursor, rt::ToBin(shown ? kCursorHand : kCursorArrow));
  const kit::KitImageHandle overlay = kit::LoadImageEx(resources::HoverOverlayImage());
  kit::ControlSetElemData_Imsge(heroListControl.load(), 1, item, -1, kHoverOverlayElement, 0,
                                shown ? 1 : 0, 0, overlay);
  if (overlay) kit::DestroyImageEx(overlay);  // the element keeps its own reference
}

}  // namespace

// The load makes a request for every hero it adds, which would hold up the window if it ran in
// this handler.
void OnMainWindowCreated() { web::StartThread(LoadHeroListThread); }

int LoadHeroListThread(std::intptr_t) {
  LoadHeroList();
  return 0;
}

void LoadHeroList() {
  json::ScriptJson heroes;
  rt::WriteUnitProperty(kHeroGrid, kPropScrollStyle, 16);
  const KitControl ctl = kit::ControlGetBindControl(rt::GetUnitHandle(kHeroGrid));
  // Stored before the first item exists, so ShadeItem has its control by the time the mouse can
  // enter an item.
  heroListControl.store(ctl);
  DeclareHeroItemLayout(ctl);

  {
    const rt::Bytes body = web::HttpRequest(HeroListUrl());
    // A body of exactly 1,048,576 bytes is still parsed; one byte more leaves heroes as
    // constructed.
    if (body.size() <= kMaxHeroListBytes) heroes.Parse(web::UrlDecode(rt::ToText(body), true));
  }
  // A list longer than the limit shows and adds its first kMaxHeroes heroes.
  const int count = std::min(heroes.GetArrayCount(""), kMaxHeroes);
  rt::WriteUnitProperty(kHeroCountLabel, kPropText, "英雄总数量："_gbk + rt::ToText(count));

  for (int i = 1; i <= count; ++i) {
    // Paths count from 0 and i from 1, so i = 1 reads "[0].cname".
    const rt::GbkText at = "[" + rt::ToText(i - 1) + "]";
    const rt::GbkText name = heroes.GetText(at + ".cname");
    const rt::GbkText id = heroes.GetObject(at + ".ename").ToText();
    {
      // The id is in heroIds before its item can be clicked.
      std::lock_guard lock(heroListLock);
      curHeroId = id;
      heroIds.Append(id);
    }
    const int item = kit::InsertItem_IcoListboxEx(kHeroGrid, -1, 1);
    // DownloadHeroIcon takes its id from curHeroId, so the id must be set above before this call.
    const kit::KitImageHandle picture = kit::LoadImageEx(DownloadHeroIcon(), 0, 90, 90);
    kit::ControlSetElemData_Imsge(ctl, 1, item, -1, kHeroIconElement, 0, 1, 0, picture);
    // A null picture leaves the item in place, so later items keep their positions in step with
    // heroIds.
    if (picture) kit::DestroyImageEx(picture);
    kit::ControlSetElemData_Text(ctl, 1, item, -1, kHeroNameElement, 0, 1, 0, name, 0);
    rt::WriteUnitProperty(kHeroProgressLabel, kPropText, "正在加载当前英雄数："_gbk + rt::ToText(i));
  }
  rt::WriteUnitProperty(kHeroProgressLabel, kPropText, "加载完毕！"_gbk);
  rt::WriteUnitProperty(kHeroGrid, kPropCurrentItem, 0);
}

// Copies the id and releases the lock before the request, so a slow server doesn't block other
// users of heroListLock.
rt::Bytes DownloadHeroIcon() {
  rt::GbkText id;
  {
    std::lock_guard lock(heroListLock);
    id = curHeroId;
  }
  web::NameValueList headers;
  headers.Add("User-Agent", kIconUserAgent);
  const rt::GbkText block = headers.ToHeaderText();
  return web::HttpRequest(HeroIconUrl(id), {.method = 0, .extraHeaders = block});
}

void OnHeroItemClick(std::int32_t item, std::int32_t, std::int32_t, std::int32_t) {
  // Stored before the thread starts, because LoadHeroSkins reads its hero from here. It counts
  // from 1: item 0 becomes 1.
  curHero.store(item + 1);
  web::StartThread(LoadHeroSkinsThread);
  rt::WriteUnitProperty(kPages, kPropCurrentPage, kSkinPage);
}

int LoadHeroSkinsThread(std::intptr_t) {
  LoadHeroSkins();
  return 0;
}

void OnHeroItemEnter(std::int32_t item, std::int32_t, std::int32_t, std::int32_t) { ShadeItem(item, true); }

void OnHeroItemLeave(std::int32_t item, std::int32_t, std::int32_t, std::int32_t) { ShadeItem(item, false); }

}  // namespace collector
