/*
 * Holds the state shared between threads, with its reset, its final release and a locked lookup of
 * one hero id.
 */
#include "collector/globals.h"

namespace collector {

rt::TextArray heroIds;
std::atomic<std::int32_t> curHero{0};
rt::TextArray skinNames;
std::atomic<KitControl> heroListControl{0};
std::atomic<KitControl> skinListControl{0};
rt::GbkText curHeroId;

std::mutex heroListLock;
std::mutex skinListLock;

void InitGlobals() {
  std::scoped_lock lock(heroListLock, skinListLock);
  heroIds = rt::TextArray();
  skinNames = rt::TextArray();
}

void FreeGlobals(std::int32_t /*exitRoutineIndex*/) {
  // Must run only once: these mutexes aren't recursive, and nothing here unlocks them.
  heroListLock.lock();
  skinListLock.lock();
  // Both locks stay taken until the process ends.
  heroIds.Clear();
  skinNames.Clear();
  curHeroId = rt::GbkText();
}

rt::GbkText HeroIdAt(std::int32_t index) {
  std::lock_guard lock(heroListLock);
  // Positions start at 1, so curHero's initial 0 yields an empty id.
  if (index < 1 || index > heroIds.Count()) return {};
  return heroIds[index];
}

}  // namespace collector
