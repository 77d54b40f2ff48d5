// A real window under a real X server (Xvfb): where it opens, how big, what it shows, and a
// click from xdotool reaching the bound handler.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/kit/image.h"
#include "tests/kit/scene.h"

namespace {

// Runs the probe program on a virtual X screen and judges it from outside: by phrases in the text
// the shell command printed and, in the first test, by pixels of a PNG it left on disk. Output
// collects that text until end of file and gives an empty string if the pipe can't be opened, so a
// failed launch shows up as missing phrases. It drops the command's exit status; the tests look
// for a printed "status" line instead.
std::string Output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

TEST(RealWindow, OpensAtItsPlaceShowsItsUnitsAndTakesAClick) {
  const std::string shot = KIT_ARTEFACTS "/kit-window.png";
  // A picture left by an earlier run would otherwise be decoded below and hide that this run made
  // none.
  std::remove(shot.c_str());
  const std::string out = Output("timeout 90 xvfb-run -a -s '-screen 0 1280x800x24' sh " KIT_XVFB_SCRIPT
                              " " KIT_PROBE " " + shot + " 2>&1");
  EXPECT_NE(out.find("Position: 50,50"), std::string::npos) << out;
  EXPECT_NE(out.find("Geometry: 1000x650"), std::string::npos) << out;
  EXPECT_NE(out.find("created\nclicked\nexit routine"), std::string::npos) << out;
  EXPECT_NE(out.find("status 0"), std::string::npos) << out;

  std::ifstream in(shot, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  auto screen = kit::DecodePng(s.str());
  ASSERT_TRUE(screen) << "no screenshot at " << shot;
  ASSERT_EQ(screen->width, 1280);
  auto at = [&](int x, int y) {
    // Rows are 1280 pixels long, hence the width assertion above: at(350, 70) reads index 70 *
    // 1280 + 350 = 89950. The alpha byte is forced to 0xFF so that only colour is compared.
    return screen->pixels[static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)] | 0xFF000000u;
  };
  EXPECT_EQ(at(49, 300), 0xFF000000u);                   // the root window, left of ours
  EXPECT_EQ(at(50 + 300, 50 + 20), kittest::kStrip);     // caption strip
  EXPECT_EQ(at(50 + 500, 50 + 400), kittest::kGround);   // background
  EXPECT_EQ(at(50 + 150, 50 + 120), kittest::kButtonNormal);
  EXPECT_NE(at(50 + 1000, 50 + 300), kittest::kGround);  // the window ends at 1000
}

TEST(RealWindow, CaptionStripDragsTheWindowUnderAWindowManager) {
  const std::string out = Output("timeout 90 xvfb-run -a -s '-screen 0 1280x800x24' sh " KIT_XVFB_SCRIPT
                                 " " KIT_PROBE " " KIT_ARTEFACTS "/kit-window-wm.png drag 2>&1");
  EXPECT_NE(out.find("after the drag:\nWindow"), std::string::npos) << out;
  // Against the 50,50 of the first test this is a move of 100 right and 60 down.
  EXPECT_NE(out.find("Position: 150,110"), std::string::npos) << out;
  EXPECT_NE(out.find("clicked"), std::string::npos) << out;  // the button went with the window
  EXPECT_NE(out.find("status 0"), std::string::npos) << out;
}

TEST(RealWindow, RuntimeErrorShowsAMessageBox) {
  const std::string out = Output("timeout 90 xvfb-run -a -s '-screen 0 1280x800x24' sh " KIT_XVFB_SCRIPT
                                 " " KIT_PROBE " " KIT_ARTEFACTS "/kit-error-box.png error 2>&1");
  EXPECT_NE(out.find("message box"), std::string::npos) << out;
  EXPECT_NE(out.find("status 70"), std::string::npos) << out;
  EXPECT_NE(out.find("probe"), std::string::npos) << out;  // the report, on standard error too
}

}  // namespace
