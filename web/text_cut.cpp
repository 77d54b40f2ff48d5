/*
 * Cuts a text at markers and runs chained replacements, leaving the scanning and copying to the rt
 * text commands. The three cutting functions share one pattern: turn start into a search position,
 * find the marker, then derive a byte count from the 1-based hit. A hit below 1 means not found
 * and gives an empty text. No state is kept between calls.
 */
#include "web/text_cut.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/runtime/codepage.h"
#include "platform/runtime/commands.h"

namespace web {
namespace {

using rt::GbkText;

// Start positions are computed in 64 bits and clamped back, so that extreme starts
// (INT_MIN, lengths near INT_MAX) neither overflow nor wrap into a valid position.
int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

GbkText QuoteMarker(const GbkText& marker) {
  using namespace rt::literals;
  // The length can change here: "id=#引号" is 8 GBK bytes and becomes the 4 bytes of id=".
  return rt::ReplaceSubText(marker, "#引号"_gbk, GbkText("\""));
}

}  // namespace

GbkText TextBefore(const GbkText& text, const GbkText& delimiter, rt::OptionalParam<int> start,
                   rt::OptionalParam<bool> caseInsensitive) {
  const std::int64_t s = start.value_or(0);
  const bool ci = caseInsensitive.value_or(false);
  const auto len = static_cast<std::int64_t>(text.size());
  int p;
  if (s >= 0) {
    p = rt::FindText(text, delimiter, static_cast<int>(s), ci);
  } else {
    // -1 searches the whole text; -n (n >= 2) the first len - n bytes.
    const std::int64_t n = -s;
    // The position passed is the byte just past the searched range. With len 10, start -3 passes
    // 8, which covers bytes 1 to 7. For -1 the general formula would pass 10 and leave out the
    // last byte, hence the separate len + 1.
    p = rt::FindTextRev(text, delimiter, ClampToInt(n == 1 ? len + 1 : len - n + 1), ci);
  }
  return p < 1 ? GbkText() : rt::TextLeft(text, p - 1);
}

GbkText TextAfter(const GbkText& text, const GbkText& delimiter, rt::OptionalParam<int> start,
                  rt::OptionalParam<bool> caseInsensitive) {
  const std::int64_t s = start.value_or(0);
  const bool ci = caseInsensitive.value_or(false);
  const auto len = static_cast<std::int64_t>(text.size());
  // The sign of start works the other way round from TextBefore: zero and up searches backward.
  // Negating in 64 bits matters for INT_MIN, whose 2147483648 is then clamped to INT_MAX.
  const int p = s >= 0 ? rt::FindTextRev(text, delimiter, ClampToInt(len - s + 1), ci)
                       : rt::FindText(text, delimiter, ClampToInt(-s), ci);
  if (p < 1) return {};
  // Counts what follows the match: in "a=b=c" the last "=" is at 4, so 5 - 1 - 4 + 1 = 1 byte,
  // "c", remains.
  return rt::TextRight(text, ClampToInt(len - static_cast<std::int64_t>(delimiter.size()) - p + 1));
}

GbkText TextBetween(const GbkText& text, const GbkText& leftMarker, const GbkText& rightMarker,
                    rt::OptionalParam<int> start, rt::OptionalParam<bool> caseInsensitive) {
  const bool ci = caseInsensitive.value_or(false);
  const GbkText left = QuoteMarker(leftMarker);
  int p = rt::FindText(text, left, start.value_or(0), ci);
  if (p < 1) return {};
  // Moves p to the first byte behind the marker. The expanded marker's size must be used, as
  // leftMarker may be longer.
  p += static_cast<int>(left.size());
  const int q = rt::FindText(text, QuoteMarker(rightMarker), p, ci);
  if (q < 1) return {};
  // Adjacent markers give q == p and so an empty text, the same result as a missing marker.
  return rt::TextMid(text, p, q - p);
}

GbkText ReplaceMany(const GbkText& text, rt::OptionalParam<int> count,
                    rt::OptionalParam<int> start, rt::OptionalParam<bool> caseSensitive,
                    const rt::OptionalParam<GbkText>& find1,
                    const rt::OptionalParam<GbkText>& replacement1,
                    const rt::OptionalParam<GbkText>& find2,
                    const rt::OptionalParam<GbkText>& replacement2,
                    const rt::OptionalParam<GbkText>& find3,
                    const rt::OptionalParam<GbkText>& replacement3,
                    const rt::OptionalParam<GbkText>& find4,
                    const rt::OptionalParam<GbkText>& replacement4,
                    const rt::OptionalParam<GbkText>& find5,
                    const rt::OptionalParam<GbkText>& replacement5) {
  // Dereferencing is safe because an omitted start already took the first branch.
  const int from = start.value_or(0) == 0 ? 1 : *start;
  const bool cs = caseSensitive.value_or(false);
  const rt::OptionalParam<GbkText>* pairs[5][2] = {{&find1, &replacement1},
                                                   {&find2, &replacement2},
                                                   {&find3, &replacement3},
                                                   {&find4, &replacement4},
                                                   {&find5, &replacement5}};
  // Each pass is one linear scan, so the whole call stays linear in the text.
  GbkText out = text;
  for (const auto& [find, replacement] : pairs) {
    if (!*find || (*find)->empty()) continue;  // an empty find changes nothing
    // Passes chain: a to b, then b to c, turns "a" into "c". The count applies afresh to each
    // pair, and from stays valid because the bytes in front of it are untouched.
    out = rt::ReplaceSubText(out, **find, *replacement, from, count, cs);
  }
  return out;
}

}  // namespace web
