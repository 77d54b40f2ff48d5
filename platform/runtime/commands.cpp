/*
 * Implements the text and byte commands on GBK bytes, with positions that start at 1 and count
 * bytes, not characters. FindText, ReplaceSubText and SplitText search through FindAtCharStart,
 * which accepts a match only where cp::CharLen says a character starts; FindTextRev walks the text
 * by the same rule. TextLeft, TextRight and TextMid cut at plain byte offsets, so a cut can fall
 * inside a two-byte character. The functions share no state, and out-of-range positions give an
 * empty or fixed result instead of an error.
 */
#include "platform/runtime/commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/runtime/codepage.h"

namespace rt {
namespace {

// Folds a to z only, whatever the locale; other bytes pass unchanged.
inline unsigned char FoldAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Does sought occur at byte offset i of text?
inline bool MatchAt(std::string_view text, std::size_t i, std::string_view sought,
                    bool caseInsensitive) {
  // Keeps the comparisons below from reading past the end of text.
  if (i + sought.size() > text.size()) return false;
  if (!caseInsensitive) return std::memcmp(text.data() + i, sought.data(), sought.size()) == 0;
  for (std::size_t k = 0; k < sought.size(); ++k)
    if (FoldAscii(static_cast<unsigned char>(text[i + k])) !=
        FoldAscii(static_cast<unsigned char>(sought[k])))
      return false;
  return true;
}

// First offset >= from where sought occurs at a character start, or npos. `charStart` is a
// known character start at or before `from`; the scan walks character starts from there,
// so repeated calls that move forward stay linear in the text.
std::size_t FindAtCharStart(std::string_view text, std::string_view sought, std::size_t from,
                            std::size_t charStart, bool caseInsensitive) {
  // When `from` falls inside a two-byte character, the walk steps past it: with such a character
  // at offset 0 and from = 1, c becomes 2.
  std::size_t c = charStart;
  while (c < from) c += cp::CharLen(text, c);
  // The size test also keeps the subtraction below from wrapping around.
  if (sought.empty() || text.size() < sought.size()) return std::string_view::npos;
  const std::size_t last = text.size() - sought.size();
  if (!caseInsensitive) {
    // Let memmem find candidates; accept one only where a character starts.
    std::size_t pos = c;
    // Example: in the bytes B0 41 41, a search for 41 first hits offset 1. The walk goes from 0 to
    // 2, so that hit is refused, and the next one at 2 is accepted.
    while (pos <= last) {
      const void* hit = memmem(text.data() + pos, text.size() - pos, sought.data(), sought.size());
      if (!hit) return std::string_view::npos;
      const auto cand = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
      while (c < cand) c += cp::CharLen(text, c);
      if (c == cand) return cand;
      pos = c;  // the candidate lay inside a two-byte character
    }
    return std::string_view::npos;
  }
  for (; c <= last; c += cp::CharLen(text, c))
    if (MatchAt(text, c, sought, true)) return c;
  return std::string_view::npos;
}

}  // namespace

int FindText(const GbkText& text, const GbkText& sought, OptionalParam<int> start,
             bool caseInsensitive) {
  const int s = start.value_or(1);
  // A start below 1 counts as 1 here, whereas FindTextRev answers -1 for it.
  const std::size_t from = s < 1 ? 0 : static_cast<std::size_t>(s - 1);
  if (from >= text.size()) return -1;
  // The walk begins at 0 because `from` alone doesn't tell whether a character starts there.
  const std::size_t at = FindAtCharStart(text.view(), sought.view(), from, 0, caseInsensitive);
  return at == std::string_view::npos ? -1 : static_cast<int>(at + 1);
}

int FindTextRev(const GbkText& text, const GbkText& sought, OptionalParam<int> start,
                bool caseInsensitive) {
  const std::string_view t = text.view(), s = sought.view();
  std::size_t limit = t.size();  // the occurrence must end within the first `limit` bytes
  if (start) {
    if (*start < 1) return -1;
    // Example: "abc" sought in "abcabc" with start 6 gives limit 5. The second occurrence ends at
    // byte 6 and is out, so the answer is 1.
    limit = std::min<std::size_t>(limit, static_cast<std::size_t>(*start) - 1);
  }
  if (s.empty() || s.size() > limit) return -1;
  int found = -1;
  // Scans forward and keeps the last hit, since character starts are only known by walking from
  // the beginning.
  for (std::size_t c = 0; c + s.size() <= limit; c += cp::CharLen(t, c))
    if (MatchAt(t, c, s, caseInsensitive)) found = static_cast<int>(c + 1);
  return found;
}

int TextLength(const GbkText& text) { return static_cast<int>(text.size()); }

GbkText TextLeft(const GbkText& text, int n) {
  if (n <= 0) return {};
  return GbkText(text.view().substr(0, static_cast<std::size_t>(n)));
}

GbkText TextRight(const GbkText& text, int n) {
  if (n <= 0) return {};
  // Capping k at the size keeps the subtraction below from wrapping; a larger n returns the whole
  // text.
  const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
  return GbkText(text.view().substr(text.size() - k));
}

// "abcdef" with start 3 and n 2 gives "cd"; substr clips an n that runs past the end.
GbkText TextMid(const GbkText& text, int start, int n) {
  if (start < 1 || static_cast<std::size_t>(start) > text.size() || n <= 0) return {};
  return GbkText(text.view().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

GbkText ReplaceSubText(const GbkText& text, const GbkText& sought,
                       OptionalParam<GbkText> replacement, OptionalParam<int> start,
                       OptionalParam<int> count, bool caseSensitive) {
  const std::string_view t = text.view(), s = sought.view();
  if (t.empty() || s.empty()) return text;
  // A missing or negative count means no limit.
  const int limit = count.value_or(-1);
  if (limit == 0) return text;
  const std::string_view rep = replacement ? replacement->view() : std::string_view{};
  const int st = start.value_or(1);
  std::size_t from = st < 1 ? 0 : static_cast<std::size_t>(st - 1);
  if (from >= t.size()) return text;

  std::string out;
  out.reserve(t.size());
  // `copied` starts at 0, not at `from`, so the text before the start position is kept in the
  // result.
  std::size_t copied = 0, charStart = 0;
  int done = 0;
  while (limit < 0 || done < limit) {
    const std::size_t at = FindAtCharStart(t, s, from, charStart, !caseSensitive);
    if (at == std::string_view::npos) break;
    out.append(t.substr(copied, at - copied));
    out.append(rep);
    // The search resumes behind the match in the original text, so replacements aren't searched
    // again and matches don't overlap: "aa" to "b" turns "aaa" into "ba".
    copied = from = charStart = at + s.size();
    ++done;
  }
  out.append(t.substr(copied));
  return GbkText(std::move(out));
}

TextArray SplitText(const GbkText& text, const GbkText& separator, OptionalParam<int> max) {
  TextArray pieces;
  const std::string_view t = text.view(), sep = separator.view();
  if (t.empty()) return pieces;
  const int most = max.value_or(-1);
  if (most == 0) return pieces;
  if (sep.empty()) {
    pieces.Append(text);
    return pieces;
  }
  std::size_t begin = 0;
  // Reaching `most` drops the rest of the text: "a,b,c" with max 2 gives "a" and "b".
  while (most < 0 || pieces.Count() < most) {
    const std::size_t at = FindAtCharStart(t, sep, begin, begin, false);
    if (at == std::string_view::npos) {
      // A separator at the very end adds no empty piece, but two in a row do: "a,,b," gives "a",
      // "" and "b".
      if (begin < t.size()) pieces.Append(GbkText(t.substr(begin)));
      break;
    }
    pieces.Append(GbkText(t.substr(begin, at - begin)));
    begin = at + sep.size();
  }
  return pieces;
}

GbkText TrimSpaces(const GbkText& text) {
  const std::string_view t = text.view();
  // Walk characters once: the first that is no blank starts the result, and the result ends
  // after the last such character.
  std::size_t first = std::string_view::npos, end = 0;
  for (std::size_t c = 0; c < t.size();) {
    const std::size_t len = cp::CharLen(t, c);
    // Both the one-byte space and the two-byte A1 A1 are blank; tabs and line breaks are not.
    const bool blank = (len == 1 && t[c] == ' ') ||
                       (len == 2 && static_cast<unsigned char>(t[c]) == 0xA1 &&
                        static_cast<unsigned char>(t[c + 1]) == 0xA1);
    if (!blank) {
      if (first == std::string_view::npos) first = c;
      // Moves on with each non-blank character, so inner blanks survive.
      end = c + len;
    }
    c += len;
  }
  if (first == std::string_view::npos) return {};
  return GbkText(t.substr(first, end - first));
}

int CharCode(const GbkText& text, OptionalParam<int> pos) {
  const int p = pos.value_or(1);
  if (p < 1 || static_cast<std::size_t>(p) > text.size()) return 0;
  // The byte is read as signed, so B0 gives -80. The 0 for a bad position looks the same as a zero
  // byte.
  return static_cast<signed char>(text.str()[static_cast<std::size_t>(p - 1)]);
}

GbkText CharFromCode(int code) {
  // Only the low eight bits count: 321 gives "A", and -80 gives B0 back, the reverse of CharCode.
  const char c = static_cast<char>(code & 0xFF);
  return GbkText(std::string_view(&c, 1));
}

GbkText ToUpper(const GbkText& text) {
  std::string out = text.str();
  // Steps by character because a second byte can have the value of a small letter, and changing it
  // would make another character.
  for (std::size_t c = 0; c < out.size(); c += cp::CharLen(out, c))
    if (out[c] >= 'a' && out[c] <= 'z') out[c] = static_cast<char>(out[c] - 'a' + 'A');
  return GbkText(std::move(out));
}

bool TextStartsWith(const GbkText& text, const GbkText& prefix) {
  // A text shorter than the prefix compares unequal; an empty prefix matches any text.
  return text.view().substr(0, prefix.size()) == prefix.view();
}

GbkText ToText(int value) { return GbkText(std::to_string(value)); }

GbkText ToText(double value) {
  char buf[32];
  // Thirteen significant digits hide binary rounding: 0.1 + 0.2 becomes "0.3", and 2.0 becomes
  // "2".
  std::snprintf(buf, sizeof buf, "%.13g", value);
  return GbkText(buf);
}

GbkText ToText(const Bytes& value) { return GbkText(value.view()); }

// Truncates toward zero, so -2.7 gives -2. Values outside int are clamped first, because casting
// them would be undefined behaviour.
int ToInt(double value) {
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

// Wraps after the clamp: 300 gives 44 and -1 gives 255.
int ToByte(double value) { return ToInt(value) & 0xFF; }

Bytes ToBin(const GbkText& text) { return Bytes(text.view()); }

Bytes ToBin(std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  // Lowest byte first on any host: 258 becomes 02 01 00 00.
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  return Bytes(b, 4);
}

int BinLength(const Bytes& bytes) { return static_cast<int>(bytes.size()); }

Bytes BinMid(const Bytes& bytes, int start, int n) {
  if (start < 1 || static_cast<std::size_t>(start) > bytes.size() || n <= 0) return {};
  return Bytes(bytes.view().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

Bytes BlankBin(int n) { return n <= 0 ? Bytes() : Bytes(std::string(static_cast<std::size_t>(n), '\0')); }

GbkText GetBinData(const Bytes& bytes, int kind) {
  return kind == 10 ? GbkText(bytes.view()) : GbkText();
}

// The result takes the sign of a: -7 and 3 give -1. A zero b gives NaN.
double Remainder(double a, double b) { return std::fmod(a, b); }

std::int32_t ShiftLeft(std::int32_t value, int n) {
  if (n <= 0) return value;
  // C++ leaves a shift by 32 or more undefined for this type, so the result is set here.
  if (n >= 32) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << n);
}

std::int32_t ShiftRight(std::int32_t value, int n) {
  if (n <= 0) return value;
  // Keeps the sign, as the shift below does: -8 by 1 gives -4, and by 32 or more gives -1.
  if (n >= 32) return value < 0 ? -1 : 0;
  return value >> n;
}

}  // namespace rt
