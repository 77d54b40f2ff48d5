// The hero list, the skin list and the downloads on the headless kit, against the stand-in
// site serving this test's own small fixtures (run inside scripts/site/with-site --docroot).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "collector/downloads.h"
#include "collector/globals.h"
#include "collector/hero_list.h"
#include "collector/limits.h"
#include "collector/program.h"
#include "collector/skin_list.h"
#include "collector/units.h"
#include "platform/kit/headless.h"
#include "platform/kit/kit.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/files.h"
#include "platform/winhttp/request.h"
#include "resources/main_window.h"
#include "tests/collector/fixture_site.h"

namespace fs = std::filesystem;
using namespace collector;
using collector_test::Site;

namespace {

void NoHeroListOnCreate() {}

// The program's handlers, but the hero list loads when a test says so, on the test's thread.
std::vector<rt::Handler> TestHandlers() {
  std::vector<rt::Handler> handlers(Handlers().begin(), Handlers().end());
  for (auto& h : handlers)
    if (h.name == "OnMainWindowCreated") h = rt::Handler("OnMainWindowCreated", NoHeroListOnCreate);
  return handlers;
}

std::string Gbk(const std::string& utf8) { return rt::cp::Utf8ToGbk(utf8); }

std::string SkinName(int row) {
  return rt::Utf8(kit::ControlGetElemData_Text(skinListControl.load(), 1, row, -1, kSkinNameElement, 4));
}
std::string HeroName(int item) {
  return rt::Utf8(kit::ControlGetElemData_Text(heroListControl.load(), 1, item, -1, 1, 4));
}
int SkinRows() { return kit::GetItemCount_ListboxEx(kSkinList); }

// A click on row's download button, as the kit reports it.
void ClickDownload(int row) {
  DownloadOneSkin(skinListControl, kElementClick, 1, row, -1, kDownloadButtonElement, 0, 0, 0);
}
void ClearMark(int row) {
  kit::ControlSetElemData_Imsge(skinListControl, 1, row, -1, kStatusImageElement, 0, 1, 0, 0);
}
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The process's peak resident memory so far, printed; false when it passed 300 MB in a build
// without sanitizers (theirs keeps freed memory aside on purpose).
bool PeakWithinGoal(const char* what) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  const double mb = ru.ru_maxrss / 1024.0;
  std::printf("peak RSS after %s: %.0f MB\n", what, mb);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#else
  return mb <= 300;
#endif
}

// Teal pixels of the done mark in row 0's status box (70 x 70, centred 190 px right of the
// row's centre), read from a painted frame.
int MarkPixels(int row) {
  const kit::headless::Frame f = kit::headless::Render(kMainWindow);
  // The list lies at 8,128 in the window; the row's centre across is at most 492 px in.
  int teal = 0;
  const int top = 128 + row * 140 + 35;
  for (int y = top; y < top + 70 && y < f.height; ++y)
    for (int x = 600; x < 720 && x < f.width; ++x) {
      const std::uint32_t p = f.At(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r < 60 && g > 160 && b > 150 && b < 200) ++teal;
    }
  return teal;
}

class Collector : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const std::vector<rt::Handler> handlers = TestHandlers();
    rt::InitRuntime(resources::MainWindowTemplate(), handlers, {.display = rt::DisplayMode::Headless});
  }
  void SetUp() override {
    if (!site_.Up()) GTEST_SKIP() << "needs the stand-in site (run inside scripts/site/with-site)";
    site_.Clear();
    InitGlobals();
    curHero = 0;
    ASSERT_TRUE(rt::LoadWindow(kMainWindow));
    fs::remove_all(fs::path(rt::Utf8(rt::GetRunDirectory())) / "皮肤资源");
  }
  void TearDown() override {
    kit::DestroyWindow(kMainWindow);
    fs::remove_all(fs::path(rt::Utf8(rt::GetRunDirectory())) / "皮肤资源");
  }

  // Opens hero `position` (1-based) as a click does, with the skin load on this thread.
  void OpenHero(int position) {
    curHero = position;
    rt::WriteUnitProperty(kPages, kPropCurrentPage, kSkinPage);
    LoadHeroSkins();
  }
  // Opens the only hero "甲" (id) with `skins` pictures listed by attribute, saves the first
  // skin and clears its mark; gives the first picture's bytes.
  std::string OpenHeroAndSaveFirst(const std::string& id, const std::string& attribute, int skins) {
    site_.HeroList(R"([{"ename":)" + id + R"(,"cname":"甲"}])");
    LoadHeroList();
    site_.Page(id, attribute);
    const std::string first = site_.Skin(id, 1);
    for (int n = 2; n <= skins; ++n) site_.Skin(id, n);
    OpenHero(1);
    EXPECT_EQ(SkinRows(), skins);
    ClickDownload(0);
    EXPECT_TRUE(fs::exists(SkinFilePath("甲", "one")));
    ClearMark(0);
    return first;
  }
  fs::path SkinFilePath(const std::string& hero, const std::string& skin) {
    return fs::path(rt::Utf8(rt::GetRunDirectory())) / "皮肤资源" / hero / (skin + ".jpg");
  }

  Site site_;
};

