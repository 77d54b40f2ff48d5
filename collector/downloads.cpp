#include "collector/downloads.h"

#include <chrono>
#include <thread>

#include "collector/globals.h"
#include "collector/paths.h"
#include "collector/skin_list.h"
#include "collector/units.h"
#include "platform/kit/kit.h"
#include "platform/runtime/app/app.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/files.h"
#include "resources/resources.h"
#include "web/directories.h"
#include "web/http_request.h"

namespace collector {

namespace {

// How often "全部下载" looks again for a row the skin load is still adding.
constexpr auto kRowWait = std::chrono::milliseconds(50);

struct Download {
  rt::GbkText heroId;
  rt::GbkText heroName;
};

Download CurrentHero() {
  const std::int32_t hero = curHero.load();
  return {HeroIdAt(hero),
          kit::ControlGetElemData_Text(heroListControl.load(), 1, hero - 1, -1, 1, 4)};
}

// Fetches skin number n and writes it into the hero's folder. A failed exchange (no body,
// or a status other than 2xx) writes nothing, so neither an empty file nor a damaged good
// one is left behind. True when the file is there afterwards from this or an earlier write.
bool SaveSkin(const Download& hero, const rt::GbkText& skinName, int n) {
  int status = 0;
  const rt::Bytes body = web::HttpRequest(SkinPictureUrl(hero.heroId, n), {.statusCode = &status});
  if (body.empty() || status < 200 || status > 299) return false;
  const rt::GbkText runDir = rt::GetRunDirectory();
  web::CreateDirectoryTree(HeroFolder(runDir, hero.heroName));
  const rt::GbkText file = SkinFile(runDir, hero.heroName, skinName);
  rt::WriteToFile(file, body);
  return rt::FileExists(file);
}

// Marks a row done and plays the sound, if the row still belongs to the load `load`.
void MarkDone(std::uint64_t load, int row) {
  {
    std::lock_guard lock(skinListLock);
    if (CurrentSkinLoad() != load || row >= kit::GetItemCount_ListboxEx(kSkinList)) return;
    kit::ControlSetElemData_Imsge(skinListControl.load(), 1, row, -1, kStatusImageElement, 0, 1, 0,
                                  resources::DoneMarkImage());
  }
  rt::PlayMusic(resources::DoneSound());
}

}  // namespace

std::int32_t SkinButtonCallback(std::int32_t ctl, std::int32_t code, std::int32_t layout, std::int32_t row,
                                std::int32_t sub, std::int32_t element, std::int32_t a7, std::int32_t a8,
                                std::int32_t a9) {
  return DownloadOneSkin(ctl, code, layout, row, sub, element, a7, a8, a9);
}

std::int32_t DownloadOneSkin(std::int32_t, std::int32_t code, std::int32_t, std::int32_t row, std::int32_t,
                             std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  if (code != kElementClick) return 0;
  const Download hero = CurrentHero();
  std::uint64_t load;
  rt::GbkText skin;
  {
    std::lock_guard lock(skinListLock);
    if (row < 0 || row >= kit::GetItemCount_ListboxEx(kSkinList)) return 0;
    load = CurrentSkinLoad();
    skin = kit::ControlGetElemData_Text(skinListControl.load(), 1, row, -1, kSkinNameElement, 4);
  }
  if (SaveSkin(hero, skin, row + 1)) MarkDone(load, row);
  return 0;
}

void OnDownloadAllClick(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  web::StartThread(DownloadAllSkinsThread);
}

int DownloadAllSkinsThread(std::intptr_t) {
  DownloadAllSkins();
  return 0;
}

void DownloadAllSkins() {
  std::uint64_t load;
  int count;
  {
    std::lock_guard lock(skinListLock);
    if (kit::GetItemCount_ListboxEx(kSkinList) == 0) return;
    load = CurrentSkinLoad();
    count = skinNames.Count();
  }
  const Download hero = CurrentHero();
  for (int i = 1; i <= count; ++i) {
    const int row = i - 1;
    rt::GbkText skin;
    // A row the skin load hasn't added yet is waited for; a list another hero's load has
    // taken over ends the run.
    for (;;) {
      {
        std::lock_guard lock(skinListLock);
        if (CurrentSkinLoad() != load) return;
        if (row < kit::GetItemCount_ListboxEx(kSkinList)) {
          skin = kit::ControlGetElemData_Text(skinListControl.load(), 1, row, -1, kSkinNameElement, 4);
          break;
        }
      }
      std::this_thread::sleep_for(kRowWait);
    }
    if (SaveSkin(hero, skin, i)) MarkDone(load, row);
  }
}

}  // namespace collector
