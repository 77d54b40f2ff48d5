// The kit's paint and picture costs on the headless backend.
//  1. Full repaint of a 1000 x 650 window: the skin page with 20 rows (a 260 x 110 picture from
//     a 1920 x 882 JPEG, a text, a button) and the hero page with a 40-item grid; against the
//     floor of any repaint, one copy of the frame's pixels.
//  2. LoadImageEx and first paint of twenty 1920 x 882 JPEGs in 260 x 110 boxes, per picture,
//     with peak and retained memory; against the easy way (SDL_image's IMG_Load_RW, then a
//     linear scale) and the floor (a bare 1/4-scale TurboJPEG decode) on the same files.
// Each picture method runs in a child process of its own, so each has its own peak memory.
#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/common/timing.h"
#include "platform/kit/headless.h"
#include "platform/kit/kit.h"
#include "platform/kit/window.h"
#include "tests/kit/scene.h"

namespace {

namespace hl = kit::headless;
using Clock = std::chrono::steady_clock;

constexpr int kPictures = 20;
constexpr int kRounds = 5;

// Artwork-like 1920 x 882 JPEGs: smooth shading, hard-edged shapes and grain whose strength
// varies from picture to picture (+-2 to +-12), so the set spans plain to busy skins.
std::vector<rt::Bytes> MakeSkins() {
  std::vector<rt::Bytes> out;
  std::mt19937 rng(11);
  std::vector<unsigned char> rgb(1920 * 882 * 3);
  for (int k = 0; k < kPictures; ++k) {
    const double fx = 0.002 + 0.0005 * k, fy = 0.003 + 0.0004 * k;
    const int grainSpan = 2 * (2 + (k % 6) * 2) + 1;
    for (int y = 0; y < 882; ++y) {
      for (int x = 0; x < 1920; ++x) {
        unsigned char* p = &rgb[(static_cast<std::size_t>(y) * 1920 + static_cast<std::size_t>(x)) * 3];
        const double v = std::sin(x * fx + k) * std::cos(y * fy - k);
        const int grain = static_cast<int>(rng() % static_cast<unsigned>(grainSpan)) - grainSpan / 2;
        p[0] = static_cast<unsigned char>(std::clamp(128 + static_cast<int>(100 * v) + grain, 0, 255));
        p[1] = static_cast<unsigned char>(std::clamp(96 + static_cast<int>(80 * std::sin(x * 0.01 + y * 0.005)) + grain, 0, 255));
        p[2] = static_cast<unsigned char>(std::clamp(160 - static_cast<int>(90 * v) + grain, 0, 255));
        if ((x / (30 + k) + y / (20 + k)) % 7 == 0) {
          p[0] = 250;
          p[1] = 240;
          p[2] = 30;
        }
      }
    }
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, rgb.data(), 1920, 0, 882, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85, 0);
    out.emplace_back(jpeg, size);
    tjFree(jpeg);
    tjDestroy(tj);
  }
  return out;
}

// A field of /proc/self/status in kB: VmHWM the peak resident size, VmRSS the present one.
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return 0;
}
// Growth of the peak resident size over a stretch of work, in kB.
struct PeakGrowth {
  long start = 0;
  void Begin() {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    start = StatusKb("VmRSS:");
  }
  long Kb() const { return StatusKb("VmHWM:") - start; }
};

std::size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

struct PictureResult {
  double msPerPicture[kRounds];
  long peakKb;
  double retainedMb;
};

// Times one round of work on the twenty pictures; the first round also gives the memory
// figures (what the round's results hold, and how far the peak rose while it ran).
template <class Work>
void Round(PictureResult& r, int round, Work&& work) {
  PeakGrowth peak;
  if (round == 0) peak.Begin();
  const std::size_t heapBefore = HeapInUse();
  const auto start = Clock::now();
  work();
  r.msPerPicture[round] = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kPictures;
  if (round == 0) {
    r.retainedMb = static_cast<double>(HeapInUse() - heapBefore) / (1 << 20);
    r.peakKb = peak.Kb();
  }
}

// The kit: each picture loaded, given to its row (which takes a reference), let go, and the
// window painted once all twenty are in.
PictureResult KitWay(const std::vector<rt::Bytes>& skins) {
  PictureResult r{};
  kit::StartEngine(kit::Backend::Headless);
  hl::Frame frame;
  for (int round = 0; round < kRounds; ++round) {
    const std::string id = "Bench" + std::to_string(round);
    kit::CreateWindow(kittest::Scene(id));
    kit::SetUnitProperty({id, "选择夹EX1"}, kit::kPropCurrent, 1);
    const rt::UnitRef list{id, "列表框EX1"};
    const kit::KitControl ctl = kit::ControlGetBindControl(kit::UnitHandle(list));
    kit::ControlInsertElem(ctl, 1, -1, -1, 1);
    kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 0, 0, 0, 8, {}, {}, 260, 110);
    hl::RenderInto(id, frame);
    Round(r, round, [&] {
      for (int i = 0; i < kPictures; ++i) {
        const std::int32_t row = kit::InsertItem_ListboxEx(list, -1, 1, {}, {}, {}, {}, 140);
        const kit::KitImageHandle h = kit::LoadImageEx(skins[static_cast<std::size_t>(i)]);
        kit::ControlSetElemData_Imsge(ctl, 1, row, -1, 0, 0, 1, 0, h);
        kit::DestroyImageEx(h);
      }
      hl::RenderInto(id, frame);
    });
    kit::DestroyWindow(id);
  }
  return r;
}