TEST_F(Collector, HeroListFillsTheGridInListOrder) {
  site_.HeroList(R"([{"ename":105,"cname":"甲一","title":"x"},)"
                 R"({"ename":"106","cname":"乙+丙%41"},{"ename":107,"cname":"丁"}])");
  for (const char* id : {"105", "106", "107"}) site_.Icon(id);
  LoadHeroList();

  EXPECT_EQ(heroIds, (rt::TextArray{"105", "106", "107"}));
  EXPECT_EQ(HeroName(0), "甲一");
  EXPECT_EQ(HeroName(1), "乙 丙A");  // the list is percent-decoded before it is read
  EXPECT_EQ(HeroName(2), "丁");
  EXPECT_EQ(curHeroId, "107");
  // Icons over plain HTTP, the same id in both places, with the desktop browser's name.
  EXPECT_TRUE(site_.Requested("http img.qywy.example /images/qywy/img201606/heroimg/105/105.jpg 200 "
                              "Mozilla/5.0 (Windows NT 6.1; WOW64)"));
  EXPECT_TRUE(site_.Requested("https www.qywy.example /web201605/js/herolist.json 200"));
}

TEST_F(Collector, HoverShadesTheItemAndLeavesNoPicturesBehind) {
  site_.HeroList(R"([{"ename":701,"cname":"甲"},{"ename":702,"cname":"乙"}])");
  site_.Icon("701");
  site_.Icon("702");
  LoadHeroList();
  // Item 0's icon lies at 35,93 in the window (nine columns centred across 984 px).
  const int x0 = 35 + 45, x1 = 35 + 105 + 45, y = 93 + 45;
  const std::uint32_t plain = kit::headless::Render(kMainWindow).At(x0, y);
  kit::headless::MouseMove(kMainWindow, x0, y);
  EXPECT_EQ(kit::headless::CurrentCursor(kMainWindow), kCursorHand);
  const std::uint32_t shaded = kit::headless::Render(kMainWindow).At(x0, y);
  EXPECT_LT(shaded & 0xFF, (plain & 0xFF) + 1);  // darker under the shade
  EXPECT_NE(shaded, plain);
  kit::headless::MouseMove(kMainWindow, x1, y);
  const int pictures = kit::headless::LivePictureCount();
  for (int i = 0; i < 100; ++i) {
    kit::headless::MouseMove(kMainWindow, i % 2 ? x1 : x0, y);
  }
  EXPECT_EQ(kit::headless::LivePictureCount(), pictures);
  kit::headless::MouseMove(kMainWindow, x0, 600);  // off the items, still on the grid
  EXPECT_EQ(kit::headless::CurrentCursor(kMainWindow), kCursorArrow);
  EXPECT_EQ(kit::headless::Render(kMainWindow).At(x0, y), plain);
}

