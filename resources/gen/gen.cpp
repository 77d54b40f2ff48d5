// Draws the program's built-in pictures, makes its sound and packs the unit skins, writing
// them into a data folder (resources/data/, committed). The same font file gives the same
// bytes on every run.
//
//   resources-gen <data folder> [<font file> [<preview folder>]]
//
// The preview folder, when given, receives every picture inside a skin as its own PNG, so the
// skins can be looked at.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/gen/draw.h"

namespace gen {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kFamily = "WenQuanYi Micro Hei";

constexpr Color kWhite = Rgb(0xFFFFFF);
constexpr const char* kButtonSkinName = "默认皮肤按钮";

struct Picture {
  std::string name;  // for the preview folder
  std::string png;
};

// ---- pictures ----

// The window's background: a dark title strip with the program's title, the rest light grey.
std::string Background(const Font& font) {
  constexpr int kWidth = 1000, kHeight = 650, kStrip = 46;
  constexpr int kTitleLeft = 21, kTitleTop = 16, kTitleBottom = 32;
  Canvas c(kWidth, kHeight);
  c.FillBox(0, 0, kWidth, kStrip, Rgb(0x2A2A2A));
  c.FillBox(0, kStrip, kWidth, kHeight, Rgb(0xF0F0F1));
  // The largest size whose ink fits between the title's top and bottom lines.
  const char* title = "青岩物语 皮肤壁纸";
  TextRun run = font.Layout(title, 12);
  for (int px = 13; px <= 24; ++px) {
    TextRun bigger = font.Layout(title, px);
    if (bigger.InkHeight() > kTitleBottom - kTitleTop) break;
    run = std::move(bigger);
  }
  DrawText(c, run, kTitleLeft, kTitleTop + (kTitleBottom - kTitleTop - run.InkHeight()) / 2,
           kWhite);
  return EncodePng(c.Rgb(), kWidth, kHeight, false);
}

// The mark of a finished download: a teal disc with a white check over the caption.
std::string DoneMark(const Font& font) {
  constexpr int kSize = 70;
  Canvas c(kSize, kSize);
  const Point centre{35, 24};
  c.Fill(Disc(centre, 21), Rgb(0x16C4AF), 10, 0, 60, 50);
  c.Fill(Stroke({{centre.x - 10, centre.y + 0.5},
                 {centre.x - 3.5, centre.y + 7},
                 {centre.x + 10, centre.y - 6.5}},
                2.4),
         kWhite, 15, 8, 55, 40);
  const TextRun caption = font.Layout("下载完成", 15, 0.4);
  DrawTextCentred(c, caption, 0, 51, kSize, 67, Rgb(0x18B7A4));
  return EncodePng(c.Rgba(), kSize, kSize, true);
}

// The shade laid over a hero icon under the pointer, with a four-arrow expand sign.
std::string HoverOverlay() {
  constexpr int kSize = 90;
  constexpr double kMid = kSize / 2.0;
  Canvas c(kSize, kSize);
  c.FillBox(0, 0, kSize, kSize, Color{0, 0, 0, 71});
  std::vector<Shape> arrows;
  for (int sx : {-1, 1})
    for (int sy : {-1, 1}) {
      auto at = [&](double dx, double dy) { return Point{kMid + sx * dx, kMid + sy * dy}; };
      // Head: a right-angled triangle whose corner points outwards, diagonally.
      arrows.push_back(ConvexPolygon({at(18, 18), at(7, 18), at(18, 7)}));
      arrows.push_back(Stroke({at(5, 5), at(14, 14)}, 1.8));
    }
  c.Fill(Union(std::move(arrows)), kWhite, 20, 20, 70, 70);
  return EncodePng(c.Rgba(), kSize, kSize, true);
}

// A button face: a rectangle with curved corners filling the picture, a white caption.
std::string CaptionButton(const Font& font, int width, int height, std::uint32_t rgb,
                          const char* caption) {
  Canvas c(width, height);
  c.Fill(RoundedRect(0, 0, width, height, 5), Rgb(rgb), 0, 0, width, height);
  DrawTextCentred(c, font.Layout(caption, 14, 0.3), 0, 0, width, height, kWhite);
  return EncodePng(c.Rgba(), width, height, true);
}

// The back button's face: a disc filling the picture, a white "<".
std::string BackButton(const Font& font, std::uint32_t rgb) {
  constexpr int kSize = 30;
  Canvas c(kSize, kSize);
  c.Fill(Disc({kSize / 2.0, kSize / 2.0}, kSize / 2.0), Rgb(rgb), 0, 0, kSize, kSize);
  // One pixel left of centre: the chevron's weight sits at its point.
  DrawTextCentred(c, font.Layout("<", 24, 1.2), 0, 0, kSize - 2, kSize, kWhite);
  return EncodePng(c.Rgba(), kSize, kSize, true);
}

// ---- the kit's skin format ----
// Little-endian: "EXSK", u16 version 1, u16 name length, the name in UTF-8, u16 picture
// count, then per picture a u32 length and that many bytes of PNG.

void PutLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::string Skin(const std::string& name, const std::vector<std::string>& pictures) {
  std::string out = "EXSK";
  PutLe(out, 1, 2);
  PutLe(out, static_cast<std::uint32_t>(name.size()), 2);
  out += name;
  PutLe(out, static_cast<std::uint32_t>(pictures.size()), 2);
  for (const auto& png : pictures) {
    PutLe(out, static_cast<std::uint32_t>(png.size()), 4);
    out += png;
  }
  return out;
}

// ---- the sound ----

// A short rising three-note chime, each note a bell-like tone of a few partials that rings
// out; the whole tapers to silence at the end. PCM, mono, 22050 Hz, 16 bits.
std::string DoneSound() {
  constexpr int kRate = 22050, kSamples = 24593;
  constexpr double kPi = 3.14159265358979323846;
  struct Note {
    double start, freq;
  };
  const Note notes[] = {{0.00, 1046.50}, {0.09, 1318.51}, {0.18, 1567.98}};  // C6 E6 G6
  struct Partial {
    double ratio, gain, decay;  // decay: time constant in seconds
  };
  const Partial partials[] = {{1.0, 1.0, 0.32}, {2.0, 0.22, 0.12}, {3.0, 0.07, 0.06}};
  std::vector<double> wave(kSamples, 0.0);
  for (int n = 0; n < kSamples; ++n) {
    const double t = double(n) / kRate;
    for (const Note& note : notes) {
      const double u = t - note.start;
      if (u < 0) continue;
      const double attack = u < 0.004 ? 0.5 - 0.5 * std::cos(kPi * u / 0.004) : 1.0;
      for (const Partial& p : partials)
        wave[n] +=
            attack * p.gain * std::exp(-u / p.decay) * std::sin(2 * kPi * note.freq * p.ratio * u);
    }
    // The last 0.15 s taper to zero along a half cosine.
    const double left = double(kSamples - 1 - n) / kRate;
    if (left < 0.15) wave[n] *= 0.5 - 0.5 * std::cos(kPi * left / 0.15);
  }
  double peak = 0;
  for (double v : wave) peak = std::max(peak, std::abs(v));
  const double scale = 0.5 * 32767 / peak;  // peak at half of full scale

  std::string out = "RIFF";
  const std::uint32_t dataBytes = kSamples * 2;
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);         // fmt chunk size
  PutLe(out, 1, 2);          // PCM
  PutLe(out, 1, 2);          // mono
  PutLe(out, kRate, 4);      // samples per second
  PutLe(out, kRate * 2, 4);  // bytes per second
  PutLe(out, 2, 2);          // block align
  PutLe(out, 16, 2);         // bits per sample
  out += "data";
  PutLe(out, dataBytes, 4);
  for (double v : wave)
    PutLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * scale))), 2);
  return out;
}

