// The hero list and a 15-skin page against the stand-in site (150 heroes), against curl(1)
// fetching the same URLs in one process, measured in the same run; then the peak resident
// memory with the full grid and the page shown. Run it through bench/collector/run.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "collector/globals.h"
#include "collector/hero_list.h"
#include "collector/paths.h"
#include "collector/program.h"
#include "collector/skin_list.h"
#include "collector/units.h"
#include "platform/kit/headless.h"
#include "platform/kit/kit.h"
#include "platform/runtime/codepage.h"
#include "resources/main_window.h"

namespace {

// Plays the program's own loaders without a visible window and times them against curl, round by
// round. This empty handler takes the place of the window-created one, so the hero list loads only
// where main calls LoadHeroList under the clock. Each round rebuilds globals and window, loads the
// list, then opens one hero's skin page. The loaders take no arguments: the chosen hero goes in
// through curHero, and heroIds, read after the first load, supplies the ids for curl's URLs.
void NoHeroListOnCreate() {}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// curl(1) fetching every URL in one process (keep-alive per host), output thrown away.
double CurlSeconds(const std::vector<std::string>& urls) {
  std::string cmd = "curl -s -f";
  // Each URL gets its own -o, since one covers a single transfer; the quotes keep the shell from
  // interpreting characters in the URL.
  for (const auto& u : urls) cmd += " -o /dev/null '" + u + "'";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "curl failed\n");
  return Seconds(start);
}

// The 1-based position of the first hero of the site's manifest with that many skins.
int FirstHeroWithSkins(int skins) {
  // Without the variable the path is empty, the stream doesn't open, and the result is 0, meaning
  // no hero found.
  const char* manifest = std::getenv("SITE_HEROES_TSV");
  std::ifstream tsv(manifest ? manifest : "");
  std::string line;
  std::getline(tsv, line);  // the header
  while (std::getline(tsv, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string field; std::getline(ss, field, '\t');) f.push_back(field);
    // The first column counts from 0, hence the + 1: a row starting with 4 whose eighth field is
    // 15 gives 5. Shorter rows are skipped.
    if (f.size() > 7 && std::atoi(f[7].c_str()) == skins) return std::atoi(f[0].c_str()) + 1;
  }
  return 0;
}

// Takes a copy, so the caller's order survives the sort. An even count gives the upper middle
// value, v[2] of four; v must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  std::vector<rt::Handler> handlers(collector::Handlers().begin(), collector::Handlers().end());
  for (auto& h : handlers)
    if (h.name == "OnMainWindowCreated") h = rt::Handler("OnMainWindowCreated", NoHeroListOnCreate);
  rt::InitRuntime(resources::MainWindowTemplate(), handlers, {.display = rt::DisplayMode::Headless});

  std::vector<double> ours, peer, oursSkins, peerSkins;
  std::vector<std::string> listUrls, skinUrls;
  int fullHero = 0;
  for (int round = 0; round < rounds; ++round) {
    if (round > 0) kit::DestroyWindow(collector::kMainWindow);
    collector::InitGlobals();
    rt::LoadWindow(collector::kMainWindow);

    auto start = std::chrono::steady_clock::now();
    collector::LoadHeroList();
    ours.push_back(Seconds(start));

    // The URLs are gathered once, outside both timings, and reused in later rounds.
    if (listUrls.empty()) {
      listUrls.push_back(rt::Utf8(collector::HeroListUrl()));
      for (const auto& id : collector::heroIds) listUrls.push_back(rt::Utf8(collector::HeroIconUrl(id)));
      fullHero = FirstHeroWithSkins(15);
      if (!fullHero) fullHero = 1;
      const rt::GbkText id = collector::heroIds[fullHero];
      skinUrls.push_back(rt::Utf8(collector::HeroPageUrl(id)));
      for (int n = 1; n <= 15; ++n) skinUrls.push_back(rt::Utf8(collector::SkinPictureUrl(id, n)));
    }
    peer.push_back(CurlSeconds(listUrls));

    // Hero and page must be set before LoadHeroSkins; both happen before the clock restarts.
    collector::curHero = fullHero;
    rt::WriteUnitProperty(collector::kPages, collector::kPropCurrentPage, collector::kSkinPage);
    start = std::chrono::steady_clock::now();
    collector::LoadHeroSkins();
    oursSkins.push_back(Seconds(start));
    peerSkins.push_back(CurlSeconds(skinUrls));
  }
  // Paint both pages once, as a window would.
  kit::headless::Render(collector::kMainWindow);
  rt::WriteUnitProperty(collector::kPages, collector::kPropCurrentPage, collector::kHeroPage);
  kit::headless::Render(collector::kMainWindow);

  std::printf("hero list (%zu URLs): LoadHeroList %.1f ms, curl(1) one process %.1f ms, ratio %.2f "
              "(goal: <= 1.30)\n",
              listUrls.size(), Median(ours) * 1e3, Median(peer) * 1e3, Median(ours) / Median(peer));
  std::printf("skin page (%zu URLs): LoadHeroSkins %.1f ms, curl(1) one process %.1f ms, ratio %.2f "
              "(goal: <= 1.50)\n",
              skinUrls.size(), Median(oursSkins) * 1e3, Median(peerSkins) * 1e3,
              Median(oursSkins) / Median(peerSkins));
  // RUSAGE_SELF leaves out the curl child processes. Linux reports ru_maxrss in kilobytes, so
  // 51200 prints as 50.0 MB.
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak resident memory with %d heroes and a %d-row skin page: %.1f MB\n",
              collector::heroIds.Count(), kit::GetItemCount_ListboxEx(collector::kSkinList),
              ru.ru_maxrss / 1024.0);
  // _Exit runs no destructors and flushes no streams, so buffered output would be lost without
  // this.
  std::fflush(stdout);
  std::_Exit(0);
}
