// The hero list and a hero's skin page as the loaders cut them, down to the picture files'
// names. Input: the hero list body, a zero byte, the skin page body, a zero byte, a bare name.
// Properties: every name made a path component, in GBK and in the UTF-8 the file system
// sees, is one component: never empty, ".", "..", only dots and blanks, and never holds "/",
// a control byte or a character a Windows file name can't hold; a skin file's path is the
// run directory and exactly three components more.
#include <algorithm>
#include <cstring>
#include <string>

#include "collector/paths.h"
#include "json/script_json.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/commands.h"
#include "tests/fuzz/check.h"
#include "web/text_cut.h"
#include "web/url_codec.h"

namespace {

using rt::GbkText;

// The markers around the skin names in a hero's page (as the skin loader has them).
const GbkText kOpeningMarker("<ul class=\"pic-pf-list pic-pf-list3\" data-imgname=");
const GbkText kClosingMarker("\">");
const GbkText kRunDirectory("/run/dir");
constexpr int kMaxHeroesChecked = 64;

void CheckComponentText(std::string_view c) {
  FUZZ_CHECK(!c.empty() && c != "." && c != "..");
  FUZZ_CHECK(c.find_first_not_of(". ") != std::string_view::npos);
  FUZZ_CHECK(c.find('/') == std::string_view::npos);
  FUZZ_CHECK(std::none_of(c.begin(), c.end(), [](char b) { return b > 0 && b < 32; }));
}

void CheckComponent(const GbkText& name) {
  const GbkText c = collector::MakePathComponent(name);
  CheckComponentText(c.view());
  const std::string utf8 = rt::Utf8(c);
  CheckComponentText(utf8);
  for (char b : utf8) FUZZ_CHECK(b == 0 || !std::strchr("\\/:*?\"<>|", b));

  const std::string file = rt::Utf8(collector::SkinFile(kRunDirectory, name, name));
  FUZZ_CHECK(file.starts_with("/run/dir/"));
  FUZZ_CHECK(std::count(file.begin(), file.end(), '/') == 5);
  FUZZ_CHECK(file.ends_with(".jpg"));
}

void CheckHeroList(const GbkText& body) {
  json::ScriptJson heroes;
  heroes.Parse(web::UrlDecode(body, true));
  const int count = std::min(heroes.GetArrayCount(""), kMaxHeroesChecked);
  for (int i = 0; i < count; ++i) {
    const GbkText at = "[" + rt::ToText(i) + "]";
    CheckComponent(heroes.GetText(at + ".cname"));
    heroes.GetObject(at + ".ename").ToText();
  }
}

void CheckSkinPage(const GbkText& body) {
  const GbkText page = web::UrlDecode(body);
  const GbkText list = web::UrlDecode(web::TextBetween(page, kOpeningMarker, kClosingMarker));
  const rt::TextArray pieces = rt::SplitText(list, "|");
  for (int i = 1; i <= pieces.Count(); ++i) {
    const GbkText name = web::ReplaceMany(web::TextBefore(pieces[i], "&"), {}, {}, {},
                                          GbkText("\""), GbkText());
    CheckComponent(name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Parts parts(data, size);
  const GbkText heroList(parts.Next());
  const GbkText skinPage(parts.Next());
  const GbkText name(parts.Rest());
  CheckHeroList(heroList);
  CheckSkinPage(skinPage);
  CheckComponent(name);
  return 0;
}
