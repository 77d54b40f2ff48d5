// Mouse and key input: hover, press and release on units, list items and button elements,
// turned into unit events and element routine calls. Lock held; the calls run afterwards.
#include <algorithm>

#include "platform/kit/engine.h"
#include "platform/kit/geometry.h"

namespace kit::detail {
namespace {

// Turns mouse, wheel and scroll-key input on a window into state on its units and a list of calls
// to run later. The press, release and scroll paths go through OnMouseMove, which works out the
// hovered unit, item and element, so the code after it can read those fields instead of
// hit-testing again. A press stores its target in the window and list, and the release compares
// that target with what is hovered then to tell a click from a cancelled press. Handlers and
// routines are only queued here, in the order they should run.
void Event(Unit& u, int event, std::int32_t arg, Calls& calls) {
  UnitEventHandler h = u.handlers[static_cast<std::size_t>(event)];
  if (!h) return;
  Call c;
  c.handler = h;
  c.arg = arg;
  calls.push_back(std::move(c));
}

// Callers pass hover and press fields unchecked: -1 means nothing was hit and queues nothing. The
// routine is found by element alone, as the layout serves all items of the list; the item is just
// passed along.
void Routine(Unit& list, int item, int element, std::int32_t code, Calls& calls) {
  if (item < 0 || element < 0) return;
  const auto& layout = list.list.layout;
  if (element >= static_cast<int>(layout.size())) return;
  ElementRoutine r = layout[static_cast<std::size_t>(element)].routine;
  if (!r) return;
  Call c;
  c.routine = r;
  c.args = {list.handle, code, 1, item, -1, element, 0, 0, 0};
  calls.push_back(std::move(c));
}

// The unit that takes the pointer at a window point: buttons and lists, topmost first.
Unit* UnitAt(Window& w, int x, int y) {
  for (auto it = w.units.rbegin(); it != w.units.rend(); ++it) {
    Unit& u = **it;
    if (u.type != UnitType::ButtonEx && !IsList(u)) continue;
    // A disabled or hidden unit is passed over, so one beneath it can take the pointer.
    if (!u.enabled || !IsShown(u)) continue;
    if (AbsRect(u).Contains(x, y)) return &u;
  }
  return nullptr;
}

bool OnScrollBar(const Unit& list, int x, int y) {
  return ScrollBarShown(list) && TrackRect(list).Contains(x, y);
}

// Moves the list's item and button-element hover to (item, element).
void SetItemHover(Unit& list, int item, int element, Calls& calls) {
  auto& l = list.list;
  const bool itemChanged = l.hoverItem != item;
  // The same element index in another item is another element: going from item 2, element 1 to
  // item 3, element 1 queues a leave for (2, 1) and an enter for (3, 1).
  const bool elementChanged = itemChanged || l.hoverElement != element;
  if (elementChanged && l.hoverElement >= 0) {
    Routine(list, l.hoverItem, l.hoverElement, kElementMouseLeave, calls);
  }
  if (itemChanged && list.type == UnitType::IcoListboxEx) {
    if (l.hoverItem >= 0) Event(list, kEventItemMouseLeave, l.hoverItem, calls);
    if (item >= 0) Event(list, kEventItemMouseEnter, item, calls);
  }
  if (elementChanged && element >= 0) Routine(list, item, element, kElementMouseEnter, calls);
  if (elementChanged) Touch(list.window);
  // Stored last, because the leave calls above need the old indexes.
  l.hoverItem = item;
  l.hoverElement = element;
}

void SetHoverUnit(Window& w, Unit* hit, Calls& calls) {
  if (w.hoverUnit == hit) return;
  if (Unit* old = w.hoverUnit) {
    if (IsList(*old)) {
      // Runs before the list's own hover event, so element and item leaves are queued ahead of it.
      SetItemHover(*old, -1, -1, calls);
      Event(*old, kEventMouseHover, 0, calls);
    } else {
      old->hover = false;
    }
    Touch(&w);
  }
  w.hoverUnit = hit;
  if (hit) {
    if (IsList(*hit)) {
      Event(*hit, kEventMouseHover, 1, calls);
    } else {
      hit->hover = true;
    }
    Touch(&w);
  }
  w.cursor = hit && hit->type == UnitType::IcoListboxEx ? hit->list.cursor : kCursorArrow;
}

// Maps the thumb's place in its track to a scroll offset. With track.y 10, travel 150, dragGrab 5
// and MaxScroll 600, y 90 gives pos 75 and scroll 300. The product is taken in 64 bits so that a
// long list can't overflow it, and a thumb that fills the track returns before the division.
void DragThumb(Unit& list, int y) {
  const Rect track = TrackRect(list), thumb = ThumbRect(list);
  const int travel = track.h - thumb.h;
  if (travel <= 0) return;
  const int pos = std::clamp(y - list.list.dragGrab - track.y, 0, travel);
  list.list.scroll = static_cast<int>(static_cast<long long>(pos) * MaxScroll(list) / travel);
  Touch(list.window);
}

}  // namespace

CaptionPart CaptionAt(const Window& w, int x, int y) {
  if (!w.frame || !w.frame->visible || y < 0 || y >= kCaptionHeight || x < 0 ||
      x >= w.geometry.w) {
    return CaptionPart::None;
  }
  if (CloseRect(w).Contains(x, y)) return CaptionPart::Close;
  if (MinimiseRect(w).Contains(x, y)) return CaptionPart::Minimise;
  return CaptionPart::Drag;
}

void OnMouseMove(Window& w, int x, int y, Calls& calls) {
  w.pointerX = x;
  w.pointerY = y;
  w.pointerInside = true;
  // While the thumb is dragged the pointer may stray off the list: hover stays frozen and only y
  // counts.
  if (w.pressUnit && IsList(*w.pressUnit) && w.pressUnit->list.draggingThumb) {
    DragThumb(*w.pressUnit, y);
    return;
  }
  const CaptionPart cap = CaptionAt(w, x, y);
  if (cap != w.captionHover) {
    w.captionHover = cap;
    Touch(&w);
  }
  // The caption covers units beneath it, so no unit is hovered there.
  Unit* hit = cap == CaptionPart::None ? UnitAt(w, x, y) : nullptr;
  SetHoverUnit(w, hit, calls);
  if (hit && IsList(*hit)) {
    const int item = OnScrollBar(*hit, x, y) ? -1 : ItemAt(*hit, x, y);
    SetItemHover(*hit, item, ButtonElementAt(*hit, item, x, y), calls);
  }
}

void OnMouseDown(Window& w, int x, int y, bool left, int clicks, Calls& calls) {
  OnMouseMove(w, x, y, calls);
  const CaptionPart cap = CaptionAt(w, x, y);
  if (cap == CaptionPart::Close || cap == CaptionPart::Minimise) {
    if (left) w.captionPress = cap;
    Touch(&w);
    return;
  }
  Unit* hit = w.hoverUnit;
  if (left) w.pressUnit = hit;
  if (!hit) return;
  if (hit->type == UnitType::ButtonEx) {
    if (left) hit->pressed = true;
    Touch(&w);
    return;
  }
  auto& l = hit->list;
  if (left && OnScrollBar(*hit, x, y)) {
    const Rect thumb = ThumbRect(*hit);
    if (thumb.Contains(x, y)) {
      l.draggingThumb = true;
      l.dragGrab = y - thumb.y;
    } else {
      // A press beside the thumb scrolls by one list height towards the pointer and starts no
      // drag.
      l.scroll += (y < thumb.y ? -1 : 1) * hit->rect.h;
      ClampScroll(*hit);
    }
    Touch(&w);
    return;
  }
  const int item = l.hoverItem, element = l.hoverElement;
  if (left) {
    l.pressItem = item;
    l.pressElement = element;
    if (item >= 0) l.current = item;
    Touch(&w);
  }
  Routine(*hit, item, element, left ? kElementLeftDown : kElementRightDown, calls);
  // Comes on top of the second press's kElementLeftDown, not in place of it.
  if (left && clicks == 2) Routine(*hit, item, element, kElementDoubleClick, calls);
}

void OnMouseUp(Window& w, int x, int y, bool left, Calls& calls) {
  // pressUnit is still set here, so a thumb drag follows the pointer to the release point before
  // it ends.
  OnMouseMove(w, x, y, calls);
  if (!left) {
    if (Unit* hit = w.hoverUnit; hit && IsList(*hit)) {
      Routine(*hit, hit->list.hoverItem, hit->list.hoverElement, kElementRightUp, calls);
    }
    return;
  }
  if (w.captionPress != CaptionPart::None) {
    const CaptionPart pressed = w.captionPress;
    w.captionPress = CaptionPart::None;
    Touch(&w);
    // Sliding off the button before release cancels the action.
    if (CaptionAt(w, x, y) == pressed) {
      Call c;
      (pressed == CaptionPart::Close ? c.closeWindow : c.minimiseWindow) = w.id;
      calls.push_back(std::move(c));
    }
    return;
  }
  Unit* pressed = w.pressUnit;
  w.pressUnit = nullptr;
  if (!pressed) return;
  Unit* hit = w.hoverUnit;
  if (pressed->type == UnitType::ButtonEx) {
    pressed->pressed = false;
    Touch(&w);
    if (hit == pressed) Event(*pressed, kEventClick, 0, calls);
    return;
  }
  auto& l = pressed->list;
  if (l.draggingThumb) {
    l.draggingThumb = false;
    return;
  }
  // Released over another unit, both become -1 and match no pressed element, yet the pressed one
  // still gets its kElementLeftUp.
  const int item = hit == pressed ? l.hoverItem : -1;
  const int element = hit == pressed ? l.hoverElement : -1;
  if (l.pressElement >= 0) {
    Routine(*pressed, l.pressItem, l.pressElement, kElementLeftUp, calls);
    if (l.pressItem == item && l.pressElement == element) {
      Routine(*pressed, item, element, kElementClick, calls);
    }
  }
  // An item click needs only the same item: pressed on element 0 and released on element 2 of item
  // 4, it is queued without a kElementClick.
  if (pressed->type == UnitType::IcoListboxEx && item >= 0 && item == l.pressItem) {
    Event(*pressed, kEventItemClick, item, calls);
  }
  l.pressItem = l.pressElement = -1;
  Touch(&w);
}

void OnWheel(Window& w, int notches, Calls& calls) {
  Unit* target = w.hoverUnit && IsList(*w.hoverUnit) ? w.hoverUnit : nullptr;
  if (!target && w.focus && IsShown(*w.focus)) target = w.focus;
  if (!target || notches == 0) return;
  const int before = target->list.scroll;
  target->list.scroll -= notches * kWheelStep;
  ClampScroll(*target);
  // Already at the end of its range, the list needs no repaint or new hover.
  if (target->list.scroll == before) return;
  Touch(&w);
  // The pointer now rests on other items.
  if (w.pointerInside) OnMouseMove(w, w.pointerX, w.pointerY, calls);
}

void OnScrollKey(Window& w, int step, Calls& calls) {
  Unit* list = w.focus;
  if (!list || !IsShown(*list)) return;
  // A reference, so the comparison after ClampScroll sees the clamped value.
  int& s = list->list.scroll;
  const int before = s;
  switch (step) {
    case 1: s += kWheelStep / 2; break;
    case -1: s -= kWheelStep / 2; break;
    case 2: s += list->rect.h; break;
    case -2: s -= list->rect.h; break;
    case 3: s = MaxScroll(*list); break;
    case -3: s = 0; break;
    default: break;
  }
  ClampScroll(*list);
  if (s == before) return;
  Touch(&w);
  if (w.pointerInside) OnMouseMove(w, w.pointerX, w.pointerY, calls);
}

void OnSceneChanged(Window& w, Calls& calls) {
  // The pressed unit is read here, so it must still exist. Dropping the press means a later
  // release gives no click, and it must come before OnMouseMove, which would return early on a
  // thumb drag left set.
  if (Unit* p = w.pressUnit; p && !(p->enabled && IsShown(*p))) {
    p->pressed = false;
    p->list.draggingThumb = false;
    p->list.pressItem = p->list.pressElement = -1;
    w.pressUnit = nullptr;
  }
  if (w.pointerInside) {
    OnMouseMove(w, w.pointerX, w.pointerY, calls);
  } else {
    SetHoverUnit(w, nullptr, calls);
  }
}

void LeaveItems(Unit& list, Calls& calls) { SetItemHover(list, -1, -1, calls); }

// A press under way is kept. Clearing pointerInside stops later scrolling and scene changes from
// hovering whatever lies at the old position.
void OnMouseLeave(Window& w, Calls& calls) {
  SetHoverUnit(w, nullptr, calls);
  w.pointerInside = false;
  if (w.captionHover != CaptionPart::None) {
    w.captionHover = CaptionPart::None;
    Touch(&w);
  }
}

}  // namespace kit::detail
