// SDL's subsystems are started from more than one place (the window backend, sound); their
// start and stop take this lock.
#pragma once

#include <mutex>

namespace kit {

std::mutex& SdlInitMutex();

}  // namespace kit
