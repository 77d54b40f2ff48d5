#include "collector/skin_list.h"

#include "collector/downloads.h"
#include "collector/font_descriptor.h"
#include "collector/globals.h"
#include "collector/limits.h"
#include "collector/paths.h"
#include "collector/units.h"
#include "platform/kit/kit.h"
#include "platform/runtime/app/app.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/commands.h"
#include "resources/resources.h"
#include "web/http_request.h"
#include "web/text_cut.h"
#include "web/url_codec.h"

namespace collector {

using namespace rt::literals;

namespace {

std::uint64_t latestLoad = 0;  // guarded by skinListLock

// The attribute that lists a hero's skins opens with this 50-byte marker (it ends at "=", so
// the cut text begins with the attribute's opening quote) and closes with the quote and ">".
const rt::GbkText kOpeningMarker("<ul class=\"pic-pf-list pic-pf-list3\" data-imgname=");
const rt::GbkText kClosingMarker("\">");

void DeclareSkinItemLayout(KitControl ctl) {
  kit::ControlInsertElem(ctl, 1, -1, -1, 5);
  kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, kSkinImageElement, 0, 0, 8, 0, 0, 260, 110, 0);
  const rt::Bytes font = MakeFontDescriptor("微软雅黑"_gbk, 15, 1, 0, 0, 0);
  kit::ControlSetElemAttribute_Text(ctl, 1, -1, kSkinNameElement, 0, 0, 9, 0, 0, 200, 50, 0, font, 13);
  kit::ControlSetElemAttribute_Button(ctl, 1, -1, kDownloadButtonElement, 0, SkinButtonCallback, 10,
                                      -50, 0, 90, 30, 0, resources::DownloadButtonSkin(), rt::Bytes());
  kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, kStatusImageElement, 0, 0, 9, 190, 0, 70, 70, 0);
}

}  // namespace

std::uint64_t CurrentSkinLoad() { return latestLoad; }

void LoadHeroSkins() {
  std::uint64_t mine;
  KitControl ctl;
  {
    // Steps that change the list run under the skin-list lock, each after the test that
    // this load is still the latest.
    std::lock_guard lock(skinListLock);
    mine = ++latestLoad;
    kit::DeleteItem_ListboxEx(kSkinList, -1);
    ctl = kit::ControlGetBindControl(rt::GetUnitHandle(kSkinList));
    skinListControl.store(ctl);
    DeclareSkinItemLayout(ctl);
  }
  auto stillCurrent = [mine] { return latestLoad == mine; };  // under skinListLock
  auto stillCurrentNow = [&] {
    std::lock_guard lock(skinListLock);
    return stillCurrent();
  };

  const rt::GbkText id = HeroIdAt(curHero.load());
  const rt::GbkText page = web::UrlDecode(rt::ToText(web::HttpRequest(HeroPageUrl(id))));
  const rt::GbkText list = web::UrlDecode(web::TextBetween(page, kOpeningMarker, kClosingMarker));
  // Pieces past the limit are not split off at all; the last one kept ends at its "|".
  rt::TextArray pieces = rt::SplitText(list, "|", kMaxSkinRows);
  const int count = pieces.Count();
  {
    std::lock_guard lock(skinListLock);
    if (!stillCurrent()) return;
    skinNames = pieces;
    rt::WriteUnitProperty(kSkinCountLabel, kPropText, "皮肤总数量："_gbk + rt::ToText(count));
  }

  for (int i = 1; i <= count; ++i) {
    if (!stillCurrentNow()) return;
    const kit::KitImageHandle picture = kit::LoadImageEx(web::HttpRequest(SkinPictureUrl(id, i)));
    const rt::GbkText name = web::ReplaceMany(web::TextBefore(pieces[i], "&"), {}, {}, {}, rt::GbkText("\""), rt::GbkText());
    {
      std::lock_guard lock(skinListLock);
      if (!stillCurrent()) {
        if (picture) kit::DestroyImageEx(picture);
        return;
      }
      const int row = kit::InsertItem_ListboxEx(kSkinList, -1, 1, 0, 0, 0, 0, 140);
      kit::ControlSetElemData_Imsge(ctl, 1, row, -1, kSkinImageElement, 0, 1, 0, picture);
      if (picture) kit::DestroyImageEx(picture);  // the row keeps its own reference
      kit::ControlSetElemData_Text(ctl, 1, row, -1, kSkinNameElement, 0, 1, 0, name, 0xFFAF7631);
      kit::ControlSetElemData_Button(ctl, 1, row, -1, kDownloadButtonElement, 0, 1, 0, rt::GbkText(), 0, 0);
      rt::WriteUnitProperty(kSkinProgressLabel, kPropText, "正在加载当前皮肤数："_gbk + rt::ToText(i));
    }
  }
  std::lock_guard lock(skinListLock);
  if (!stillCurrent()) return;
  rt::WriteUnitProperty(kSkinProgressLabel, kPropText, "加载完毕！"_gbk);
  rt::WriteUnitProperty(kSkinList, kPropCurrentItem, 0);
}

}  // namespace collector
