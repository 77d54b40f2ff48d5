// Saving skins as picture files: one row's button, and "全部下载" for every row.
#pragma once

#include <cstdint>

namespace collector {

// The kit's event code of a click on a button element.
constexpr std::int32_t kElementClick = 0x10000;

std::int32_t SkinButtonCallback(std::int32_t ctl, std::int32_t code, std::int32_t layout, std::int32_t row,
                                std::int32_t sub, std::int32_t element, std::int32_t, std::int32_t,
                                std::int32_t);
std::int32_t DownloadOneSkin(std::int32_t ctl, std::int32_t code, std::int32_t layout, std::int32_t row,
                             std::int32_t sub, std::int32_t element, std::int32_t, std::int32_t, std::int32_t);
void OnDownloadAllClick(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
int DownloadAllSkinsThread(std::intptr_t param);
void DownloadAllSkins();

}  // namespace collector
