#include "collector/paths.h"

#include <cstring>
#include <string>

#include "collector/endpoints.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/commands.h"

namespace collector {

using namespace rt::literals;

rt::GbkText HeroListUrl() { return rt::GbkText(std::string(kOfficialSite) + kHeroListPath); }

rt::GbkText HeroPageUrl(const rt::GbkText& heroId) {
  return rt::GbkText(std::string(kOfficialSite) + kHeroPagePath + heroId.str() + ".shtml");
}

rt::GbkText HeroIconUrl(const rt::GbkText& heroId) {
  return rt::GbkText(std::string(kImageHostHttp) + kHeroIconPath + heroId.str() + "/" + heroId.str() + ".jpg");
}

rt::GbkText SkinPictureUrl(const rt::GbkText& heroId, int skinNumber) {
  return rt::GbkText(std::string(kImageHostHttps) + kSkinPicturePath + heroId.str() + "/" + heroId.str() +
                     "-bigskin-" + rt::ToText(skinNumber).str() + ".jpg");
}

rt::GbkText MakePathComponent(const rt::GbkText& name) {
  const std::string_view in = name.view();
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    // A lead byte and a trail byte are one character, as the conversion to UTF-8 reads them
    // (one U+FFFD when the pair maps to nothing), and stay whole; every other byte is a
    // character of its own. "/" and control bytes are never trail bytes.
    if (b >= 0x80 && i + 1 < in.size() && rt::cp::IsGbkTrail(static_cast<unsigned char>(in[i + 1]))) {
      out.append(in.substr(i, 2));
      i += 2;
      continue;
    }
    const bool forbidden = b < 32 || std::strchr("\\/:*?\"<>|", b) != nullptr;
    out += forbidden ? '_' : static_cast<char>(b);
    ++i;
  }
  if (out.find_first_not_of(". ") == std::string::npos) return "_";
  return rt::GbkText(std::move(out));
}

rt::GbkText HeroFolder(const rt::GbkText& runDirectory, const rt::GbkText& heroName) {
  return runDirectory + "/皮肤资源/"_gbk + MakePathComponent(heroName);
}

rt::GbkText SkinFile(const rt::GbkText& runDirectory, const rt::GbkText& heroName,
                     const rt::GbkText& skinName) {
  return HeroFolder(runDirectory, heroName) + "/" + MakePathComponent(skinName) + ".jpg";
}

}  // namespace collector
