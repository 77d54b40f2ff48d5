// Cookie lists: cookie items ("name=value") joined by "; ". Names are the bytes in front of
// an item's first "=", trimmed, and compare exactly (case-sensitive).
#pragma once

#include "platform/runtime/types.h"

namespace web {

// Merges the cookies received (newList) into those sent (oldList): a received item replaces
// every sent item of its name, items ending in "=deleted" go, and repeated items are kept
// once. Both variables are first trimmed of blanks, and a final ";" gets its blank; newList
// keeps that trimmed form and oldList receives the merged list, which is also returned.
rt::GbkText MergeCookies(rt::GbkText& oldList, rt::GbkText& newList);

// The item's name: the bytes in front of its first "=" (the whole item without one), trimmed.
rt::GbkText CookieName(const rt::GbkText& item);

// Whether some item's CookieName equals name.
bool CookieNameInList(const rt::TextArray& items, const rt::GbkText& name);

// The items of text without repeats, in the order of their first occurrence, joined by
// delimiter. With byDelimiter the items are the pieces between delimiters, otherwise the
// characters of text (SplitChars).
rt::GbkText RemoveDuplicateItems(const rt::GbkText& text, const rt::GbkText& delimiter,
                                 bool byDelimiter);

// Replaces characters with the characters of text, each a text of its own, and returns their
// count. A byte of 0x81 or above and the byte after it are one character, and so are CR LF;
// a last lone byte is a character by itself.
int SplitChars(const rt::GbkText& text, rt::TextArray& characters);

// The 1-based index of the first item equal to text, -1 when there is none.
int FindInArray(const rt::TextArray& items, const rt::GbkText& text);

}  // namespace web
