// Cutting a piece out of a text at markers, and several find-and-replace pairs in one call.
// Positions count bytes from 1; markers match only where a character starts; ignoring case
// folds the ASCII letters only. A marker that is not found gives the empty text. Every
// result is a new text owned by the caller; the arguments are never changed.
#pragma once

#include "platform/runtime/types.h"

namespace web {

// The bytes in front of an occurrence of delimiter. start >= 0 (omitted: 0) takes the first
// occurrence at or after byte start; start = -1 the last occurrence in the whole text, and
// start = -n (n >= 2) the last one lying wholly within the first length - n bytes.
rt::GbkText TextBefore(const rt::GbkText& text, const rt::GbkText& delimiter,
                       rt::OptionalParam<int> start = {},
                       rt::OptionalParam<bool> caseInsensitive = {});

// The bytes behind an occurrence of delimiter; searches backward by default. start = 0
// (omitted) takes the last occurrence, start = n >= 1 the last one lying wholly within the
// first length - n bytes; start = -n the first occurrence at or after byte n.
rt::GbkText TextAfter(const rt::GbkText& text, const rt::GbkText& delimiter,
                      rt::OptionalParam<int> start = {},
                      rt::OptionalParam<bool> caseInsensitive = {});

// The bytes between the first left marker at or after byte start and the next right marker
// behind it. In both markers "#引号" stands for a double quote.
rt::GbkText TextBetween(const rt::GbkText& text, const rt::GbkText& leftMarker,
                        const rt::GbkText& rightMarker, rt::OptionalParam<int> start = {},
                        rt::OptionalParam<bool> caseInsensitive = {});

// text with up to five find/replacement pairs applied one after another, each on the result
// of the one before. Each pair replaces up to count occurrences (omitted or negative: all;
// 0: none) from byte start on (omitted or 0: 1); the bytes in front of start never change.
// Case is ignored unless caseSensitive is true. An omitted find leaves the text as it is;
// an omitted replacement deletes what its find matches.
rt::GbkText ReplaceMany(const rt::GbkText& text, rt::OptionalParam<int> count = {},
                        rt::OptionalParam<int> start = {},
                        rt::OptionalParam<bool> caseSensitive = {},
                        const rt::OptionalParam<rt::GbkText>& find1 = {},
                        const rt::OptionalParam<rt::GbkText>& replacement1 = {},
                        const rt::OptionalParam<rt::GbkText>& find2 = {},
                        const rt::OptionalParam<rt::GbkText>& replacement2 = {},
                        const rt::OptionalParam<rt::GbkText>& find3 = {},
                        const rt::OptionalParam<rt::GbkText>& replacement3 = {},
                        const rt::OptionalParam<rt::GbkText>& find4 = {},
                        const rt::OptionalParam<rt::GbkText>& replacement4 = {},
                        const rt::OptionalParam<rt::GbkText>& find5 = {},
                        const rt::OptionalParam<rt::GbkText>& replacement5 = {});

}  // namespace web
