#include "web/cookies.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/runtime/commands.h"

namespace web {
namespace {

using rt::GbkText;

const GbkText kSeparator("; ");
constexpr std::string_view kDeletedSuffix = "=deleted";

// Trimmed of blanks; a final ";" gets the blank of a full separator.
GbkText TrimList(const GbkText& list) {
  GbkText t = rt::TrimSpaces(list);
  if (!t.empty() && t.view().back() == ';') t += GbkText(" ");
  return t;
}

// The bytes of text without its last n (an empty text stays empty).
GbkText CutEnd(std::string&& text, std::size_t n) {
  text.resize(text.size() > n ? text.size() - n : 0);
  return GbkText(std::move(text));
}

}  // namespace

GbkText CookieName(const GbkText& item) {
  const int eq = rt::FindText(item, GbkText("="));
  return rt::TrimSpaces(eq < 1 ? item : rt::TextLeft(item, eq - 1));
}

bool CookieNameInList(const rt::TextArray& items, const GbkText& name) {
  for (const GbkText& item : items)
    if (CookieName(item) == name) return true;
  return false;
}

GbkText MergeCookies(GbkText& oldList, GbkText& newList) {
  oldList = TrimList(oldList);
  newList = TrimList(newList);
  rt::TextArray merged = rt::SplitText(newList, kSeparator);
  const rt::TextArray oldItems = rt::SplitText(oldList, kSeparator);

  // A sent item goes on only when no item of its name is in the list yet, received or carried
  // over before it. The names seen are kept in a set so the merge stays linear.
  std::unordered_set<std::string> names;
  names.reserve(static_cast<std::size_t>(merged.Count() + oldItems.Count()));
  for (const GbkText& item : merged) names.insert(CookieName(item).str());
  for (const GbkText& item : oldItems)
    if (names.insert(CookieName(item).str()).second) merged.Append(item);

  std::string joined;
  for (const GbkText& item : merged) {
    if (item.view().ends_with(kDeletedSuffix)) continue;
    joined += item.view();
    joined += kSeparator.view();
  }
  oldList = RemoveDuplicateItems(CutEnd(std::move(joined), kSeparator.size()), kSeparator, true);
  return oldList;
}

GbkText RemoveDuplicateItems(const GbkText& text, const GbkText& delimiter, bool byDelimiter) {
  rt::TextArray items;
  if (byDelimiter)
    items = rt::SplitText(text, delimiter);
  else
    SplitChars(text, items);
  std::unordered_set<std::string_view> seen;  // views into items, which outlives the set
  seen.reserve(static_cast<std::size_t>(items.Count()));
  std::string out;
  out.reserve(text.size() + delimiter.size());
  for (const GbkText& item : items) {
    if (!seen.insert(item.view()).second) continue;
    out += item.view();
    out += delimiter.view();
  }
  return CutEnd(std::move(out), delimiter.size());
}

int SplitChars(const GbkText& text, rt::TextArray& characters) {
  characters.Clear();
  const std::string_view t = text.view();
  characters.Reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    std::size_t len = 1;
    if (i + 1 < t.size()) {
      const auto b = static_cast<unsigned char>(t[i]);
      if (b >= 0x81 || (b == '\r' && t[i + 1] == '\n')) len = 2;
    }
    characters.Append(GbkText(t.substr(i, len)));
    i += len;
  }
  return characters.Count();
}

int FindInArray(const rt::TextArray& items, const GbkText& text) {
  int i = 1;
  for (const GbkText& item : items) {
    if (item == text) return i;
    ++i;
  }
  return -1;
}

}  // namespace web
