// The window backend: one borderless SDL window per kit window, the kit's frame copied to its
// plain framebuffer (through a renderer where the window system has none), SDL input turned
// into the engine's input. Runs on the GUI thread only; other threads reach it through Wake,
// which posts an SDL event.
#include <SDL.h>

#include <atomic>
#include <cstring>

#include "platform/kit/engine.h"
#include "platform/kit/sdl_init.h"

namespace kit {

std::mutex& SdlInitMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

namespace detail {
namespace {

struct Native {
  SDL_Window* window = nullptr;
  // Only where the window system gives no plain framebuffer: the frame goes through a renderer.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<std::uint32_t> frame;  // only where the window's pixels can't be painted directly
  std::int32_t cursorShown = kCursorArrow;
  // Read by the hit-test callback without the kit lock: fixed at creation.
  int width = 0;
  bool hasFrame = false;
};

SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* p, void* data) {
  const auto* n = static_cast<const Native*>(data);
  // The caption strip moves the window, but for its two controls at the right end.
  if (n->hasFrame && p->y >= 0 && p->y < kCaptionHeight && p->x >= 0 &&
      p->x < n->width - 2 * kCaptionButtonWidth) {
    return SDL_HITTEST_DRAGGABLE;
  }
  return SDL_HITTEST_NORMAL;
}

class SdlBackend : public BackendImpl {
 public:
  explicit SdlBackend(Uint32 wakeEvent) : wakeEvent_(wakeEvent) {}

  bool CreateNative(Window& w) override {
    auto n = std::make_unique<Native>();
    n->width = w.geometry.w;
    n->hasFrame = w.frame != nullptr;
    const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
    n->window = SDL_CreateWindow(w.title.c_str(), w.geometry.x, w.geometry.y, w.geometry.w,
                                 w.geometry.h, flags);
    if (!n->window) return false;
    // The plain framebuffer now, so the window is never made again for another path.
    if (!SDL_GetWindowSurface(n->window) && !UseRenderer(*n, w.geometry.w, w.geometry.h)) {
      SDL_DestroyWindow(n->window);
      return false;
    }
    SDL_SetWindowHitTest(n->window, HitTest, n.get());
    w.native = n.release();
    return true;
  }

  void DestroyNative(Window& w) override {
    auto* n = static_cast<Native*>(w.native);
    if (!n) return;
    if (n->texture) SDL_DestroyTexture(n->texture);
    if (n->renderer) SDL_DestroyRenderer(n->renderer);
    SDL_DestroyWindow(n->window);
    delete n;
    w.native = nullptr;
  }

  void Minimise(Window& w) override {
    if (auto* n = static_cast<Native*>(w.native)) SDL_MinimizeWindow(n->window);
  }

  void Wake() override {
    if (wakePending_.exchange(true)) return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = wakeEvent_;
    SDL_PushEvent(&ev);
  }

  void RunLoop() override {
    for (;;) {
      if (WindowCount() == 0) return;
      SDL_Event ev;
      if (SDL_WaitEventTimeout(&ev, 250)) {
        Handle(ev);
        while (SDL_PollEvent(&ev)) Handle(ev);
      }
      RunPosted();
      Present();
    }
  }

  bool MessageBox(const std::string& title, const std::string& text) override {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
  }

 private:
  // Cursors are made when first shown: the window opens with the arrow anyway.
  SDL_Cursor* CursorFor(std::int32_t id) {
    const bool hand = id == kCursorHand;
    SDL_Cursor*& c = hand ? hand_ : arrow_;
    if (!c) c = SDL_CreateSystemCursor(hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
    return c;
  }

  static bool UseRenderer(Native& n, int w, int h) {
    n.renderer = SDL_CreateRenderer(n.window, -1, 0);
    if (!n.renderer) return false;
    n.texture = SDL_CreateTexture(n.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (n.texture) return true;
    SDL_DestroyRenderer(n.renderer);
    n.renderer = nullptr;
    return false;
  }

  // The kit window behind an SDL window id; lock held.
  static Window* ByNative(Uint32 id) {
    for (auto& w : E().windows) {
      auto* n = static_cast<Native*>(w->native);
      if (n && SDL_GetWindowID(n->window) == id) return w.get();
    }
    return nullptr;
  }

  template <class Fn>
  void Input(Uint32 windowId, Fn&& fn) {
    Calls calls;
    {
      std::lock_guard lock(E().lock);
      Window* w = ByNative(windowId);
      if (!w) return;
      fn(*w, calls);
    }
    RunCalls(calls);
  }

  void Handle(const SDL_Event& ev) {
    if (ev.type == wakeEvent_) {
      wakePending_ = false;
      return;
    }
    switch (ev.type) {
      case SDL_MOUSEMOTION:
        Input(ev.motion.windowID, [&](Window& w, Calls& c) { OnMouseMove(w, ev.motion.x, ev.motion.y, c); });
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const auto& b = ev.button;
        if (b.button != SDL_BUTTON_LEFT && b.button != SDL_BUTTON_RIGHT) break;
        const bool left = b.button == SDL_BUTTON_LEFT;
        Input(b.windowID, [&](Window& w, Calls& c) {
          if (ev.type == SDL_MOUSEBUTTONDOWN) {
            OnMouseDown(w, b.x, b.y, left, b.clicks, c);
          } else {
            OnMouseUp(w, b.x, b.y, left, c);
          }
        });
        break;
      }
      case SDL_MOUSEWHEEL: {
        const int notches = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        Input(ev.wheel.windowID, [&](Window& w, Calls& c) { OnWheel(w, notches, c); });
        break;
      }
      case SDL_KEYDOWN: {
        int step = 0;
        switch (ev.key.keysym.sym) {
          case SDLK_DOWN: step = 1; break;
          case SDLK_UP: step = -1; break;
          case SDLK_PAGEDOWN: step = 2; break;
          case SDLK_PAGEUP: step = -2; break;
          case SDLK_END: step = 3; break;
          case SDLK_HOME: step = -3; break;
          default: break;
        }
        if (step) Input(ev.key.windowID, [&](Window& w, Calls& c) { OnScrollKey(w, step, c); });
        break;
      }
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_LEAVE:
            Input(ev.window.windowID, [&](Window& w, Calls& c) { OnMouseLeave(w, c); });
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            std::lock_guard lock(E().lock);
            if (Window* w = ByNative(ev.window.windowID)) {
              w->dirty = true;
              if (ev.window.event == SDL_WINDOWEVENT_RESTORED) w->minimised = false;
            }
            break;
          }
          case SDL_WINDOWEVENT_CLOSE: {
            std::string id;
            {
              std::lock_guard lock(E().lock);
              if (Window* w = ByNative(ev.window.windowID)) id = w->id;
            }
            if (!id.empty()) DestroyWindowNow(id);
            break;
          }
          default:
            break;
        }
        break;
      case SDL_QUIT: {
        // The session asks the program to end (for instance an interrupt): close every window.
        std::vector<std::string> ids;
        {
          std::lock_guard lock(E().lock);
          for (auto& w : E().windows) ids.push_back(w->id);
        }
        for (auto& id : ids) DestroyWindowNow(id);
        break;
      }
      default:
        break;
    }
  }

