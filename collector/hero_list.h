// The hero grid: loading every hero of the game with its icon and name, the click that opens
// a hero's skins, and the hover shade.
#pragma once

#include <cstdint>

#include "platform/runtime/types.h"

namespace collector {

void OnMainWindowCreated();
int LoadHeroListThread(std::intptr_t param);
void LoadHeroList();
rt::Bytes DownloadHeroIcon();
void OnHeroItemClick(std::int32_t item, std::int32_t, std::int32_t, std::int32_t);
int LoadHeroSkinsThread(std::intptr_t param);
void OnHeroItemEnter(std::int32_t item, std::int32_t, std::int32_t, std::int32_t);
void OnHeroItemLeave(std::int32_t item, std::int32_t, std::int32_t, std::int32_t);

}  // namespace collector
