#include "platform/kit/font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/kit/limits.h"
#include "platform/runtime/codepage.h"

namespace kit {
namespace {

constexpr const char* kDefaultFace = "sans-serif";

struct FaceFile {
  std::string path;
  int index = 0;
  bool synthBold = false;
  bool synthItalic = false;
};

// Asks fontconfig for a face with Chinese coverage; in a C locale a Chinese family name that
// isn't installed would otherwise match a face without Chinese glyphs.
std::optional<FaceFile> FindFace(const std::string& face, bool bold, bool italic) {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = FcInit(); });
  if (!ok) return std::nullopt;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return std::nullopt;
  FcPatternAddString(pat, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(face.empty() ? kDefaultFace : face.c_str()));
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return std::nullopt;
  std::optional<FaceFile> out;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    FaceFile f;
    f.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &f.index);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // fontconfig marks a regular face matched for bold with "embolden" (and may report the
    // weight asked for): the bold is then ours to draw.
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    f.synthBold = bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
    f.synthItalic = italic && slant == FC_SLANT_ROMAN;
    out = f;
  }
  FcPatternDestroy(match);
  return out;
}

// A face file's bytes, mapped once for the program's life: every size and style of it opens
// from memory, so measuring and painting text read no file. Null for a file that can't be.
struct FaceBytes {
  const void* data = nullptr;
  std::size_t size = 0;
};
const FaceBytes* MapFaceFile(const std::string& path) {
  static auto& files = *new std::map<std::string, std::optional<FaceBytes>>;
  if (auto it = files.find(path); it != files.end()) return it->second ? &*it->second : nullptr;
  std::optional<FaceBytes> bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // SDL's memory streams take an int size.
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT_MAX) {
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) bytes = FaceBytes{p, static_cast<std::size_t>(st.st_size)};
  }
  if (fd >= 0) ::close(fd);
  auto& slot = files[path] = bytes;
  return slot ? &*slot : nullptr;
}

TTF_Font* OpenFont(const FontSpec& spec) {
  // Kept for the program's life, like the faces they hold (never destroyed: workers may paint
  // nothing after the end, but statics must not be torn down under a running GUI thread).
  static auto& fonts = *new std::map<std::tuple<std::string, int, int>, TTF_Font*>;
  static auto& faces = *new std::map<std::tuple<std::string, bool, bool>, std::optional<FaceFile>>;
  if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
  const auto key = std::tuple{spec.face, spec.pixels, spec.style};
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  const bool bold = spec.style & kStyleBold, italic = spec.style & kStyleItalic;
  const auto faceKey = std::tuple{spec.face, bold, italic};
  auto fit = faces.find(faceKey);
  if (fit == faces.end()) fit = faces.emplace(faceKey, FindFace(spec.face, bold, italic)).first;
  TTF_Font* font = nullptr;
  const FaceBytes* bytes = fit->second ? MapFaceFile(fit->second->path) : nullptr;
  SDL_RWops* stream = bytes ? SDL_RWFromConstMem(bytes->data, static_cast<int>(bytes->size)) : nullptr;
  if (stream) {
    font = TTF_OpenFontIndexRW(stream, 1, spec.pixels, fit->second->index);
    if (font) {
      int style = TTF_STYLE_NORMAL;
      if (fit->second->synthBold) style |= TTF_STYLE_BOLD;
      if (fit->second->synthItalic) style |= TTF_STYLE_ITALIC;
      if (spec.style & kStyleUnderline) style |= TTF_STYLE_UNDERLINE;
      if (spec.style & kStyleStrikeout) style |= TTF_STYLE_STRIKETHROUGH;
      TTF_SetFontStyle(font, style);
      TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
  }
  fonts.emplace(key, font);  // a face that failed stays failed: no retry per paint
  return font;
}

int Width(TTF_Font* font, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Byte length of the UTF-8 sequence starting at s[i] (1 for a stray byte).
std::size_t SeqLen(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

// Pieces of a text between which a line may break: a word with its trailing spaces, or one
// wide (CJK) character; "\n" as a piece of its own forces a break.
std::vector<std::string> BreakPieces(std::string_view s) {
  std::vector<std::string> pieces;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) pieces.push_back(std::move(cur));
    cur.clear();
  };
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SeqLen(s, i);
    const std::string_view ch = s.substr(i, n);
    i += n;
    if (ch == "\r") continue;
    if (ch == "\n") {
      flush();
      pieces.emplace_back("\n");
    } else if (n >= 3) {  // U+0800 and up: CJK and other wide text breaks anywhere
      flush();
      pieces.emplace_back(ch);
    } else if (ch == " ") {
      cur += ch;
      flush();
    } else {
      if (!cur.empty() && cur.back() == ' ') flush();
      cur += ch;
    }
  }
  flush();
  return pieces;
}

