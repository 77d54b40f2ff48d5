/*
 * Invents the site's heroes and skins from a seed, then renders them as the served texts and as
 * the tables of expected results. Names are put together from tokens that hold the served form and
 * the shown form side by side, so both sides of a comparison come from one place. MakeSite has to
 * run first; the renderers only read its result. It draws everything from one running generator,
 * while a hero page has its own, derived from the seed and the hero's id, and so doesn't depend on
 * which pages were made before.
 */
#include "tests/site/site_model.h"

#include <iconv.h>

#include <set>
#include <stdexcept>
#include <string_view>

namespace site {
namespace {

// Converts between code pages with iconv; strict: a character the target lacks is an error.
std::string Convert(const char* to, const char* from, const std::string& text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("iconv: no ") + to);
  // Twice the input is enough for a single call: GBK text grows from two bytes to three per
  // character on the way to UTF-8, and the other direction doesn't grow.
  std::string out(text.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  std::size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  // The descriptor is already closed here, so throwing leaks nothing. Input left over counts as a
  // failure too, so a text is never cut short silently.
  if (rc == static_cast<std::size_t>(-1) || inLeft != 0)
    throw std::runtime_error(std::string("not representable in ") + to + ": " + text);
  out.resize(out.size() - outLeft);
  return out;
}


// Plain characters for invented names and filler text; all of them in GB2312, so their GBK
// trail bytes never look like ASCII.
constexpr std::string_view kPool =
    "青岩风雪月星云山河火雷影剑灵狐龙凤玄墨霜夜辰烬羽白苍紫金银铁石松竹梅兰秋春夏冬晨曦"
    "流光寒江孤鸿沙海潮汐虹霞雾露雨霆锋刃弓箭盾甲歌舞琴笙书画茶酒莲荷桃李柳杨朱砂翠烟"
    "古城长亭远岸归舟落花飞絮鹤鸣松涛明镜天涯";
// GBK characters whose trail byte is 0x5C ("\") and 0x7C ("|").
constexpr std::string_view kTrailBackslash = "榎";
constexpr std::string_view kTrailBar = "瑋";

// The lead byte alone gives the length, 0xE9 for example meaning three bytes, so the input must be
// valid UTF-8 that starts on a character boundary.
std::vector<std::string> SplitUtf8(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.emplace_back(s.substr(i, len));
    i += len;
  }
  return out;
}

// Split once, on the first call. C++ makes the initialisation of a local static thread-safe, which
// matters because pages may be rendered on several threads.
const std::vector<std::string>& Pool() {
  static const std::vector<std::string> pool = SplitUtf8(kPool);
  return pool;
}

std::string Chars(Random& r, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += Pool()[r.Next() % Pool().size()];
  return s;
}

// One piece of a hero name: how the JSON writes it, the string value, and what the program
// shows after percent-decoding the whole list ("+" a space, "%41" an "A").
struct NameToken {
  std::string json, value, shown;
};
NameToken Plain(std::string s) { return {s, s, s}; }

// One piece of a skin name: as the page's attribute holds it (GBK), and as shown after the
// page and the cut attribute have each been percent-decoded and double quotes removed.
struct SkinToken {
  std::string page, shown;
};
SkinToken PlainSkin(const std::string& utf8) { return {ToGbk(utf8), utf8}; }

// Escapes every byte, even plain letters: 0xC7 becomes "%C7", from 12 for the high half and 7 for
// the low one.
std::string PercentEscape(std::string_view bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// Special names at fixed positions; every hero past them is plain.
std::vector<NameToken> HeroNameTokens(int index, Random& r) {
  auto x = [&] { return Plain(Chars(r, 1)); };
  switch (index) {
    case 1: return {x(), {"+", "+", " "}, x()};
    case 2: return {x(), {"%41", "%41", "A"}, x()};
    case 3: return {x(), {"\\\"", "\"", "\""}, x()};
    case 4: return {x(), Plain("/"), x()};
    case 5: return {x(), {"%2B", "%2B", "+"}, x()};
    // A decoded plus sign stays a plus sign, as the list is decoded once; in case 1 the bare "+"
    // turns into a space.
    case 6: return {Plain(std::string(kTrailBar)), x(), Plain(std::string(kTrailBackslash))};
    case 7: return {x(), {"\\/", "/", "/"}, x()};
    case 8: return {Plain("..")};
    default: return {Plain(Chars(r, r.Between(2, 3)))};
  }
}

// Skin names are decoded twice: "%2541" becomes "%41" and then "A", "%252B" ends as "+", but "%2B"
// becomes "+" and then a space. As with heroes, a wholly fixed name must not share its file name
// with another skin of the same hero.
std::vector<SkinToken> SkinNameTokens(int hero, int n, Random& r) {
  auto x = [&] { return PlainSkin(Chars(r, 1)); };
  if (hero == 4) {
    switch (n) {
      case 2: return {x(), {"+", " "}, x()};
      case 3: return {x(), {"%2541", "A"}, x()};
      case 4: return {x(), {"%252B", "+"}, x()};
      // The first decoding puts a bare double quote into the attribute. The character behind it
      // keeps it from forming the "\">" that closes the list.
      case 5: return {x(), {"%22", ""}, x()};
      case 6: return {x(), PlainSkin("/"), x()};
      case 7: return {PlainSkin("..")};
      case 8: return {x(), {"%2B", " "}, x(), x()};
      // The character is drawn once and kept, because the escaped bytes and the shown text must be
      // the same one.
      case 9: {
        std::string c = Chars(r, 1);
        return {{PercentEscape(ToGbk(c)), c}, x()};
      }
      case 10: return {x(), PlainSkin(std::string(kTrailBackslash))};
      case 11: return {x(), {"%3A", ":"}, x()};
      default: break;
    }
  }
  return {PlainSkin(Chars(r, r.Between(2, 4)))};
}

// Fixed counts keep the special cases reachable. Hero 0 has a list without a separator, hero 4
// needs at least 11 skins for its special names, hero 5 needs 3 so that its empty piece lies
// between two others, and hero 9 reaches a two-digit picture number.
int SkinCount(int index, Random& r) {
  switch (index) {
    case 0: return 1;
    case 4: return kMaxSkins;
    case 5: return 3;
    case 9: return 10;
    default: return r.Between(1, kMaxSkins);
  }
}

// The size given is the page's total length to reach, not the amount to add; a page already that
// long gets nothing, and the last block may run past it.
void AppendHtmlFiller(std::string& page, Random& r, std::size_t bytes) {
  static constexpr const char* tags[] = {"p", "li", "span", "em", "dd"};
  while (page.size() < bytes) {
    const char* tag = tags[r.Next() % 5];
    page += "<div class=\"txt-box txt-";
    page += std::to_string(r.Between(1, 40));
    // This leaves a percent sign with no hex digits behind it, which must not upset the decoding
    // of the page.
    page += "\" style=\"width:100%;\"><";
    page += tag;
    page += '>';
    page += ToGbk(Chars(r, r.Between(20, 120)));
    page += "</";
    page += tag;
    page += "><a href=\"/web201605/news/";
    page += std::to_string(r.Between(1000, 9999));
    page += ".shtml\" target=\"_blank\">";
    page += ToGbk(Chars(r, r.Between(4, 10)));
    page += "</a></div>\n";
  }
}

}  // namespace

std::string ToGbk(const std::string& utf8) { return Convert("GBK", "UTF-8", utf8); }

// Only one-byte characters are tested, so part of a longer character is never taken for a
// forbidden one. The flag starts out true, which turns an empty name into "_". A replaced
// character clears it: "<>" gives "__", while " . " gives a single "_".
std::string FileComponent(const std::string& utf8) {
  std::string out;
  bool onlyDotsAndBlanks = true;
  for (const std::string& ch : SplitUtf8(utf8)) {
    bool bad = ch.size() == 1 && ((ch[0] >= 1 && ch[0] <= 31) ||
                                  std::string_view("\\/:*?\"<>|").find(ch[0]) != std::string_view::npos);
    out += bad ? "_" : ch;
    if (bad || (ch != "." && ch != " ")) onlyDotsAndBlanks = false;
  }
  return onlyDotsAndBlanks ? "_" : out;
}

Site MakeSite(std::uint64_t seed, int heroCount) {
  Site s;
  s.seed = seed;
  // All heroes share this generator, so one more draw anywhere changes everything after it. A
  // larger count only adds heroes at the end: the first 30 of 150 are the same as a site of 30.
  Random r(seed);
  std::set<std::string> folders;
  int ename = 100;
  for (int i = 0; i < heroCount; ++i) {
    Hero h;
    h.index = i;
    // The ids rise strictly, which keeps the page and picture paths of two heroes apart.
    ename += r.Between(0, 9) == 0 ? 2 : 1;  // the ids leave a gap now and then
    h.ename = ename;
    h.enameAsString = i == 1 || i == 5 || i % 11 == 10;
    // Names are redrawn until the folder is new. The folder is compared, not the shown name, since
    // different names can become the same one once characters are replaced. The redraws come from
    // the same generator and stay repeatable.
    do {
      h.cnameJson = "\"";
      h.cnameValue.clear();
      h.shown.clear();
      for (const NameToken& t : HeroNameTokens(i, r)) {
        h.cnameJson += t.json;
        h.cnameValue += t.value;
        h.shown += t.shown;
      }
      h.cnameJson += '"';
      h.folder = FileComponent(h.shown);
    } while (!folders.insert(h.folder).second);
    h.title = Chars(r, 4);
    h.role = r.Between(1, 6);
    h.trailingBar = i == 4;

    std::set<std::string> files;
    int count = SkinCount(i, r);
    for (int n = 1; n <= count; ++n) {
      Skin k;
      k.n = n;
      k.tag = r.Between(0, 99);
      // The nameless skin still takes its number, so the later ones keep matching their place in
      // the attribute. Its empty name gives the file "_.jpg".
      if (i == 5 && n == 2) {
        k.hasTag = false;  // an empty piece between two "|": a row without a name
      } else {
        do {
          k.pageName.clear();
          k.shown.clear();
          for (const SkinToken& t : SkinNameTokens(i, n, r)) {
            k.pageName += t.page;
            k.shown += t.shown;
          }
        } while (files.count(FileComponent(k.shown) + ".jpg"));
      }
      k.file = FileComponent(k.shown) + ".jpg";
      files.insert(k.file);
      h.skins.push_back(std::move(k));
    }
    s.heroes.push_back(std::move(h));
  }
  return s;
}

std::string HeroPagePath(const Hero& h) {
  return "/web201605/herodetail/" + std::to_string(h.ename) + ".shtml";
}

std::string IconPath(const Hero& h) {
  std::string e = std::to_string(h.ename);
  return "/images/qywy/img201606/heroimg/" + e + "/" + e + ".jpg";
}

std::string SkinPath(const Hero& h, int n) {
  std::string e = std::to_string(h.ename);
  return "/images/qywy/img201606/skin/hero-info/" + e + "/" + e + "-bigskin-" +
         std::to_string(n) + ".jpg";
}

std::string HeroListJson(const Site& s) {
  std::string out = "[";
  for (const Hero& h : s.heroes) {
    if (h.index) out += ",";
    out += "\n{\"ename\":";
    std::string e = std::to_string(h.ename);
    // Some ids are written as strings, so a reader has to accept both 101 and "101".
    out += h.enameAsString ? "\"" + e + "\"" : e;
    // cnameJson already has its quotes and escapes and goes in as it is. The title needs no
    // escaping because it is drawn from the plain pool.
    out += ",\"cname\":" + h.cnameJson;
    out += ",\"title\":\"" + h.title + "\"";
    out += ",\"role\":" + std::to_string(h.role);
    out += ",\"tags\":[" + std::to_string(h.role) + "," + std::to_string(h.index % 3) + "]}";
  }
  out += "\n]\n";
  return out;
}

// The separator stands before each skin except number 1, whether or not the skin has a name. Three
// skins with the second one nameless give "a&5||c&7"; a trailing bar adds one more "|" at the end.
std::string SkinAttribute(const Hero& h) {
  std::string v;
  for (const Skin& k : h.skins) {
    if (k.n > 1) v += '|';
    if (k.hasTag) v += k.pageName + "&" + std::to_string(k.tag);
  }
  if (h.trailingBar) v += '|';
  return v;
}

std::string HeroPage(const Site& s, const Hero& h) {
  // Mixing the id into the seed gives each hero different filler, and the page comes out the same
  // whether it is made first, last or alone.
  Random r(s.seed ^ (0xA5A5ull * static_cast<std::uint64_t>(h.ename)));
  std::string page;
  page += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"gbk\">\n<title>";
  page += ToGbk(h.title) + "-" + ToGbk("英雄资料-青岩物语官方网站");
  page += "</title>\n<link rel=\"stylesheet\" href=\"/web201605/css/herodetail.css\">\n";
  page += "<style>.pic-pf{width:100%;height:auto}.txt-box{margin:0 auto;width:96%;}</style>\n";
  page += "<script>var heroId=" + std::to_string(h.ename) + ";var q='a+b';</script>\n";
  page += "</head>\n<body>\n<div class=\"header\"><ul class=\"nav\">\n";
  for (int i = 0; i < 30; ++i)
    page += "<li><a href=\"/web201605/herodetail/" + std::to_string(101 + i) + ".shtml\">" +
            ToGbk(Chars(r, 2)) + "</a></li>\n";
  page += "</ul></div>\n";
  // Lists that look like the skin list but are not it.
  page += "<ul class=\"pic-pf-list\" data-imgname=\"" + ToGbk(Chars(r, 3)) + "&0\"></ul>\n";
  // Both decoys stand before the real list, so a search that matches just the start of the class
  // name would find the wrong one first.
  page += "<ul class=\"pic-pf-list pic-pf-list2\" data-imgname=\"x&1|y&2\"></ul>\n";
  // Brings the page to at least 12000 to 19999 bytes, so the skin list lies well inside it.
  AppendHtmlFiller(page, r, 12000 + r.Next() % 8000);
  page += "<div class=\"pic-pf\">\n<ul class=\"pic-pf-list pic-pf-list3\" data-imgname=\"";
  page += SkinAttribute(h);
  page += "\"></ul>\n</div>\n";
  // The current length is added because the filler takes a total: 15000 to 34999 bytes follow the
  // list, for a page of very roughly 27 to 60 KB.
  AppendHtmlFiller(page, r, page.size() + 15000 + r.Next() % 20000);
  page += "<div class=\"footer\">&copy; 2016 " + ToGbk("青岩物语") + "</div>\n</body>\n</html>\n";
  return page;
}

// Values are joined without escaping, which works as long as no name holds a tab or line break.
// The file columns repeat the URL path under www or img, matching where site-gen writes. Icons are
// listed with http, pages with https.
std::string HeroesTsv(const Site& s) {
  std::string out =
      "index\tename\tename_json\tcname_json\tcname\tshown\tfolder\tskins\tpage_url\tpage_file"
      "\ticon_url\ticon_file\n";
  for (const Hero& h : s.heroes) {
    std::string e = std::to_string(h.ename);
    out += std::to_string(h.index) + "\t" + e + "\t" + (h.enameAsString ? "\"" + e + "\"" : e) +
           "\t" + h.cnameJson + "\t" + h.cnameValue + "\t" + h.shown + "\t" + h.folder + "\t" +
           std::to_string(h.skins.size()) + "\thttps://" + kOfficialHost + HeroPagePath(h) +
           "\twww" + HeroPagePath(h) + "\thttp://" + kImageHost + IconPath(h) + "\timg" +
           IconPath(h) + "\n";
  }
  return out;
}

// The page name is turned back from GBK so that the table is UTF-8 throughout, with its percent
// escapes still in place. The nameless skin gets a row as well.
std::string SkinsTsv(const Site& s) {
  std::string out = "hero\tename\tn\tpage_name\tshown\tfile\tpath\tpicture_url\tpicture_file\n";
  for (const Hero& h : s.heroes)
    for (const Skin& k : h.skins)
      out += std::to_string(h.index) + "\t" + std::to_string(h.ename) + "\t" +
             std::to_string(k.n) + "\t" + Convert("UTF-8", "GBK", k.pageName) + "\t" +
             k.shown + "\t" +
             k.file + "\t" + h.folder + "/" + k.file + "\thttps://" + kImageHost +
             SkinPath(h, k.n) + "\timg" + SkinPath(h, k.n) + "\n";
  return out;
}

}  // namespace site