// The easy way: SDL_image decodes the whole picture, SDL scales it linearly to the box, and the
// box is drawn into the frame.
PictureResult EasyWay(const std::vector<rt::Bytes>& skins) {
  PictureResult r{};
  IMG_Init(IMG_INIT_JPG);
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 1000, 650, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int round = 0; round < kRounds; ++round) {
    std::vector<SDL_Surface*> kept;
    Round(r, round, [&] {
      for (int i = 0; i < kPictures; ++i) {
        const rt::Bytes& b = skins[static_cast<std::size_t>(i)];
        SDL_Surface* full = IMG_Load_RW(SDL_RWFromConstMem(b.data(), static_cast<int>(b.size())), 1);
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(full, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(full);
        SDL_Surface* box = SDL_CreateRGBSurfaceWithFormat(0, 260, 110, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_SoftStretchLinear(argb, nullptr, box, nullptr);
        SDL_FreeSurface(argb);
        kept.push_back(box);
      }
      for (int i = 0; i < kPictures; ++i) {
        SDL_Rect at{8, 128 + 140 * i + 15, 260, 110};
        SDL_BlitSurface(kept[static_cast<std::size_t>(i)], nullptr, frame, &at);
      }
    });
    for (SDL_Surface* s : kept) SDL_FreeSurface(s);
  }
  return r;
}

// The floor: a bare 1/4-scale decode of each picture, kept.
PictureResult Floor(const std::vector<rt::Bytes>& skins) {
  PictureResult r{};
  tjhandle tj = tjInitDecompress();
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::vector<unsigned char>> kept;
    Round(r, round, [&] {
      for (int i = 0; i < kPictures; ++i) {
        const rt::Bytes& b = skins[static_cast<std::size_t>(i)];
        const tjscalingfactor quarter{1, 4};
        const int w = TJSCALED(1920, quarter), h = TJSCALED(882, quarter);
        kept.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        tjDecompress2(tj, const_cast<unsigned char*>(b.data()), b.size(), kept.back().data(), w, 0,
                      h, TJPF_BGRA, 0);
      }
    });
  }
  tjDestroy(tj);
  return r;
}