std::vector<std::string> WrapLines(TTF_Font* font, std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& piece : BreakPieces(text)) {
    if (piece == "\n") {
      lines.push_back(std::move(line));
      line.clear();
      continue;
    }
    if (line.empty() || width <= 0 || Width(font, line + piece) <= width) {
      line += piece;
      // A word wider than the line on its own is cut between characters.
      while (width > 0 && Width(font, line) > width && line.size() > 1) {
        std::size_t cut = 0, i = 0;
        while (i < line.size()) {
          const std::size_t n = SeqLen(line, i);
          if (cut > 0 && Width(font, line.substr(0, i + n)) > width) break;
          i += n;
          cut = i;
        }
        if (cut >= line.size()) break;
        lines.push_back(line.substr(0, cut));
        line.erase(0, cut);
      }
      continue;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
    line = piece;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// s when it fits; otherwise the longest shorter start of s (whole characters) that fits with
// an ellipsis after it, and the ellipsis (just the ellipsis when none fits). The width of a
// start grows with its length, so both are found by doubling a start's length until it no
// longer fits, then halving the last step: O(log k) measures of starts of at most 2k
// characters, k the characters kept, however long s is.
std::string Ellipsized(TTF_Font* font, std::string s, int width) {
  if (width <= 0) return s;
  static const std::string kEllipsis = "\xE2\x80\xA6";
  std::vector<std::size_t> ends;  // ends[k]: byte length of the first k characters
  for (std::size_t i = 0; i < s.size(); i += SeqLen(s, i)) ends.push_back(i);
  ends.push_back(s.size());
  const std::size_t all = ends.size() - 1;
  // The first doubled start too wide on its own; s fits when there is none.
  std::size_t wide = 1;
  while (wide < all && Width(font, s.substr(0, ends[wide])) <= width) wide *= 2;
  if (wide >= all && Width(font, s) <= width) return s;
  // Starts of wide characters or more are too wide even before the ellipsis.
  auto fits = [&](std::size_t k) { return Width(font, s.substr(0, ends[k]) + kEllipsis) <= width; };
  std::size_t lo = 0, hi = std::min(wide, all) - 1;  // lo fits (0: none does), hi + 1 doesn't
  for (std::size_t step = 1; step <= hi; step *= 2) {
    if (!fits(step)) {
      hi = step - 1;
      break;
    }
    lo = step;
  }
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (fits(mid)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  s.erase(ends[lo]);
  return s + kEllipsis;
}

// Copies a rendered line's coverage into the mask at (x, y), clipped.
void Stamp(Mask& m, SDL_Surface* line, int x, int y) {
  if (SDL_MUSTLOCK(line)) SDL_LockSurface(line);
  for (int ly = 0; ly < line->h; ++ly) {
    const int my = y + ly;
    if (my < 0 || my >= m.height) continue;
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(line->pixels) +
                                                             static_cast<std::ptrdiff_t>(ly) * line->pitch);
    for (int lx = 0; lx < line->w; ++lx) {
      const int mx = x + lx;
      if (mx < 0 || mx >= m.width) continue;
      std::uint8_t& a = m.alpha[static_cast<std::size_t>(my) * static_cast<std::size_t>(m.width) +
                                static_cast<std::size_t>(mx)];
      a = std::max<std::uint8_t>(a, static_cast<std::uint8_t>(row[lx] >> 24));
    }
  }
  if (SDL_MUSTLOCK(line)) SDL_UnlockSurface(line);
}

}  // namespace

std::optional<FontSpec> ParseFontDescriptor(const rt::Bytes& block) {
  if (block.size() != 84) return std::nullopt;
  std::u16string face;
  for (std::size_t i = 0; i + 1 < 64; i += 2) {
    const char16_t unit = static_cast<char16_t>(block[i] | (block[i + 1] << 8));
    if (unit == 0) break;
    face.push_back(unit);
  }
  auto int32At = [&](std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t{block[at]} | (std::uint32_t{block[at + 1]} << 8) |
                                     (std::uint32_t{block[at + 2]} << 16) |
                                     (std::uint32_t{block[at + 3]} << 24));
  };
  FontSpec spec;
  spec.face = rt::cp::Utf16ToUtf8(face);
  const std::int32_t size = int32At(64);
  spec.pixels = (size >= 1 && size <= kMaxFontPixels) ? size : kDefaultFontPixels;
  spec.style = int32At(68) & (kStyleBold | kStyleItalic | kStyleUnderline | kStyleStrikeout);
  return spec;
}