  // The window surface's pixels when the kit can paint into them as they are: 32-bit pixels
  // with the kit's layout (alpha, if any, unused), rows end to end, the window's size.
  static std::uint32_t* DirectPixels(SDL_Surface* s, const Window& w) {
    if (!s || SDL_MUSTLOCK(s) || s->w != w.geometry.w || s->h != w.geometry.h ||
        s->pitch != w.geometry.w * 4) {
      return nullptr;
    }
    const Uint32 f = s->format->format;
    if (f != SDL_PIXELFORMAT_RGB888 && f != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    return static_cast<std::uint32_t*>(s->pixels);
  }

  // Paints the windows that changed (under the lock) and shows them (without it: only this
  // thread destroys windows). Frames go straight into the window's framebuffer where they can.
  void Present() {
    std::vector<Window*> shown;
    {
      std::lock_guard lock(E().lock);
      for (auto& w : E().windows) {
        auto* n = static_cast<Native*>(w->native);
        if (!n) continue;
        if (n->cursorShown != w->cursor && w->pointerInside) {
          n->cursorShown = w->cursor;
          SDL_SetCursor(CursorFor(w->cursor));
        }
        if (!w->dirty || w->minimised) continue;
        std::uint32_t* direct = n->renderer ? nullptr : DirectPixels(SDL_GetWindowSurface(n->window), *w);
        if (!direct) {
          n->frame.resize(static_cast<std::size_t>(w->geometry.w) * static_cast<std::size_t>(w->geometry.h));
        } else {
          n->frame = {};
        }
        Paint(*w, direct ? direct : n->frame.data());
        shown.push_back(w.get());
      }
    }
    for (Window* w : shown) {
      auto* n = static_cast<Native*>(w->native);
      if (n->renderer) {
        SDL_UpdateTexture(n->texture, nullptr, n->frame.data(), w->geometry.w * 4);
        SDL_RenderCopy(n->renderer, n->texture, nullptr, nullptr);
        SDL_RenderPresent(n->renderer);
        continue;
      }
      SDL_Surface* s = SDL_GetWindowSurface(n->window);
      if (!s) continue;
      if (!n->frame.empty()) {
        const int cw = std::min(s->w, w->geometry.w), ch = std::min(s->h, w->geometry.h);
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        SDL_ConvertPixels(cw, ch, SDL_PIXELFORMAT_ARGB8888, n->frame.data(), w->geometry.w * 4,
                          s->format->format, s->pixels, s->pitch);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
      }
      SDL_UpdateWindowSurface(n->window);
    }
  }

  Uint32 wakeEvent_;
  std::atomic<bool> wakePending_{false};
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
};

}  // namespace

std::unique_ptr<BackendImpl> MakeWindowBackend() {
  // No display server named at all: nothing to ask SDL (its fallbacks would only print noise).
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return nullptr;
  std::lock_guard lock(SdlInitMutex());
  // The kit paints every frame in memory: the window system's plain framebuffer shows it, with
  // no GL stack loaded and no window made a second time for one.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  // Without a display SDL may fall back to drivers that show nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "evdev") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  const Uint32 wake = SDL_RegisterEvents(1);
  if (wake == static_cast<Uint32>(-1)) return nullptr;
  return std::make_unique<SdlBackend>(wake);
}

}  // namespace detail
}  // namespace kit
