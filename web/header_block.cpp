#include "web/header_block.h"

#include <algorithm>
#include <string>

#include "platform/runtime/codepage.h"

namespace web {
namespace {

using rt::GbkText;
using std::string_view;

inline char Raise(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The routines below read the block in place, with the runtime's rules for where characters
// start (rt::cp::CharLen, counted from the start of the piece being read): a ':' or CR LF
// counts only at a character start, as FindText and SplitText count them.

// True when no byte of s is 0x80 or above: every byte is then a character of its own, and
// the walks below reduce to plain searches.
bool SingleBytes(string_view s) {
  unsigned char any = 0;
  for (unsigned char c : s) any |= c;
  return any < 0x80;
}

// Offset of the first ':' of line at a character start, or npos.
std::size_t ColonAt(string_view line) {
  const std::size_t at = line.find(':');
  if (at == string_view::npos || SingleBytes(line.substr(0, at))) return at;
  for (std::size_t c = 0; c < line.size(); c += rt::cp::CharLen(line, c))
    if (line[c] == ':') return c;
  return string_view::npos;
}

// Offset of the first CR LF at a character start at or behind from (a character start), or npos.
std::size_t LineBreakAt(string_view text, std::size_t from) {
  const std::size_t at = text.find("\r\n", from);
  if (at == string_view::npos || SingleBytes(text.substr(from, at - from))) return at;
  for (std::size_t c = from; c + 1 < text.size(); c += rt::cp::CharLen(text, c))
    if (text[c] == '\r' && text[c + 1] == '\n') return c;
  return string_view::npos;
}

// Calls f with each piece of text cut at CR LF, as SplitText(text, "\r\n") gives them.
template <class F>
void ForEachLine(string_view text, F f) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t at = LineBreakAt(text, begin);
    if (at == string_view::npos) {
      f(text.substr(begin));
      return;
    }
    f(text.substr(begin, at - begin));
    begin = at + 2;
  }
}

// text without leading and trailing blanks and full-width blanks, as TrimSpaces cuts it.
string_view Trimmed(string_view t) {
  if (SingleBytes(t)) {
    const std::size_t from = t.find_first_not_of(' ');
    return from == string_view::npos ? string_view() : t.substr(from, t.find_last_not_of(' ') + 1 - from);
  }
  std::size_t first = string_view::npos, end = 0;
  for (std::size_t c = 0; c < t.size();) {
    const std::size_t len = rt::cp::CharLen(t, c);
    const bool blank = (len == 1 && t[c] == ' ') ||
                       (len == 2 && static_cast<unsigned char>(t[c]) == 0xA1 &&
                        static_cast<unsigned char>(t[c + 1]) == 0xA1);
    if (!blank) {
      if (first == string_view::npos) first = c;
      end = c + len;
    }
    c += len;
  }
  return first == string_view::npos ? string_view() : t.substr(first, end - first);
}

// The trimmed parts of line in front of and behind its first ':'; both empty without one.
std::pair<string_view, string_view> NameAndValue(string_view line) {
  const std::size_t colon = ColonAt(line);
  if (colon == string_view::npos) return {};
  return {Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1))};
}

}  // namespace

GbkText HeaderName(const GbkText& line) { return GbkText(NameAndValue(line.view()).first); }

GbkText HeaderValue(const GbkText& line) { return GbkText(NameAndValue(line.view()).second); }

GbkText CapitalizeFirst(const GbkText& text) {
  if (text.empty()) return {};
  std::string out = text.str();
  out[0] = Raise(out[0]);
  return GbkText(std::move(out));
}

GbkText NormalizeHeaderCase(const GbkText& block) {
  std::string out;
  out.reserve(block.size());
  ForEachLine(block.view(), [&out](string_view piece) {
    const std::size_t colon = ColonAt(piece);
    if (colon == string_view::npos) return;
    if (!out.empty()) out += "\r\n";
    const std::size_t lineStart = out.size();
    out += piece;
    // Raise the name's first byte and every byte that follows a '-', walking characters so
    // that the second byte of a two-byte character is never taken for either.
    const string_view name = piece.substr(0, colon);
    bool partStart = true;
    for (std::size_t c = 0; c < name.size();) {
      const std::size_t len = rt::cp::CharLen(name, c);
      if (partStart) out[lineStart + c] = Raise(out[lineStart + c]);
      partStart = len == 1 && name[c] == '-';
      c += len;
    }
  });
  return GbkText(std::move(out));
}

HeaderPairs SplitHeaderBlock(const GbkText& block) {
  HeaderPairs pairs;
  const string_view text = block.view();
  if (LineBreakAt(text, 0) == string_view::npos) {
    const auto [name, value] = NameAndValue(text);
    pairs.emplace_back(GbkText(name), GbkText(value));
    return pairs;
  }
  pairs.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  ForEachLine(text, [&pairs](string_view piece) {
    if (piece.empty()) return;
    const auto [name, value] = NameAndValue(piece);
    // Of a block of several lines, a plain "Connection: keep-alive" line is not passed on.
    if (name == "Connection" && value == "keep-alive") return;
    pairs.emplace_back(GbkText(name), GbkText(value));
  });
  return pairs;
}

}  // namespace web
