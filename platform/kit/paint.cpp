// Painting: every unit of a window into one frame, in creation order. Lists paint only the
// items in view. Text and pictures at their boxes are made once and kept until they change.
#include <algorithm>

#include "platform/kit/engine.h"
#include "platform/kit/geometry.h"

namespace kit::detail {
namespace {

constexpr std::uint32_t kWindowColour = 0xFFF0F0F1;
constexpr std::uint32_t kCaptionColour = 0xFF2A2A2A;
constexpr std::uint32_t kCaptionGlyph = 0xFFEDEDED;
constexpr std::uint32_t kCloseHover = 0xFFE81123;
constexpr std::uint32_t kCloseDown = 0xFFF1707A;
constexpr std::uint32_t kMinimiseHover = 0x33FFFFFF;
constexpr std::uint32_t kMinimiseDown = 0x55FFFFFF;
constexpr std::uint32_t kRowHover = 0x0C000000;
constexpr std::uint32_t kItemCurrent = 0x16000000;
constexpr std::uint32_t kTrack = 0x12000000;
constexpr std::uint32_t kThumb = 0x55000000;
constexpr std::uint32_t kThumbActive = 0x80000000;
constexpr std::uint32_t kButtonFace = 0xFFE1E1E1;
constexpr std::uint32_t kButtonHover = 0xFFD2D2D2;

// Returns the rendered text for a box, keeping it in the cache until the text, font, size or
// layout differs. Colour is no part of that key because it's given to DrawMask at drawing, so a
// recoloured label needs no new rendering. The cache owns the mask; empty text gives null and
// callers then draw nothing.
const Mask* Text(TextCache& cache, const FontSpec& font, const std::string& utf8, int w, int h,
                 TextLayout layout) {
  if (utf8.empty()) return nullptr;
  if (!cache.mask || cache.utf8 != utf8 || !(cache.font == font) || cache.w != w ||
      cache.h != h || cache.layout != layout) {
    cache.utf8 = utf8;
    cache.font = font;
    cache.w = w;
    cache.h = h;
    cache.layout = layout;
    cache.mask = std::make_shared<const Mask>(RenderText(font, utf8, w, h, layout));
  }
  return cache.mask.get();
}

// The picture's pixels at the box, remade when the box changed.
const Pixmap* Fit(std::shared_ptr<const Pixmap>& pixels, Image* image, int w, int h) {
  if (!image) return nullptr;
  // Only the size is compared, not the image, so code that swaps the image must also reset the
  // kept pixels or the old picture stays on screen.
  if (!pixels || pixels->width != w || pixels->height != h) pixels = image->ForBox(w, h);
  return pixels.get();
}

// Paints from back to front: background, tint of the hovered or pressed caption control, then the
// glyphs, which must come last to stay visible over the tint.
void PaintFrame(Canvas& c, Window& w, Unit& u) {
  const Rect all{0, 0, w.geometry.w, w.geometry.h};
  const Pixmap* bg = nullptr;
  if (u.skin && !u.skin->pictures.empty()) {
    bg = Fit(u.skinPixels[0], u.skin->pictures[0].get(), all.w, all.h);
  }
  if (bg) {
    // A picture with transparency needs the window colour under it, or whatever the buffer held
    // before would show through.
    if (!bg->opaque) c.Fill(all, kWindowColour);
    c.Draw(*bg, 0, 0);
  } else {
    c.Fill(all, kWindowColour);
    c.Fill({0, 0, all.w, kCaptionHeight}, kCaptionColour);
  }
  const Rect close = CloseRect(w), minimise = MinimiseRect(w);
  // A press alone is enough to colour the control, so it stays lit when the pointer slides off
  // with the button held; pressed wins over hovered.
  if (w.captionHover == CaptionPart::Close || w.captionPress == CaptionPart::Close) {
    c.Fill(close, w.captionPress == CaptionPart::Close ? kCloseDown : kCloseHover);
  }
  if (w.captionHover == CaptionPart::Minimise || w.captionPress == CaptionPart::Minimise) {
    c.Fill(minimise, w.captionPress == CaptionPart::Minimise ? kMinimiseDown : kMinimiseHover);
  }
  // Halving in floating point keeps the cross centred in odd sizes: a box at x 950 and 45 wide has
  // its centre at 972.5, not 972.
  const float cx = static_cast<float>(close.x) + close.w / 2.0f;
  const float cy = static_cast<float>(close.y) + close.h / 2.0f;
  c.Line(cx - 5.5f, cy - 5.5f, cx + 5.5f, cy + 5.5f, 1.4f, kCaptionGlyph);
  c.Line(cx - 5.5f, cy + 5.5f, cx + 5.5f, cy - 5.5f, 1.4f, kCaptionGlyph);
  const float mx = static_cast<float>(minimise.x) + minimise.w / 2.0f;
  c.Line(mx - 6.0f, cy, mx + 6.0f, cy, 1.4f, kCaptionGlyph);
}

void PaintLabel(Canvas& c, Unit& u) {
  const Rect r = AbsRect(u);
  const TextLayout layout =
      u.align == TextAlign::Centre ? TextLayout::WrapCentred : TextLayout::WrapTopLeft;
  if (const Mask* m = Text(u.cache, u.font, u.utf8, r.w, r.h, layout)) {
    const Rect old = c.PushClip(r);
    c.DrawMask(*m, r.x, r.y, u.colour);
    c.SetClip(old);
  }
}

// A button face: its skin's picture for the state (the second for hovered or pressed), or the
// plain look; then its caption.
void PaintButtonFace(Canvas& c, const Rect& r, const std::vector<std::shared_ptr<Image>>& skin,
                     std::array<std::shared_ptr<const Pixmap>, 2>& pixels, bool lit,
                     TextCache& cache, const FontSpec& font, const std::string& caption,
                     std::uint32_t colour) {
  // A skin with one picture shows it in both states. The index never exceeds 1, which the two-slot
  // pixels array relies on, and with an empty skin the next test fails and the plain look is
  // drawn.
  const std::size_t state = lit && skin.size() > 1 ? 1 : 0;
  const Pixmap* face = state < skin.size() ? Fit(pixels[state], skin[state].get(), r.w, r.h) : nullptr;
  if (face) {
    c.Draw(*face, r.x, r.y);
  } else {
    c.FillRounded(r, 4, lit ? kButtonHover : kButtonFace);
  }
  if (const Mask* m = Text(cache, font, caption, r.w, r.h, TextLayout::LineCentred)) {
    const Rect old = c.PushClip(r);
    c.DrawMask(*m, r.x, r.y, colour);
    c.SetClip(old);
  }
}

// Draws each item as a highlight first and its elements over it, all clipped to the list's box;
// the scroll bar goes on top of the items.
void PaintList(Canvas& c, Unit& u) {
  const Rect view = AbsRect(u);
  const Rect old = c.PushClip(view);
  auto& l = u.list;
  const auto [first, last] = ItemsInView(u);
  const FontSpec listFont = u.itemFont.value_or(FontSpec{});
  for (int i = first; i < last; ++i) {
    const Rect ir = ItemRect(u, i);
    // Edges that merely touch don't overlap: with the view starting at y 100, an item whose bottom
    // is 100 is skipped.
    if (ir.Bottom() <= view.y || ir.y >= view.Bottom()) continue;
    // The two list types mark items differently. A ListboxEx tints the row, current before
    // hovered; an IcoListboxEx marks only the current item, with a plate 4 pixels larger on every
    // side, so a 90 x 120 item gets one of 98 x 128.
    if (u.type == UnitType::ListboxEx) {
      if (i == l.current) c.Fill(ir, kItemCurrent);
      else if (i == l.hoverItem) c.Fill(ir, kRowHover);
    } else if (i == l.current) {
      c.FillRounded({ir.x - 4, ir.y - 4, ir.w + 8, ir.h + 8}, 6, kItemCurrent);
    }
    auto& item = l.items[static_cast<std::size_t>(i)];
    // Layout slot e describes how element e of the item is drawn; stopping at the shorter of the
    // two keeps both indexes valid.
    for (std::size_t e = 0; e < l.layout.size() && e < item.data.size(); ++e) {
      ElementDecl& d = l.layout[e];
      ElementData& data = item.data[e];
      if (!data.shown || d.kind == ElementKind::None) continue;
      const Rect box = ElementBox(u, d, ir);
      const auto ei = static_cast<int>(e);
      switch (d.kind) {
        case ElementKind::Picture:
          if (const Pixmap* p = Fit(data.pixels, data.picture.get(), box.w, box.h)) {
            c.Draw(*p, box.x, box.y);
          }
          break;
        case ElementKind::Text: {
          const TextLayout layout = d.format == kTextFormatCentredLine ? TextLayout::LineCentred
                                                                       : TextLayout::WrapTopLeft;
          if (const Mask* m = Text(data.cache, d.font.value_or(listFont), data.utf8, box.w,
                                   box.h, layout)) {
            const Rect keep = c.PushClip(box);
            c.DrawMask(*m, box.x, box.y, data.colour);
            c.SetClip(keep);
          }
          break;
        }
        case ElementKind::Button: {
          const bool lit = (i == l.hoverItem && ei == l.hoverElement) ||
                           (i == l.pressItem && ei == l.pressElement);
          // The scaled skin pictures are kept in the layout slot and shared by all items, while
          // the caption's mask is kept per item because texts differ.
          PaintButtonFace(c, box, d.skin, d.skinPixels, lit, data.cache,
                          d.font.value_or(listFont), data.utf8, 0xFF000000);
          break;
        }
        case ElementKind::None:
          break;
      }
    }
  }
  if (ScrollBarShown(u)) {
    c.FillRounded(TrackRect(u), kScrollBarWidth / 2, kTrack);
    c.FillRounded(ThumbRect(u), kScrollBarWidth / 2, l.draggingThumb ? kThumbActive : kThumb);
  }
  c.SetClip(old);
}

}  // namespace

// Draws the whole window into pixels, which must hold width times height 32-bit values with rows
// end to end. It changes caches and the dirty flag, so the caller holds the kit's lock.
void Paint(Window& w, std::uint32_t* pixels) {
  Canvas c(pixels, w.geometry.w, w.geometry.h);
  // PaintFrame covers the full area itself; without a shown frame this fill replaces the previous
  // picture.
  if (!w.frame || !IsShown(*w.frame)) c.Fill({0, 0, w.geometry.w, w.geometry.h}, kWindowColour);
  for (auto& up : w.units) {
    Unit& u = *up;
    if (!IsShown(u)) continue;
    switch (u.type) {
      case UnitType::WindowEx:
        if (&u == w.frame) PaintFrame(c, w, u);
        break;
      case UnitType::SelectthefolderEx:
        break;
      case UnitType::LabelEx:
        PaintLabel(c, u);
        break;
      case UnitType::ButtonEx: {
        // A named empty vector lets the conditional below yield a reference, so the skin's picture
        // list isn't copied at every painting.
        static const std::vector<std::shared_ptr<Image>> kNoSkin;
        PaintButtonFace(c, AbsRect(u), u.skin ? u.skin->pictures : kNoSkin, u.skinPixels,
                        u.hover || u.pressed, u.cache, u.font, u.utf8, u.colour);
        break;
      }
      case UnitType::ListboxEx:
      case UnitType::IcoListboxEx:
        PaintList(c, u);
        break;
    }
  }
  w.dirty = false;
}

}  // namespace kit::detail