TEST_F(Collector, HeroListEdgeCases) {
  std::string list = "[";
  for (int i = 0; i < 11; ++i) list += (i ? "," : "") + std::string(R"({"ename":)") + std::to_string(201 + i) + R"(,"cname":"h"})";
  list += R"(,{"cname":"无编号"},{"ename":"not json","cname":"坏"}])";
  site_.HeroList(list);
  LoadHeroList();
  ASSERT_EQ(heroIds.Count(), 13);
  EXPECT_EQ(heroIds[11], "211");  // the eleventh hero, read at position 10
  EXPECT_TRUE(site_.Requested("/heroimg/211/211.jpg"));
  EXPECT_EQ(heroIds[12], "");      // no ename: an empty id, numbering kept
  EXPECT_TRUE(site_.Requested("/heroimg//.jpg"));
  EXPECT_EQ(heroIds[13], "null");  // a text holding no JSON value
  EXPECT_EQ(HeroName(11), "无编号");
}

TEST_F(Collector, EmptyOrFailedHeroListAddsNothing) {
  // An empty array, a text that is no JSON, and no list at all (a 404).
  for (const std::string list : {"[]", "not json", ""}) {
    SCOPED_TRACE(list);
    site_.Clear();
    InitGlobals();
    if (!list.empty()) site_.HeroList(list);
    LoadHeroList();
    EXPECT_EQ(heroIds.Count(), 0);
    EXPECT_EQ(HeroName(0), "");
  }
}

TEST_F(Collector, SkinListCutsNamesAndKeepsNumbering) {
  site_.HeroList(R"([{"ename":301,"cname":"甲"}])");
  LoadHeroList();
  // A "+" shows as a space; "%2541" is decoded twice (page, then the cut list) to "A"; quotes
  // go; an empty piece keeps its number; a final "|" adds nothing.
  site_.Page("301", Gbk("第一+皮&1|第%2541&2||\"引号\"&4|"));
  for (int n : {1, 2, 3, 4}) site_.Skin("301", n);
  site_.RemoveSkin("301", 3);
  OpenHero(1);

  ASSERT_EQ(SkinRows(), 4);
  EXPECT_EQ(SkinName(0), "第一 皮");
  EXPECT_EQ(SkinName(1), "第A");
  EXPECT_EQ(SkinName(2), "");
  EXPECT_EQ(SkinName(3), "引号");
  EXPECT_EQ(skinNames.Count(), 4);
  for (int n : {1, 2, 3, 4}) EXPECT_TRUE(site_.Requested("/301/301-bigskin-" + std::to_string(n) + ".jpg")) << n;
  EXPECT_FALSE(site_.Requested("-bigskin-5.jpg", false));
}

TEST_F(Collector, PageWithoutTheMarkerGivesNoRow) {
  site_.HeroList(R"([{"ename":302,"cname":"甲"}])");
  LoadHeroList();
  site_.Page("302", "");
  OpenHero(1);
  EXPECT_EQ(SkinRows(), 0);
  EXPECT_EQ(skinNames.Count(), 0);
  EXPECT_FALSE(site_.Requested("bigskin", false));
}

TEST_F(Collector, ANewerLoadLeavesOnlyItsOwnRows) {
  site_.HeroList(R"([{"ename":401,"cname":"甲"},{"ename":402,"cname":"乙"}])");
  LoadHeroList();
  std::string many, two = "b1&1|b2&2";
  for (int n = 1; n <= 15; ++n) many += (n > 1 ? "|a" : "a") + std::to_string(n) + "&" + std::to_string(n);
  site_.Page("401", many);
  site_.Page("402", two);
  for (int n = 1; n <= 15; ++n) site_.Skin("401", n);
  for (int n = 1; n <= 2; ++n) site_.Skin("402", n);

  for (int round = 0; round < 3; ++round) {
    curHero = 1;
    std::thread first(LoadHeroSkins);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
    curHero = 2;
    std::thread second(LoadHeroSkins);
    first.join();
    second.join();
    ASSERT_EQ(SkinRows(), 2) << round;
    EXPECT_EQ(SkinName(0), "b1");
    EXPECT_EQ(SkinName(1), "b2");
    EXPECT_EQ(skinNames, (rt::TextArray{"\"b1&1", "b2&2"}));
  }
}