std::string FaceFileFor(const FontSpec& spec) {
  auto f = FindFace(spec.face, spec.style & kStyleBold, spec.style & kStyleItalic);
  return f ? f->path : std::string();
}

int TextWidth(const FontSpec& spec, std::string_view utf8) {
  TTF_Font* font = OpenFont(spec);
  return font ? Width(font, std::string(utf8)) : 0;
}

Mask RenderText(const FontSpec& spec, std::string_view utf8, int w, int h, TextLayout layout) {
  Mask m;
  if (utf8.empty()) return m;
  TTF_Font* font = OpenFont(spec);
  if (!font) return m;
  utf8 = utf8.substr(0, kMaxDrawnTextBytes);
  std::vector<std::string> lines;
  if (layout == TextLayout::LineCentred) {
    std::string one;
    for (char c : utf8) one += (c == '\r' || c == '\n') ? ' ' : c;
    lines.push_back(Ellipsized(font, std::move(one), w));
  } else {
    lines = WrapLines(font, utf8, w);
  }
  const int lineSkip = TTF_FontLineSkip(font), fontHeight = TTF_FontHeight(font);
  int widest = 0;
  for (const auto& l : lines) widest = std::max(widest, Width(font, l));
  const int blockH = lines.empty() ? 0 : (static_cast<int>(lines.size()) - 1) * lineSkip + fontHeight;
  m.width = w > 0 ? w : widest;
  m.height = h > 0 ? h : blockH;
  if (m.width <= 0 || m.height <= 0) return {};
  m.alpha.assign(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height), 0);
  int y = layout == TextLayout::WrapTopLeft ? 0 : (m.height - blockH) / 2;
  for (const auto& l : lines) {
    if (!l.empty() && y < m.height) {
      SDL_Surface* s = TTF_RenderUTF8_Blended(font, l.c_str(), SDL_Color{255, 255, 255, 255});
      if (s) {
        const int x = layout == TextLayout::WrapTopLeft ? 0 : (m.width - s->w) / 2;
        Stamp(m, s, x, y);
        SDL_FreeSurface(s);
      }
    }
    y += lineSkip;
  }
  return m;
}

}  // namespace kit

#if defined(__SANITIZE_ADDRESS__)
// fontconfig 2.14 loses a few hundred bytes while it parses its configuration files; that is
// its own and happens once. Leak checking of the sanitizer builds looks past it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
