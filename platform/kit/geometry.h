// Where things are: units on pages, list rows and grid items under scrolling, elements in
// their items, and scroll bars. Shared by painting and input so both agree. Lock held.
#pragma once

#include "platform/kit/engine.h"

namespace kit::detail {

// The unit's box in window coordinates.
Rect AbsRect(const Unit& u);
// Visible itself and on the current page of every container above it.
bool IsShown(const Unit& u);
bool IsList(const Unit& u);

// The grid's columns and the left edge of its first column, relative to the list.
struct GridGeometry {
  int cols = 1;
  int left = 0;
  int top = 0;  // padding above the first row
};
GridGeometry GridOf(const Unit& list);

int ContentHeight(const Unit& list);
int MaxScroll(const Unit& list);
void ClampScroll(Unit& list);
// Rebuilds a ListboxEx's row offsets after rows were added or removed.
void RebuildTops(Unit& list);

// An item's box in window coordinates, scrolling applied.
Rect ItemRect(const Unit& list, int item);
// The item under a window point inside the list, -1 for none.
int ItemAt(const Unit& list, int x, int y);
// First and one-past-last item that can be in view.
std::pair<int, int> ItemsInView(const Unit& list);

// The box of an element placed in an item's box by its flags and offsets.
Rect ElementBox(const Unit& list, const ElementDecl& d, const Rect& item);
// The button element under a window point in an item, -1 for none.
int ButtonElementAt(const Unit& list, int item, int x, int y);

// The scroll bar: shown when the content is taller than the list.
bool ScrollBarShown(const Unit& list);
Rect TrackRect(const Unit& list);
Rect ThumbRect(const Unit& list);

// Caption strip controls of a window with a WindowEx.
Rect CloseRect(const Window& w);
Rect MinimiseRect(const Window& w);

}  // namespace kit::detail
