// The window kit's commands as the program calls them: list controls, element layouts of list
// items, element data, pictures and focus. Every command is safe on any thread and is one step
// against the GUI thread's painting; none throws. Addressing something that doesn't exist (a
// control, an item, an element, a handle) does nothing and gives 0 (-1 where an index is the
// result, an empty text for a read). Once the window is gone every command does nothing.
//
//   const kit::KitControl ctl = kit::ControlGetBindControl(rt::GetUnitHandle(list));
//   kit::ControlInsertElem(ctl, 1, -1, -1, 2);                          // two element slots
//   kit::ControlSetElemAttribute_Imsge(ctl, 1, -1, 0, 0, 0, 8, {}, {}, 260, 110);
//   kit::ControlSetElemAttribute_Text(ctl, 1, -1, 1, {}, {}, 9, {}, {}, 200, 50, {}, font, 13);
//   const int32_t row = kit::InsertItem_ListboxEx(list, -1, 1, {}, {}, {}, {}, 140);
//   const kit::KitImageHandle pic = kit::LoadImageEx(jpegBytes);
//   kit::ControlSetElemData_Imsge(ctl, 1, row, -1, 0, 0, 1, 0, pic);   // the row takes a ref
//   kit::DestroyImageEx(pic);                                           // and keeps the picture
//   kit::ControlSetElemData_Text(ctl, 1, row, -1, 1, {}, 1, 0, name, 0xFFAF7631);
#pragma once

#include <cstdint>

#include "platform/runtime/types.h"
#include "platform/runtime/unit_ref.h"

