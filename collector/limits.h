// Limits on what the game's servers can make a load add. A real list has a few hundred heroes
// and a hero a few dozen skins; a hero item costs about 33 KB (its icon, name and shade) and a
// skin row about 114 KB (its own 260 x 110 picture), so these keep a hostile answer to about
// 100 MB and 60 MB while sitting ten times above what the game needs.
#pragma once

#include <cstddef>

namespace collector {

// Heroes one hero-list load adds; the rest of the list is ignored.
inline constexpr int kMaxHeroes = 3000;
// Skin rows one skin load adds; pieces past it are ignored.
inline constexpr int kMaxSkinRows = 500;
// Bytes of a hero list the loader reads. A real list is under 100 KB, and 3000 heroes with
// long names fit; past it the list isn't read at all, because its document would cost about
// 165 bytes for every "{}," (a 32 MB list of them took 1.8 GB), and a list can't be read in
// part.
inline constexpr std::size_t kMaxHeroListBytes = std::size_t{1} << 20;

}  // namespace collector
