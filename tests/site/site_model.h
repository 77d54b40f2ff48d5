// The stand-in game site: invented heroes and skins, deterministic from a seed, and the texts
// the site serves (the hero list JSON, the GBK hero pages) together with what the program is
// expected to make of them (display names, folder and file names on disk).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace site {

// Hosts and paths of the site, as the program addresses them.
inline constexpr const char* kOfficialHost = "www.qywy.example";
inline constexpr const char* kImageHost = "img.qywy.example";
inline constexpr const char* kHeroListPath = "/web201605/js/herolist.json";

// Picture sizes and the byte range a skin picture is made to land in.
inline constexpr int kSkinWidth = 1920;
inline constexpr int kSkinHeight = 882;
inline constexpr int kIconSize = 90;
inline constexpr std::size_t kSkinMinBytes = 150 * 1024;
inline constexpr std::size_t kSkinMaxBytes = 400 * 1024;
inline constexpr int kMaxSkins = 15;

struct Skin {
  int n = 0;               // 1-based picture number
  std::string pageName;    // the name as it stands in the page's attribute (GBK bytes)
  std::string shown;       // the name the program shows after its decoding (UTF-8)
  std::string file;        // the file name on disk, ".jpg" included (UTF-8)
  bool hasTag = true;      // false: the piece is empty (no "&" part)
  int tag = 0;             // the number behind "&"
};

struct Hero {
  int index = 0;              // 0-based position in the hero list
  int ename = 0;
  bool enameAsString = false;  // written in the JSON as a string of digits
  std::string cnameJson;      // the JSON string literal of "cname", quotes and escapes included
  std::string cnameValue;     // that literal's value before the program's URL decoding (UTF-8)
  std::string shown;          // the display name the program shows (UTF-8)
  std::string folder;         // the hero's folder name on disk (UTF-8)
  std::string title;          // a further member the loader ignores
  int role = 0;               // another one
  std::vector<Skin> skins;
  bool trailingBar = false;   // the attribute value ends with "|" (no extra skin)
};

struct Site {
  std::uint64_t seed = 0;
  std::vector<Hero> heroes;
};

// Builds the site's data. The first heroes carry the awkward names the program must cope
// with; the rest are random. Pure function of (seed, count).
Site MakeSite(std::uint64_t seed, int heroCount);

// "/web201605/herodetail/<ename>.shtml", the icon and skin picture paths on their hosts.
std::string HeroPagePath(const Hero& h);
std::string IconPath(const Hero& h);
std::string SkinPath(const Hero& h, int n);

// The hero list as served: UTF-8 JSON, one object per line.
std::string HeroListJson(const Site& s);

// The hero's detail page as served: GBK HTML of a few tens of KB.
std::string HeroPage(const Site& s, const Hero& h);

// The attribute value of the page's skin list (GBK), as it stands in the page.
std::string SkinAttribute(const Hero& h);

// Manifest tables for the tests (tab-separated, UTF-8, one header line).
std::string HeroesTsv(const Site& s);
std::string SkinsTsv(const Site& s);

// A name made one file-name component: characters a Windows file name can't hold become
// "_", and a name that is then empty or only dots and blanks becomes "_". UTF-8 in and out.
std::string FileComponent(const std::string& utf8);

// UTF-8 to GBK; every character used by the site is in GBK.
std::string ToGbk(const std::string& utf8);

// A small fast generator (splitmix64) so that the data don't depend on the library's
// distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : s_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }

 private:
  std::uint64_t s_;
};

}  // namespace site
