// Answers of a hostile site, each loaded by the program in a process of its own: the peak
// resident memory of each (16,000 skin pieces with tiny pictures, 16,000 heroes, a 200 MB
// page, hero lists of empty items, picture header bombs) and whether the program still works afterwards; then the paint
// of 20 heroes with 3,000-character names against 20 with 100-character names. Run it
// through bench/hostile/run.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "collector/globals.h"
#include "collector/hero_list.h"
#include "collector/limits.h"
#include "collector/program.h"
#include "collector/skin_list.h"
#include "collector/units.h"
#include "platform/kit/headless.h"
#include "platform/kit/kit.h"
#include "platform/winhttp/request.h"
#include "resources/main_window.h"
#include "tests/collector/fixture_site.h"
#include "tests/kit/pictures.h"

extern char** environ;

namespace {

using namespace collector;

void NoHeroListOnCreate() {}

void StartHeadless() {
  static std::vector<rt::Handler> handlers(Handlers().begin(), Handlers().end());
  for (auto& h : handlers)
    if (h.name == "OnMainWindowCreated") h = rt::Handler("OnMainWindowCreated", NoHeroListOnCreate);
  rt::InitRuntime(resources::MainWindowTemplate(), handlers, {.display = rt::DisplayMode::Headless});
  InitGlobals();
  rt::LoadWindow(kMainWindow);
}

void OpenHero(int position) {
  curHero = position;
  rt::WriteUnitProperty(kPages, kPropCurrentPage, kSkinPage);
  LoadHeroSkins();
}

// After a hostile answer: back, then hero `position` with a page of two skins shows two rows.
bool StillWorks(collector_test::Site& site, int position, const std::string& id) {
  site.Page(id, "b1&1|b2&2");
  site.Skin(id, 1);
  site.Skin(id, 2);
  OnBackClick(0, 0, 0, 0);
  OpenHero(position);
  kit::headless::Render(kMainWindow);
  return kit::GetItemCount_ListboxEx(kSkinList) == 2;
}

const char* Verdict(bool works) { return works ? "works afterwards" : "BROKEN afterwards"; }

int Skins(collector_test::Site& site) {
  site.HeroList(R"([{"ename":901,"cname":"甲"},{"ename":902,"cname":"乙"}])");
  site.Page("901", std::string(16000, '|'));
  const std::string tiny = kittest::Jpeg(4, 4, {0xFF336699}).str();
  for (int n = 1; n <= 16000; ++n) site.SkinBytes("901", n, tiny);
  LoadHeroList();
  OpenHero(1);
  kit::headless::Render(kMainWindow);
  const int rows = kit::GetItemCount_ListboxEx(kSkinList);
  std::printf("16000 skin pieces: %d rows, %s", rows, Verdict(StillWorks(site, 2, "902")));
  return 0;
}

int Heroes(collector_test::Site& site) {
  std::string list = "[";
  for (int i = 0; i < 16000; ++i) {
    list += (i ? "," : "") + std::string(R"({"ename":)") + std::to_string(10000 + i) + R"(,"cname":"英雄"})";
    site.Icon(std::to_string(10000 + i));
  }
  site.HeroList(list + "]");
  LoadHeroList();
  kit::headless::Render(kMainWindow);
  std::printf("16000 heroes: %d items, %s", heroIds.Count(), Verdict(StillWorks(site, 2, "10001")));
  return 0;
}

// Hero lists of empty items: one at the loader's byte limit, read whole, and one just inside
// the body limit, which the loader doesn't read.
int EmptyItems(collector_test::Site& site, std::size_t bytes) {
  std::string list = R"([{"ename":901},{"ename":902},)";
  while (list.size() + 4 < bytes) list += "{},";
  list.back() = ']';
  site.HeroList(list);
  list = std::string();
  LoadHeroList();
  const int items = heroIds.Count();
  if (items == 0) {  // not read: the program goes on with the next list it gets
    site.HeroList(R"([{"ename":901},{"ename":902}])");
    LoadHeroList();
  }
  std::printf("%.0f MB hero list of {}: %d items, %s", bytes / 1048576.0, items,
              Verdict(StillWorks(site, 2, "902")));
  return 0;
}
int ListAtItsLimit(collector_test::Site& site) { return EmptyItems(site, collector::kMaxHeroListBytes); }
int ListAtTheBodyLimit(collector_test::Site& site) {
  return EmptyItems(site, static_cast<std::size_t>(winhttp::limits::kMaxBodyBytes));
}

int BigPage(collector_test::Site& site) {
  site.HeroList(R"([{"ename":901,"cname":"甲"},{"ename":902,"cname":"乙"}])");
  site.Page("901", "");  // made, then replaced by 200 MB written in pieces
  {
    std::ofstream page(std::string(std::getenv("SITE_DATA")) + "/www/web201605/herodetail/901.shtml",
                       std::ios::binary | std::ios::trunc);
    page << "<ul class=\"pic-pf-list pic-pf-list3\" data-imgname=\"";
    const std::string piece(1 << 20, '|');
    for (int i = 0; i < 200; ++i) page << piece;
    page << "\">";
  }
  LoadHeroList();
  OpenHero(1);
  const int rows = kit::GetItemCount_ListboxEx(kSkinList);
  std::printf("200 MB page: %d rows, %s", rows, Verdict(StillWorks(site, 2, "902")));
  return 0;
}

int Bombs(collector_test::Site&) {
  const bool zero = kit::LoadImageEx(rt::Bytes(kittest::PngBomb()), {}, 90, 90) == 0 &&
                    kit::LoadImageEx(rt::Bytes(kittest::PngBomb())) == 0 &&
                    kit::LoadImageEx(rt::Bytes(kittest::JpegClaiming(16384, 2441))) == 0 &&
                    kit::LoadImageEx(rt::Bytes(kittest::JpegClaiming(16384, 2441)), {}, 90, 90) == 0;
  const kit::KitImageHandle good = kit::LoadImageEx(kittest::SolidPng(90, 90, 0xFF00FF00), {}, 90, 90);
  std::printf("PNG and JPEG header bombs: %s, %s", zero ? "0 handles" : "HANDLES MADE", Verdict(good != 0));
  return 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// First paints (no text measured before) of the hero page with 20 heroes of that name length.
double PaintSeconds(collector_test::Site& site, int nameLength) {
  std::string name;
  for (int i = 0; i < nameLength; ++i) name += i % 4 == 3 ? "a" : "青";
  std::vector<double> times;
  for (int round = 0; round < 5; ++round) {
    std::string list = "[";
    for (int i = 0; i < 20; ++i)
      list += (i ? "," : "") + std::string(R"({"ename":)") + std::to_string(100 + i) + R"(,"cname":")" +
              std::to_string(round) + name + "\"}";
    site.HeroList(list + "]");
    kit::DestroyWindow(kMainWindow);
    InitGlobals();
    rt::LoadWindow(kMainWindow);
    LoadHeroList();
    const auto start = std::chrono::steady_clock::now();
    kit::headless::Render(kMainWindow);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return Median(times);
}

int Paint(collector_test::Site& site) {
  const double shortNames = PaintSeconds(site, 100), longNames = PaintSeconds(site, 3000);
  std::printf("paint of 20 heroes: 3000-character names %.1f ms, 100-character names %.1f ms, ratio %.2f",
              longNames * 1e3, shortNames * 1e3, longNames / shortNames);
  return 0;
}

struct Mode {
  const char* name;
  int (*run)(collector_test::Site&);
};
const Mode kModes[] = {
    {"skins", Skins}, {"heroes", Heroes}, {"page", BigPage}, {"list", ListAtItsLimit}, {"biglist", ListAtTheBodyLimit}, {"bombs", Bombs}, {"paint", Paint}};

int RunChild(const Mode& mode) {
  collector_test::Site site;
  if (!site.Up()) {
    std::fprintf(stderr, "needs the stand-in site: run bench/hostile/run\n");
    return 1;
  }
  site.Clear();
  StartHeadless();
  const int status = mode.run(site);
  std::fflush(stdout);
  std::_Exit(status);
}

}  // namespace

// bench-hostile [MODE...]: the modes named, or all of them.
int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
    for (const Mode& m : kModes)
      if (std::strcmp(argv[2], m.name) == 0) return RunChild(m);
    return 64;
  }
  // Each answer in a process of its own; its peak comes from wait4.
  for (const Mode& m : kModes) {
    if (argc > 1 && std::find_if(argv + 1, argv + argc, [&](const char* a) { return std::strcmp(a, m.name) == 0; }) == argv + argc)
      continue;
    std::fflush(stdout);
    char child[] = "--child";
    char* args[] = {argv[0], child, const_cast<char*>(m.name), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0) return 1;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    std::printf("; peak RSS %.0f MB%s\n", ru.ru_maxrss / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (child failed)");
  }
  return 0;
}