namespace kit {

// The kit's integer handle of the control behind a list unit.
using KitControl = std::int32_t;
// The kit's integer handle of a picture; 0 is no picture.
using KitImageHandle = std::int32_t;
// An omitted integer argument; the kit reads it as 0 unless a command says otherwise.
using OptInt = rt::OptionalParam<std::int32_t>;

// A button element's routine, called on the GUI thread as
// (ctl, code, 1, item, -1, element, 0, 0, 0); the kit ignores its result.
using ElementRoutine = std::int32_t (*)(std::int32_t ctl, std::int32_t code, std::int32_t layout,
                                        std::int32_t item, std::int32_t subItem,
                                        std::int32_t element, std::int32_t, std::int32_t,
                                        std::int32_t);

// Codes of a button element's routine.
inline constexpr std::int32_t kElementClick = 0x10000;       // pressed and released on it
inline constexpr std::int32_t kElementLeftDown = 0x10001;
inline constexpr std::int32_t kElementLeftUp = 0x10002;
inline constexpr std::int32_t kElementMouseEnter = 0x10003;
inline constexpr std::int32_t kElementMouseLeave = 0x10004;
inline constexpr std::int32_t kElementRightDown = 0x10005;
inline constexpr std::int32_t kElementRightUp = 0x10006;
inline constexpr std::int32_t kElementDoubleClick = 0x10007;

// Placement flags of an element in its item; with a flag set, x and y become offsets.
inline constexpr std::int32_t kPlaceCentreAcross = 1;
inline constexpr std::int32_t kPlaceRight = 2;
inline constexpr std::int32_t kPlaceCentreDown = 8;
inline constexpr std::int32_t kPlaceBottom = 16;

// Text format 13: one line, centred both ways. Any other format wraps from the top-left.
inline constexpr std::int32_t kTextFormatCentredLine = 13;

// The KitControl of the list unit whose window handle GetUnitHandle gave; 0 for anything else.
KitControl ControlGetBindControl(std::int32_t unitHandle);

// Gives the control the keyboard focus (arrow keys and the wheel then scroll it).
std::int32_t ControlSetFocusControl(KitControl ctl);

// Item layout: (ctl, 1, -1, position, n) inserts n empty element slots at position (-1: at
// the end). Declaring slots on a list that has no item starts its layout afresh, so a list
// emptied and declared again keeps the number of slots it is given.
std::int32_t ControlInsertElem(KitControl ctl, std::int32_t layout, std::int32_t subItem,
                               std::int32_t position, std::int32_t count);

// A picture element: box width x height placed by flags, x and y.
std::int32_t ControlSetElemAttribute_Imsge(KitControl ctl, std::int32_t layout,
                                           std::int32_t subItem, std::int32_t element,
                                           OptInt mask, ElementRoutine routine, OptInt flags,
                                           OptInt x, OptInt y, std::int32_t width,
                                           std::int32_t height, OptInt extra = {});

// A text element; font is an 84-byte FontDescriptor (empty or malformed: the list's item
// font, else the kit's default), format 13 one centred line.
std::int32_t ControlSetElemAttribute_Text(KitControl ctl, std::int32_t layout,
                                          std::int32_t subItem, std::int32_t element,
                                          OptInt mask, ElementRoutine routine, OptInt flags,
                                          OptInt x, OptInt y, std::int32_t width,
                                          std::int32_t height, OptInt extra,
                                          const rt::Bytes& font, OptInt format = {});

// A button element: two skin pictures (normal, hovered/pressed) in the kit's skin format; the
// routine receives the element's mouse actions (kElementClick and the others above).
std::int32_t ControlSetElemAttribute_Button(KitControl ctl, std::int32_t layout,
                                            std::int32_t subItem, std::int32_t element,
                                            OptInt mask, ElementRoutine routine, OptInt flags,
                                            OptInt x, OptInt y, std::int32_t width,
                                            std::int32_t height, OptInt extra,
                                            const rt::Bytes& skin, const rt::Bytes& font = {});

// Element data of one item. The picture element takes a reference of its own to the picture
// and drops the one it held; 0 clears it. The PNG form decodes the bytes for the element.
std::int32_t ControlSetElemData_Imsge(KitControl ctl, std::int32_t layout, std::int32_t item,
                                      std::int32_t subItem, std::int32_t element, OptInt mask,
                                      std::int32_t shown, OptInt flag2, KitImageHandle picture);
std::int32_t ControlSetElemData_Imsge(KitControl ctl, std::int32_t layout, std::int32_t item,
                                      std::int32_t subItem, std::int32_t element, OptInt mask,
                                      std::int32_t shown, OptInt flag2, const rt::Bytes& png);
// colour 0xAARRGGBB; 0 is the default, black.
std::int32_t ControlSetElemData_Text(KitControl ctl, std::int32_t layout, std::int32_t item,
                                     std::int32_t subItem, std::int32_t element, OptInt mask,
                                     std::int32_t shown, OptInt flag2, const rt::GbkText& text,
                                     OptInt colour = {});
std::int32_t ControlSetElemData_Button(KitControl ctl, std::int32_t layout, std::int32_t item,
                                       std::int32_t subItem, std::int32_t element, OptInt mask,
                                       std::int32_t shown, OptInt flag2,
                                       const rt::GbkText& text = {}, OptInt value = {},
                                       OptInt flag3 = {});
// The text of a text element (or a button's caption); empty when there is none.
rt::GbkText ControlGetElemData_Text(KitControl ctl, std::int32_t layout, std::int32_t item,
                                    std::int32_t subItem, std::int32_t element,
                                    OptInt which = {});

// Appends count items (1) at the end and gives the index of the first, -1 when none was added.
// A ListboxEx row is rowHeight pixels high (omitted: the kit's default row height).
std::int32_t InsertItem_ListboxEx(const rt::UnitRef& unit, OptInt position = {},
                                  OptInt count = {}, OptInt a = {}, OptInt b = {},
                                  OptInt c = {}, OptInt d = {}, OptInt rowHeight = {});
std::int32_t InsertItem_IcoListboxEx(const rt::UnitRef& unit, OptInt position = {},
                                     OptInt count = {}, OptInt a = {}, OptInt b = {},
                                     OptInt c = {}, OptInt d = {});
// (unit, -1) removes every item; (unit, index) the item at index.
std::int32_t DeleteItem_ListboxEx(const rt::UnitRef& unit, OptInt index = {}, OptInt count = {});
std::int32_t GetItemCount_ListboxEx(const rt::UnitRef& unit);

// Decodes PNG or JPEG bytes into a picture holding one reference: natural size, or the width
// and height given. 0 for bytes that are no picture or too big (kMaxImage* in limits.h).
KitImageHandle LoadImageEx(const rt::Bytes& data, OptInt a = {}, OptInt width = {},
                           OptInt height = {}, OptInt b = {}, OptInt c = {}, OptInt d = {},
                           OptInt e = {});
// Drops the reference LoadImageEx gave; the picture goes with the last reference. A handle
// whose remaining references all belong to elements is left alone.
std::int32_t DestroyImageEx(KitImageHandle handle);

}  // namespace kit
