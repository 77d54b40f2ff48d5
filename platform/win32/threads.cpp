#include <atomic>
#include <future>
#include <system_error>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

std::atomic<ThreadHandle> nextHandle{1};

}  // namespace

ThreadHandle CreateThread(const void* /*securityAttributes*/, std::size_t stackSize,
                          ThreadRoutine routine, std::intptr_t param, unsigned flags,
                          std::uint32_t* threadId) {
  if (!routine || stackSize != 0 || flags != 0) return 0;
  try {
    // The id is known only on the new thread; the caller waits for it only when it asked.
    std::promise<std::uint32_t> id;
    std::future<std::uint32_t> idLater = id.get_future();
    std::thread worker([routine, param, id = std::move(id)]() mutable {
      id.set_value(static_cast<std::uint32_t>(::syscall(SYS_gettid)));
      routine(param);
    });
    worker.detach();
    if (threadId) *threadId = idLater.get();
  } catch (const std::system_error&) {
    return 0;
  }
  return nextHandle.fetch_add(1);
}

}  // namespace win32
