// PlayMusic: WAV bytes played once through SDL's audio queue. One device is kept open for the
// program's life; a new sound cuts off the one still playing.
#include <SDL.h>
#include <dlfcn.h>

#include <mutex>

#include "platform/kit/sdl_init.h"
#include "platform/runtime/app/app.h"

namespace rt {
namespace {

struct Player {
  std::mutex m;
  bool tried = false;
  bool available = false;
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec spec{};
};

Player& P() {
  static Player* p = new Player;
  return *p;
}

// ALSA reports a missing sound card on standard error, line after line, from inside SDL's
// device open. The program has nothing to tell the user when it can't play a sound, so ALSA's
// reports go to a handler that drops them. SDL loads the same library, so the handler holds.
void QuietAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(QuietAlsaReport);
  }
  // Kept loaded for the program's life.
}

bool SameFormat(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
  return a.freq == b.freq && a.format == b.format && a.channels == b.channels;
}

}  // namespace

bool PlayMusic(const Bytes& wav) {
  if (wav.empty()) return false;
  Player& p = P();
  std::lock_guard lock(p.m);
  if (!p.tried) {
    p.tried = true;
    SilenceAlsa();
    std::lock_guard init(kit::SdlInitMutex());
    p.available = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  if (!p.available) return false;
  SDL_AudioSpec spec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(std::min<std::size_t>(wav.size(), INT32_MAX)));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length)) return false;
  if (p.device && !SameFormat(p.spec, spec)) {
    SDL_CloseAudioDevice(p.device);
    p.device = 0;
  }
  if (!p.device) {
    spec.callback = nullptr;
    // No changes allowed: SDL converts to what the device takes.
    p.device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (!p.device) {
      // No device (the usual case without sound hardware): stay silent from now on.
      p.available = false;
      SDL_FreeWAV(samples);
      return false;
    }
    p.spec = spec;
  }
  SDL_ClearQueuedAudio(p.device);
  const bool ok = SDL_QueueAudio(p.device, samples, length) == 0;
  SDL_PauseAudioDevice(p.device, 0);
  SDL_FreeWAV(samples);
  return ok;
}

}  // namespace rt
