// The program's shared state. heroIds and curHeroId are guarded by heroListLock; skinNames
// and the rows of the skin list by skinListLock. Neither lock is held across a request, a
// file operation or a kit call, and no thread holds one while taking the other, except
// FreeGlobals at the end (hero-list lock first). curHero and the two list controls are
// single values read and written whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/runtime/types.h"

namespace collector {

using KitControl = std::int32_t;

extern rt::TextArray heroIds;             // one id per hero, in hero-list order
extern std::atomic<std::int32_t> curHero; // 1-based position of the clicked hero; 0: none yet
extern rt::TextArray skinNames;           // the current hero's raw skin pieces
extern std::atomic<KitControl> heroListControl;
extern std::atomic<KitControl> skinListControl;
extern rt::GbkText curHeroId;             // the id of the hero whose icon is being fetched

extern std::mutex heroListLock;
extern std::mutex skinListLock;

void InitGlobals();
// The exit routine: takes both locks for good, so a worker still running waits at its next
// access instead of touching released state; then releases the lists.
void FreeGlobals(std::int32_t exitRoutineIndex);

// heroIds[index] copied out under the hero-list lock; empty outside 1..count.
rt::GbkText HeroIdAt(std::int32_t index);

}  // namespace collector
