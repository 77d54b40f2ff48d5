// site-gen: writes the stand-in game site into a folder.
//   site-gen --out DIR [--heroes N] [--seed S] [--threads T]
// DIR/www holds the official site's documents, DIR/img the image host's; DIR/heroes.tsv and
// DIR/skins.tsv describe every hero and skin and what the program should make of them.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/site/pictures.h"
#include "tests/site/site_model.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxHeroes = 1000;

// Creates the missing parent folders, so callers can write in any order. Binary mode keeps line
// feeds and JPEG bytes unchanged, and the flush brings a failed open or write to light before the
// stream closes silently.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f.flush()) throw std::runtime_error("can't write " + path.string());
}

// Each hero gets a block of 64 numbers: 0 for the icon, 1 to kMaxSkins for the skins, so kMaxSkins
// must stay below 64. Seed 1, ename 101, n 2 gives 1000003 + 6464 + 2 = 1006469 as the generator's
// seed.
std::uint64_t Key(std::uint64_t seed, int ename, int n) {
  site::Random r(seed * 1000003u + static_cast<std::uint64_t>(ename) * 64u + static_cast<unsigned>(n));
  return r.Next();
}

int Usage() {
  std::fprintf(stderr, "usage: site-gen --out DIR [--heroes N] [--seed S] [--threads T]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  int heroes = 30;
  std::uint64_t seed = 1;
  // hardware_concurrency may return 0 when the count is unknown; at least one worker is needed to
  // run the jobs.
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Every option takes a value, so a last argument standing alone is a usage error. Text that
    // atoi can't read becomes 0, which the range check on heroes then rejects.
    if (i + 1 >= argc) return Usage();
    const char* v = argv[++i];
    if (a == "--out") out = v;
    else if (a == "--heroes") heroes = std::atoi(v);
    else if (a == "--seed") seed = std::strtoull(v, nullptr, 10);
    else if (a == "--threads") threads = static_cast<unsigned>(std::max(1, std::atoi(v)));
    else return Usage();
  }
  if (out.empty() || heroes < 1 || heroes > kMaxHeroes) return Usage();

  try {
    const site::Site s = site::MakeSite(seed, heroes);
    const fs::path root(out);
    // The leading slash has to go: joining a path with an absolute one would drop root and write
    // outside the output folder.
    WriteFile(root / "www" / std::string(site::kHeroListPath).substr(1), site::HeroListJson(s));
    WriteFile(root / "heroes.tsv", site::HeroesTsv(s));
    WriteFile(root / "skins.tsv", site::SkinsTsv(s));

    std::vector<std::function<void()>> jobs;
    for (const site::Hero& h : s.heroes) {
      // Jobs run after this loop has ended, so h refers to the hero stored in s, which stays
      // unchanged until the threads are joined. The skin number is copied.
      jobs.push_back([&, &h = h] {
        WriteFile(root / "www" / site::HeroPagePath(h).substr(1), site::HeroPage(s, h));
        WriteFile(root / "img" / site::IconPath(h).substr(1), site::IconJpeg(Key(seed, h.ename, 0)));
      });
      for (const site::Skin& k : h.skins)
        jobs.push_back([&, &h = h, n = k.n] {
          WriteFile(root / "img" / site::SkinPath(h, n).substr(1),
                    site::SkinJpeg(Key(seed, h.ename, n)));
        });
    }

    std::atomic<std::size_t> next{0};
    std::mutex errorLock;
    std::string error;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        // The atomic counter hands each job index to one thread; a thread stops when its index is
        // past the end.
        for (std::size_t j; (j = next++) < jobs.size();) {
          try {
            jobs[j]();
          } catch (const std::exception& e) {
            std::lock_guard lock(errorLock);
            error = e.what();
          }
        }
      });
    for (std::thread& t : pool) t.join();
    if (!error.empty()) throw std::runtime_error(error);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "site-gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