// ---- output ----

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f.flush()) throw std::runtime_error("cannot write " + path.string());
}

int Run(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: resources-gen <data folder> [<font file> [<preview folder>]]\n";
    return 2;
  }
  const fs::path data = argv[1];
  const Font font(argc > 2 ? argv[2] : kDefaultFont, 0);
  if (font.FamilyName() != kFamily)
    throw std::runtime_error("expected the face " + std::string(kFamily) + ", found " +
                             font.FamilyName());

  const std::string background = Background(font);
  const std::vector<std::string> download = {CaptionButton(font, 90, 30, 0xBE7E57, "立即下载"),
                                             CaptionButton(font, 90, 30, 0xD2936E, "立即下载")};
  const std::vector<std::string> downloadAll = {CaptionButton(font, 90, 26, 0xBB7E59, "全部下载"),
                                                CaptionButton(font, 90, 26, 0xD1916A, "全部下载")};
  const std::vector<std::string> back = {BackButton(font, 0xCD7032), BackButton(font, 0xD87B3D)};

  fs::create_directories(data);
  WriteFile(data / "background.png", background);
  WriteFile(data / "done_mark.png", DoneMark(font));
  WriteFile(data / "done_sound.wav", DoneSound());
  WriteFile(data / "hover_overlay.png", HoverOverlay());
  WriteFile(data / "download_button.exsk", Skin(kButtonSkinName, download));
  WriteFile(data / "download_all_button.exsk", Skin(kButtonSkinName, downloadAll));
  WriteFile(data / "back_button.exsk", Skin(kButtonSkinName, back));
  WriteFile(data / "window.exsk", Skin("exui默认窗口皮肤", {background}));
  WriteFile(data / "hero_list.exsk", Skin("EX_UI默认皮肤_图标列表框", {}));
  WriteFile(data / "skin_list.exsk", Skin("EX_UI默认皮肤_普通列表框", {}));

  if (argc > 3) {
    const fs::path preview = argv[3];
    fs::create_directories(preview);
    const std::vector<Picture> pictures = {{"download_button_1.png", download[0]},
                                           {"download_button_2.png", download[1]},
                                           {"download_all_button_1.png", downloadAll[0]},
                                           {"download_all_button_2.png", downloadAll[1]},
                                           {"back_button_1.png", back[0]},
                                           {"back_button_2.png", back[1]}};
    for (const auto& p : pictures) WriteFile(preview / p.name, p.png);
  }
  return 0;
}

}  // namespace
}  // namespace gen

int main(int argc, char** argv) {
  try {
    return gen::Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "resources-gen: " << e.what() << '\n';
    return 1;
  }
}