TEST_F(Collector, AHeroListPastTheLimitAddsTheLimitAndTheProgramGoesOn) {
  std::string list = "[";
  for (int i = 0; i < 16000; ++i) list += (i ? "," : "") + std::string(R"({"ename":)") + std::to_string(10000 + i) + "}";
  site_.HeroList(list + "]");
  for (int i = 0; i <= kMaxHeroes; ++i) site_.Icon(std::to_string(10000 + i));
  LoadHeroList();
  ASSERT_EQ(heroIds.Count(), kMaxHeroes);
  EXPECT_EQ(heroIds[kMaxHeroes], std::to_string(10000 + kMaxHeroes - 1));
  EXPECT_TRUE(site_.Requested("/heroimg/" + std::to_string(10000 + kMaxHeroes - 1) + "/"));
  EXPECT_FALSE(site_.Requested("/heroimg/" + std::to_string(10000 + kMaxHeroes) + "/", false));
  EXPECT_TRUE(PeakWithinGoal("16000 heroes"));

  // A hero of the list opens as usual.
  site_.Page("10001", "a&1|b&2");
  OpenHero(2);
  ASSERT_EQ(SkinRows(), 2);
  EXPECT_EQ(SkinName(1), "b");
}

TEST_F(Collector, AHeroListPastItsByteLimitIsNotReadAndOneAtItIs) {
  // Empty items after two heroes, filled to exactly the limit and then one byte past it.
  std::string list = R"([{"ename":951},{"ename":952},)";
  while (list.size() + 6 < kMaxHeroListBytes) list += "{},";
  list += "{}" + std::string(kMaxHeroListBytes - list.size() - 3, ' ') + "]";
  ASSERT_EQ(list.size(), kMaxHeroListBytes);
  site_.HeroList(list);
  LoadHeroList();
  EXPECT_EQ(heroIds.Count(), kMaxHeroes);
  EXPECT_EQ(heroIds[2], "952");
  EXPECT_TRUE(PeakWithinGoal("a hero list of {} at its byte limit"));

  site_.HeroList(list + " ");
  heroIds = rt::TextArray();
  LoadHeroList();
  EXPECT_EQ(heroIds.Count(), 0);
}

TEST_F(Collector, ASkinPagePastTheLimitAddsTheLimitAndBackAndAnotherHeroWork) {
  site_.HeroList(R"([{"ename":901,"cname":"甲"},{"ename":902,"cname":"乙"}])");
  LoadHeroList();
  // 16,000 pieces, each with a small picture as far as rows can go.
  site_.Page("901", std::string(16000, '|'));
  const std::string picture = site::IconJpeg(1);
  for (int n = 1; n <= kMaxSkinRows + 1; ++n) site_.SkinBytes("901", n, picture);
  site_.Page("902", "b1&1|b2&2");
  OpenHero(1);
  ASSERT_EQ(SkinRows(), kMaxSkinRows);
  EXPECT_EQ(skinNames.Count(), kMaxSkinRows);
  kit::headless::Render(kMainWindow);
  EXPECT_TRUE(site_.Requested("/901-bigskin-" + std::to_string(kMaxSkinRows) + ".jpg"));
  EXPECT_FALSE(site_.Requested("/901-bigskin-" + std::to_string(kMaxSkinRows + 1) + ".jpg", false));
  EXPECT_TRUE(PeakWithinGoal("16000 skin pieces"));

  // While the hostile page loads again, back and a click on the other hero take effect at
  // once: the newer load's rows are all that is left.
  std::thread hostile(LoadHeroSkins);
  OnBackClick(0, 0, 0, 0);
  OpenHero(2);
  hostile.join();
  ASSERT_EQ(SkinRows(), 2);
  EXPECT_EQ(SkinName(0), "b1");
  EXPECT_EQ(skinNames, (rt::TextArray{"\"b1&1", "b2&2"}));
}

TEST_F(Collector, ADownloadPastTheBodyLimitWritesNothingAndMarksNothing) {
  OpenHeroAndSaveFirst("611", "one&1|two&2", 2);
  ASSERT_FALSE(HasFailure());
  site_.SkinBytes("611", 2, std::string(winhttp::limits::kMaxBodyBytes + 1, 'j'));
  ClickDownload(1);
  EXPECT_FALSE(fs::exists(SkinFilePath("甲", "two")));
  EXPECT_LT(MarkPixels(1), 50);
}

