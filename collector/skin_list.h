// The skin list of one hero: its rows of picture, name, download button and status mark.
#pragma once

#include <cstdint>

namespace collector {

// Elements of a skin row (140 px high).
constexpr int kSkinImageElement = 0;
constexpr int kSkinNameElement = 1;
constexpr int kDownloadButtonElement = 2;
constexpr int kStatusImageElement = 3;

void LoadHeroSkins();

// Which skin load is current: each load takes a new number when it starts, under the
// skin-list lock. A load whose number is no longer the latest stops before its next request
// or change, and a download never marks a row of a load other than the one it started on.
std::uint64_t CurrentSkinLoad();  // read under the skin-list lock

}  // namespace collector