// Runs a method in a child process and reads back what it measured.
PictureResult InChild(PictureResult (*method)(const std::vector<rt::Bytes>&),
                      const std::vector<rt::Bytes>& skins) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const PictureResult r = method(skins);
    (void)!::write(fds[1], &r, sizeof r);
    ::_exit(0);
  }
  ::close(fds[1]);
  PictureResult r{};
  (void)!::read(fds[0], &r, sizeof r);
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return r;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void Repaint(const std::vector<rt::Bytes>& skins) {
  kit::StartEngine(kit::Backend::Headless);
  const std::string id = "Repaint";
  kit::CreateWindow(kittest::Scene(id));
  const rt::UnitRef list{id, "列表框EX1"}, grid{id, "图标列表框资源加载"};
  const kit::KitControl ctl = kit::ControlGetBindControl(kit::UnitHandle(list));
  kit::ControlInsertElem(ctl, 1, -1, -1, 5);
  kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 0, 0, 0, 8, {}, {}, 260, 110);
  kit::ControlSetElemAttribute_Text(ctl, 1, -1, 1, {}, {}, 9, {}, {}, 200, 50, {},
                                    kittest::FontBlock(u"微软雅黑", 15, 1), 13);
  kit::ControlSetElemAttribute_Button(
      ctl, 1, -1, 2, 0, nullptr, 10, -50, {}, 90, 30, 0,
      kittest::Skin("默认皮肤按钮", {kittest::SolidPng(90, 30, 0xFFBE7E57), kittest::SolidPng(90, 30, 0xFFD2936E)}));
  kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 3, 0, 0, 9, 190, {}, 70, 70);
  for (int i = 0; i < 20; ++i) {
    const std::int32_t row = kit::InsertItem_ListboxEx(list, -1, 1, {}, {}, {}, {}, 140);
    const kit::KitImageHandle h = kit::LoadImageEx(skins[static_cast<std::size_t>(i)]);
    kit::ControlSetElemData_Imsge(ctl, 1, row, -1, 0, 0, 1, 0, h);
    kit::DestroyImageEx(h);
    kit::ControlSetElemData_Text(ctl, 1, row, -1, 1, {}, 1, 0, rt::Gbk("皮肤 " + std::to_string(i + 1)), 0xFFAF7631);
    kit::ControlSetElemData_Button(ctl, 1, row, -1, 2, 0, 1, 0, "", 0, 0);
  }
  const kit::KitControl g = kit::ControlGetBindControl(kit::UnitHandle(grid));
  kit::ControlInsertElem(g, 1, -1, -1, 3);
  kit::ControlSetElemAttribute_Imsge(g, 1, -1, 0, 0, 0, {}, {}, {}, 90, 90);
  kit::ControlSetElemAttribute_Text(g, 1, -1, 1, 0, 0, 17, {}, {}, 100, 30, {},
                                    kittest::FontBlock(u"微软雅黑", 15, 0), 13);
  kit::ControlSetElemAttribute_Imsge(g, 1, -1, 2, 0, 0, {}, {}, {}, 90, 90);
  const rt::Bytes icon = kittest::Jpeg(120, 120, {0xFF336699, 0xFF993366});
  for (int i = 0; i < 40; ++i) {
    const std::int32_t item = kit::InsertItem_IcoListboxEx(grid, -1, 1);
    const kit::KitImageHandle h = kit::LoadImageEx(icon, {}, 90, 90);
    kit::ControlSetElemData_Imsge(g, 1, item, -1, 0, {}, 1, 0, h);
    kit::DestroyImageEx(h);
    kit::ControlSetElemData_Text(g, 1, item, -1, 1, 0, 1, 0, rt::Gbk("英雄" + std::to_string(i)), 0);
  }
  hl::Frame frame;
  std::vector<std::uint32_t> copy(1000 * 650);
  const int runs = 300;
  double ms[2], first[2];
  for (int page = 0; page < 2; ++page) {
    kit::SetUnitProperty({id, "选择夹EX1"}, kit::kPropCurrent, 1 - page);
    const auto t0 = Clock::now();
    hl::RenderInto(id, frame);
    first[page] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    ms[page] = 1000 * bench::MedianSeconds(runs, [&] { hl::RenderInto(id, frame); });
  }
  const double copyMs = 1000 * bench::MedianSeconds(runs, [&] {
    std::memcpy(copy.data(), frame.pixels.data(), copy.size() * sizeof(std::uint32_t));
    bench::Keep(copy);
  });
  std::printf("repaint, 1000 x 650, median of %d (goal <= 4 ms):\n", runs);
  std::printf("  skin page, 20 rows:  %.3f ms  (first frame %.2f ms)  ratio to a frame copy %.1f "
              "(goal: none; the ms goal above)\n",
              ms[0], first[0], ms[0] / copyMs);
  std::printf("  hero page, 40 items: %.3f ms  (first frame %.2f ms)  ratio to a frame copy %.1f "
              "(goal: none; the ms goal above)\n",
              ms[1], first[1], ms[1] / copyMs);
  std::printf("  frame copy (memcpy of 2.6 MB): %.3f ms\n", copyMs);
  kit::DestroyWindow(id);
}

}  // namespace

int main() {
  const std::vector<rt::Bytes> skins = MakeSkins();
  std::size_t total = 0;
  for (const auto& s : skins) total += s.size();
  std::printf("TurboJPEG %s, SDL_image %d.%d.%d; %d JPEGs of 1920 x 882, %.0f KB on average\n\n",
              TURBOJPEG_VERSION, SDL_IMAGE_MAJOR_VERSION, SDL_IMAGE_MINOR_VERSION,
              SDL_IMAGE_PATCHLEVEL, kPictures, static_cast<double>(total) / kPictures / 1024);
  std::vector<double> kitMs, easyMs, floorMs;
  PictureResult kit{}, easy{}, floor{};
  for (int rep = 0; rep < 3; ++rep) {  // interleaved, so drifts of a shared machine hit all three
    kit = InChild(KitWay, skins);
    easy = InChild(EasyWay, skins);
    floor = InChild(Floor, skins);
    kitMs.insert(kitMs.end(), kit.msPerPicture, kit.msPerPicture + kRounds);
    easyMs.insert(easyMs.end(), easy.msPerPicture, easy.msPerPicture + kRounds);
    floorMs.insert(floorMs.end(), floor.msPerPicture, floor.msPerPicture + kRounds);
  }
  const double k = Median(kitMs), e = Median(easyMs), f = Median(floorMs);
  std::printf("LoadImageEx + first paint, 260 x 110 boxes, median ms per picture of %zu rounds:\n",
              kitMs.size());
  std::printf("  kit:       %.2f ms  peak resident +%.1f MB  retained %.2f MB (goal <= 5 MB)\n", k,
              kit.peakKb / 1024.0, kit.retainedMb);
  std::printf("  easy way:  %.2f ms  peak resident +%.1f MB  retained %.2f MB  (IMG_Load_RW, linear scale)\n", e,
              easy.peakKb / 1024.0, easy.retainedMb);
  std::printf("  floor:     %.2f ms  peak resident +%.1f MB  retained %.2f MB  (bare 1/4-scale decode)\n", f,
              floor.peakKb / 1024.0, floor.retainedMb);
  std::printf("  ratio kit / easy way: %.2f (goal <= 0.5)\n", k / e);
  std::printf("  ratio kit / floor:    %.2f (goal <= 1.15)\n\n", k / f);
  Repaint(skins);
  return 0;
}
