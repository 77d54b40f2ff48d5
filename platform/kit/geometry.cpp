/*
 * Works out boxes in window coordinates from a unit's rect, its chain of containers and its list
 * data. The answers build on each other: the content height gives the scroll limit and the thumb,
 * and an item's box gives the boxes of the elements in it. Nothing is cached here except the row
 * offsets of a ListboxEx, which RebuildTops must refresh after its items change and before the
 * other list functions are called.
 */
#include "platform/kit/geometry.h"

#include <algorithm>

namespace kit::detail {

Rect AbsRect(const Unit& u) {
  Rect r = u.rect;
  for (const Unit* c = u.container; c; c = c->container) {
    r.x += c->rect.x;
    r.y += c->rect.y;
  }
  return r;
}

// Each step compares a unit's page with the current page of the container directly above it, so
// one hidden ancestor or one page not selected hides the whole subtree. A unit without a container
// is judged by its own visible flag alone.
bool IsShown(const Unit& u) {
  if (!u.visible) return false;
  for (const Unit* p = &u; p->container; p = p->container) {
    if (!p->container->visible || p->container->currentPage != p->page) return false;
  }
  return true;
}

bool IsList(const Unit& u) {
  return u.type == UnitType::ListboxEx || u.type == UnitType::IcoListboxEx;
}

// The columns are centred across the list. With a width of 300, items 80 wide and gaps of 10, step
// is 90, cols is 310 / 90 = 3, used is 260 and left is 20.
GridGeometry GridOf(const Unit& list) {
  GridGeometry g;
  const IconGridSpec& s = list.grid;
  // At least 1, so that the division below can't be by zero.
  const int step = std::max(1, s.itemWidth + s.gapAcross);
  // One gap is added to the width because the last column needs none after it.
  g.cols = std::max(1, (list.rect.w + s.gapAcross) / step);
  const int used = g.cols * s.itemWidth + (g.cols - 1) * s.gapAcross;
  g.left = (list.rect.w - used) / 2;
  g.top = std::max(0, s.gapDown / 2);
  return g;
}

// For a ListboxEx the last offset plus the last height is the total, which holds only while tops
// matches items. A grid rounds its rows up (7 items in 3 columns make 3 rows) and has the top
// padding again below the last row.
int ContentHeight(const Unit& list) {
  const auto n = static_cast<int>(list.list.items.size());
  if (n == 0) return 0;
  if (list.type == UnitType::ListboxEx) {
    return list.list.tops.back() + list.list.items.back().height;
  }
  const GridGeometry g = GridOf(list);
  const int rows = (n + g.cols - 1) / g.cols;
  return 2 * g.top + rows * list.grid.itemHeight + (rows - 1) * list.grid.gapDown;
}

int MaxScroll(const Unit& list) { return std::max(0, ContentHeight(list) - list.rect.h); }

void ClampScroll(Unit& list) { list.list.scroll = std::clamp(list.list.scroll, 0, MaxScroll(list)); }

// Running sums of the heights: rows of 20, 30 and 20 get offsets 0, 20 and 50. The binary searches
// in ItemsInView and ItemAt rely on this ascending order.
void RebuildTops(Unit& list) {
  auto& l = list.list;
  l.tops.resize(l.items.size());
  std::int32_t y = 0;
  for (std::size_t i = 0; i < l.items.size(); ++i) {
    l.tops[i] = y;
    y += l.items[i].height;
  }
}

// The index isn't checked, so callers must pass one that is within items.
Rect ItemRect(const Unit& list, int item) {
  const Rect r = AbsRect(list);
  if (list.type == UnitType::ListboxEx) {
    const auto i = static_cast<std::size_t>(item);
    return {r.x, r.y + list.list.tops[i] - list.list.scroll, r.w, list.list.items[i].height};
  }
  const GridGeometry g = GridOf(list);
  const int col = item % g.cols, row = item / g.cols;
  return {r.x + g.left + col * (list.grid.itemWidth + list.grid.gapAcross),
          r.y + g.top + row * (list.grid.itemHeight + list.grid.gapDown) - list.list.scroll,
          list.grid.itemWidth, list.grid.itemHeight};
}

std::pair<int, int> ItemsInView(const Unit& list) {
  const auto n = static_cast<int>(list.list.items.size());
  if (n == 0) return {0, 0};
  const int top = list.list.scroll, bottom = list.list.scroll + list.rect.h;
  if (list.type == UnitType::ListboxEx) {
    const auto& tops = list.list.tops;
    // First row whose bottom lies below the top of the view.
    auto first = std::upper_bound(tops.begin(), tops.end(), top) - tops.begin() - 1;
    // A scroll position above the first offset would give -1 here.
    first = std::max<std::ptrdiff_t>(0, first);
    // A row starting exactly at the bottom edge is left out. With offsets 0, 20, 50, scroll 20 and
    // height 30, the range is 1 to 2: just the middle row.
    auto last = std::lower_bound(tops.begin(), tops.end(), bottom) - tops.begin();
    return {static_cast<int>(first), static_cast<int>(last)};
  }
  const GridGeometry g = GridOf(list);
  const int pitch = list.grid.itemHeight + list.grid.gapDown;
  if (pitch <= 0) return {0, n};
  // Elements may stick out of their item box a little: one row more on each side.
  const int firstRow = std::max(0, (top - g.top) / pitch - 1);
  // One of the two added rows makes the end exclusive, the other is the spare row.
  const int lastRow = (bottom - g.top) / pitch + 2;
  return {std::min(n, firstRow * g.cols), std::min(n, lastRow * g.cols)};
}

int ItemAt(const Unit& list, int x, int y) {
  const Rect r = AbsRect(list);
  if (!r.Contains(x, y)) return -1;
  if (list.type == UnitType::ListboxEx) {
    const int cy = y - r.y + list.list.scroll;
    const auto& tops = list.list.tops;
    // Without the height test, the blank space below a short list would count as its last row.
    if (tops.empty() || cy >= ContentHeight(list)) return -1;
    return static_cast<int>(std::upper_bound(tops.begin(), tops.end(), cy) - tops.begin() - 1);
  }
  // Grid items have gaps between them that belong to no item, so each candidate's box is tested.
  const auto [first, last] = ItemsInView(list);
  for (int i = first; i < last; ++i) {
    if (ItemRect(list, i).Contains(x, y)) return i;
  }
  return -1;
}

// A width or height of zero or less means the default: the grid's icon size for a picture in an
// icon list, otherwise the item's size. Offsets are added after alignment, so a right-aligned
// element needs a negative x to move inwards. Centring wins when both flags of an axis are set.
Rect ElementBox(const Unit& list, const ElementDecl& d, const Rect& item) {
  int w = d.w, h = d.h;
  if (d.kind == ElementKind::Picture && list.type == UnitType::IcoListboxEx) {
    if (w <= 0) w = list.grid.iconWidth;
    if (h <= 0) h = list.grid.iconHeight;
  }
  if (w <= 0) w = item.w;
  if (h <= 0) h = item.h;
  int x, y;
  if (d.flags & kPlaceCentreAcross) {
    x = item.x + (item.w - w) / 2 + d.x;
  } else if (d.flags & kPlaceRight) {
    x = item.Right() - w + d.x;
  } else {
    x = item.x + d.x;
  }
  if (d.flags & kPlaceCentreDown) {
    y = item.y + (item.h - h) / 2 + d.y;
  } else if (d.flags & kPlaceBottom) {
    y = item.Bottom() - h + d.y;
  } else {
    y = item.y + d.y;
  }
  return {x, y, w, h};
}

int ButtonElementAt(const Unit& list, int item, int x, int y) {
  if (item < 0 || item >= static_cast<int>(list.list.items.size())) return -1;
  const Rect ir = ItemRect(list, item);
  const auto& layout = list.list.layout;
  const auto& data = list.list.items[static_cast<std::size_t>(item)].data;
  // Searched from the last element back, so the later one wins where two buttons overlap. An item
  // may hold less data than the layout has elements; those without data are skipped.
  for (int e = static_cast<int>(layout.size()) - 1; e >= 0; --e) {
    const auto i = static_cast<std::size_t>(e);
    if (layout[i].kind != ElementKind::Button || i >= data.size() || !data[i].shown) continue;
    if (ElementBox(list, layout[i], ir).Contains(x, y)) return e;
  }
  return -1;
}

bool ScrollBarShown(const Unit& list) { return ContentHeight(list) > list.rect.h; }

Rect TrackRect(const Unit& list) {
  const Rect r = AbsRect(list);
  return {r.Right() - kScrollBarWidth - kScrollBarMargin, r.y + kScrollBarMargin, kScrollBarWidth,
          r.h - 2 * kScrollBarMargin};
}

Rect ThumbRect(const Unit& list) {
  const Rect t = TrackRect(list);
  const int content = ContentHeight(list);
  if (content <= 0) return t;
  // The thumb takes the share of the track that the view takes of the content: a track of 196, a
  // list of 200 and content of 800 give 49 before clamping. The lower bound is capped at the track
  // height to keep the clamp's bounds in order.
  const int h = std::clamp(static_cast<int>(static_cast<long long>(t.h) * list.rect.h / content),
                           std::min(kMinThumb, t.h), t.h);
  const int range = MaxScroll(list);
  // Scroll 0 puts the thumb at the top of the track and MaxScroll puts its lower end at the
  // bottom.
  const int y = range > 0 ? static_cast<int>(static_cast<long long>(t.h - h) * list.list.scroll / range) : 0;
  return {t.x, t.y + y, t.w, h};
}

Rect CloseRect(const Window& w) {
  return {w.geometry.w - kCaptionButtonWidth, 0, kCaptionButtonWidth, kCaptionHeight};
}
Rect MinimiseRect(const Window& w) {
  return {w.geometry.w - 2 * kCaptionButtonWidth, 0, kCaptionButtonWidth, kCaptionHeight};
}

}  // namespace kit::detail
