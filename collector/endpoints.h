// Where the game's servers are: the official site (HTTPS) and the image host (HTTPS for the
// skin pictures, HTTP for the hero icons).
#pragma once

namespace collector {

inline constexpr char kOfficialSite[] = "https://www.qywy.example";
inline constexpr char kImageHostHttps[] = "https://img.qywy.example";
inline constexpr char kImageHostHttp[] = "http://img.qywy.example";

inline constexpr char kHeroListPath[] = "/web201605/js/herolist.json";
inline constexpr char kHeroPagePath[] = "/web201605/herodetail/";  // + id + ".shtml"
inline constexpr char kHeroIconPath[] = "/images/qywy/img201606/heroimg/";  // + id/id.jpg
inline constexpr char kSkinPicturePath[] = "/images/qywy/img201606/skin/hero-info/";  // + id/id-bigskin-n.jpg

// The icon requests name a desktop browser of their own.
inline constexpr char kIconUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/50.0.2661.87 Safari/537.36";

}  // namespace collector
