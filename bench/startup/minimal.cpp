// The start-up benchmark's peer: the least an SDL2 program does to show a window like the
// collector's. One borderless 1000 x 650 window, one frame on its window surface, then it waits
// until it is told to end. "plain" asks for SDL's plain window framebuffer, "accelerated" for
// SDL's default (a renderer behind the window surface).
#include <SDL.h>

#include <cstring>

int main(int argc, char** argv) {
  const bool plain = argc < 2 || std::strcmp(argv[1], "accelerated") != 0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, plain ? "0" : "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("startup peer", 50, 50, 1000, 650, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  if (!w) return 1;
  SDL_Surface* s = SDL_GetWindowSurface(w);
  if (!s) return 1;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0xF0, 0xF0, 0xF1));
  SDL_UpdateWindowSurface(w);
  SDL_Event ev;
  while (SDL_WaitEvent(&ev)) {
    if (ev.type == SDL_QUIT) break;
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(w);
  }
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