TEST_F(Collector, DownloadsWriteTheFileTreeAndMarkTheRow) {
  // A hero name with a slash, a skin named "..", and ten skins so row 10 fetches picture 10.
  site_.HeroList(R"([{"ename":501,"cname":"青/岩"}])");
  LoadHeroList();
  std::string attribute;
  for (int n = 1; n <= 10; ++n) attribute += (n > 1 ? "|" : "") + std::string(n == 2 ? ".." : "s" + std::to_string(n)) + "&" + std::to_string(n);
  site_.Page("501", attribute);
  std::vector<std::string> served(11);
  for (int n = 1; n <= 10; ++n) served[n] = site_.Skin("501", n);
  OpenHero(1);
  ASSERT_EQ(SkinRows(), 10);

  EXPECT_EQ(DownloadOneSkin(skinListControl, kElementClick, 1, 9, -1, kDownloadButtonElement, 0, 0, 0), 0);
  const fs::path tenth = SkinFilePath("青_岩", "s10");
  ASSERT_TRUE(fs::exists(tenth));
  EXPECT_EQ(FileBytes(tenth), served[10]);
  EXPECT_TRUE(site_.Requested("/501/501-bigskin-10.jpg"));

  // Other mouse actions on the button do nothing.
  DownloadOneSkin(skinListControl, kElementClick + 1, 1, 0, -1, kDownloadButtonElement, 0, 0, 0);
  EXPECT_FALSE(fs::exists(SkinFilePath("青_岩", "s1")));
  EXPECT_LT(MarkPixels(0), 50);

  ClickDownload(0);
  EXPECT_TRUE(fs::exists(SkinFilePath("青_岩", "s1")));
  EXPECT_GT(MarkPixels(0), 200);

  DownloadAllSkins();
  for (int n = 1; n <= 10; ++n) {
    const fs::path p = SkinFilePath("青_岩", n == 2 ? "_" : "s" + std::to_string(n));
    ASSERT_TRUE(fs::exists(p)) << n;
    EXPECT_EQ(FileBytes(p), served[n]) << n;
  }
}

TEST_F(Collector, AFailedDownloadWritesNothingAndMarksNothing) {
  const std::string good = OpenHeroAndSaveFirst("601", "one&1|two&2|three&3", 3);
  ASSERT_FALSE(HasFailure());

  // The picture is gone now (404) or empty: the good file stays, no mark, no empty files.
  site_.RemoveSkin("601", 1);
  site_.SkinBytes("601", 2, "");
  ClickDownload(0);
  ClickDownload(1);
  EXPECT_EQ(FileBytes(SkinFilePath("甲", "one")), good);
  EXPECT_FALSE(fs::exists(SkinFilePath("甲", "two")));
  EXPECT_LT(MarkPixels(0), 50);

  DownloadAllSkins();
  EXPECT_FALSE(fs::exists(SkinFilePath("甲", "two")));
  EXPECT_TRUE(fs::exists(SkinFilePath("甲", "three")));
  EXPECT_LT(MarkPixels(0), 50);
}

TEST_F(Collector, DownloadAllOnAnEmptyListSendsNothing) {
  DownloadAllSkins();
  EXPECT_TRUE(site_.Requests().empty());
  EXPECT_FALSE(fs::exists(fs::path(rt::Utf8(rt::GetRunDirectory())) / "皮肤资源"));
}

// Stops the site, so it must stay the last test of the file.
TEST_F(Collector, RefusedConnectionsWriteNothingAndMarkNothing) {
  const std::string good = OpenHeroAndSaveFirst("801", "one&1|two&2", 2);
  ASSERT_FALSE(HasFailure());

  std::ifstream pidFile(std::string(std::getenv("SITE_TMP")) + "/nginx.pid");
  int pid = 0;
  pidFile >> pid;
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  ClickDownload(0);
  DownloadAllSkins();
  EXPECT_EQ(FileBytes(SkinFilePath("甲", "one")), good);
  EXPECT_FALSE(fs::exists(SkinFilePath("甲", "two")));
  EXPECT_LT(MarkPixels(0), 50);
  EXPECT_LT(MarkPixels(1), 50);
}

}  // namespace
