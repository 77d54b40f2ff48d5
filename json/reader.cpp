/*
 * Reads JSON, given as GBK bytes or UTF-16 units, into a tree of values. Reader makes one pass
 * with a cursor and its own stack of open containers, so deep nesting uses memory rather than call
 * stack. Direct runs it and, on failure, empties the result and turns the cursor into a line and
 * column. Unwrapping builds on Direct to read JSON that arrives as a text inside JSON.
 */
#include "json/reader.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

#include "json/gbk.h"

namespace json {
namespace {

inline bool IsWhite(unsigned c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The subtraction is unsigned, so a character below "0" wraps to a huge number and one comparison
// covers both ends.
inline bool IsDigit(unsigned c) { return c - '0' < 10u; }

int HexValue(unsigned c) {
  if (c - '0' < 10u) return static_cast<int>(c - '0');
  // Folds capitals onto small letters: "F" (0x46) becomes 0x66 and gives 5 + 10 = 15.
  c |= 0x20;
  if (c - 'a' < 6u) return static_cast<int>(c - 'a' + 10);
  return -1;
}

// Converts validated JSON number text. from_chars leaves the value alone when it lies beyond
// the double range; strtod (in the C locale, whatever the process's locale) then gives the
// infinity or the zero that JSON readers give.
double ConvertNumber(const char* first, const char* last) {
  double d = 0;
  const auto r = std::from_chars(first, last, d);
  if (r.ec == std::errc()) return d;
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  // strtod needs a terminated string, which the range isn't. Text such as 1e999 comes this way and
  // gives infinity; 1e-999 gives zero.
  const std::string copy(first, last);
  return strtod_l(copy.c_str(), nullptr, c);
}

// The reader over one kind of code unit: char holds GBK bytes, char16_t UTF-16 units.
template <class Unit>
class Reader {
 public:
  // Only a view is kept, so the text must outlive the reader.
  explicit Reader(std::basic_string_view<Unit> s) : s_(s) {}

  // Each turn reads one value into slot. An opening bracket pushes its container and goes round
  // for the first child; a finished value goes on to the closing loop, which finds the next slot.
  // In [1,[2]] the 2 ends with two containers open, and the two brackets after it close both.
  bool Read(Value& root) {
    // These pointers may lead into a parent array's elements. They stay valid because only the
    // innermost container grows; a parent gets its next element after the child is popped.
    std::vector<Value*> open;  // the containers being read, innermost last
    Value* slot = &root;       // where the next value goes
    for (;;) {
      SkipWhite();
      if (p_ == s_.size()) return Fail("unexpected end of text");
      const unsigned c = At(p_);
      if (c == '[') {
        ++p_;
        *slot = Value::NewArray();
        SkipWhite();
        // The empty array must be caught before an element is added, or "[]" would hold one.
        // "[1,]" fails on the next turn, as a comma demands a value.
        if (p_ < s_.size() && At(p_) == ']') {
          ++p_;
        } else {
          open.push_back(slot);
          slot = &slot->array().items.emplace_back();
          continue;
        }
      } else if (c == '{') {
        ++p_;
        *slot = Value::NewObject();
        SkipWhite();
        if (p_ < s_.size() && At(p_) == '}') {
          ++p_;
        } else {
          open.push_back(slot);
          if (!(slot = MemberHead(slot->object()))) return false;
          continue;
        }
      } else if (c == '"') {
        if (!String(scratch_)) return false;
        *slot = Value::Text(std::u16string(scratch_));  // one allocation of the exact size
      } else if (c == '-' || IsDigit(c)) {
        double d;
        if (!Number(d)) return false;
        *slot = Value::Number(d);
      } else if (c == 't' && Literal("true")) {
        *slot = Value::Boolean(true);
      } else if (c == 'f' && Literal("false")) {
        *slot = Value::Boolean(false);
      } else if (c == 'n' && Literal("null")) {
        *slot = Value::Null();
      } else {
        return Fail("unexpected character");
      }

      // A value is complete: close what ends here, or find where the next value goes.
      slot = nullptr;
      // One value can end several containers, so closing goes on until a comma gives a new slot or
      // the stack is empty.
      while (!open.empty()) {
        Value* top = open.back();
        SkipWhite();
        if (p_ == s_.size()) return Fail("unexpected end of text");
        const unsigned d = At(p_);
        const bool isArray = top->kind() == Kind::Array;
        if (d == ',') {
          ++p_;
          if (isArray) {
            slot = &top->array().items.emplace_back();
          } else {
            SkipWhite();
            if (!(slot = MemberHead(top->object()))) return false;
          }
          break;
        }
        if (d != (isArray ? ']' : '}'))
          return Fail(isArray ? "expected ',' or ']'" : "expected ',' or '}'");
        ++p_;
        open.pop_back();
      }
      // Without a slot the outermost value is complete.
      if (!slot) break;
    }
    SkipWhite();
    // Only blanks may follow, so "1 2" fails.
    if (p_ != s_.size()) return Fail("unexpected text after the value");
    return true;
  }

  std::size_t position() const { return p_; }
  std::string_view error() const { return error_; }

 private:
  unsigned At(std::size_t i) const {
    // Without the cast a signed char would turn byte 0xD6 into a huge number.
    if constexpr (sizeof(Unit) == 1)
      return static_cast<unsigned char>(s_[i]);
    else
      return s_[i];
  }
  void SkipWhite() {
    while (p_ < s_.size() && IsWhite(At(p_))) ++p_;
  }
  bool Fail(std::string_view why) {
    error_ = why;
    return false;
  }
  // Moves the cursor only on a full match, so a failure is reported at the word's first character.
  bool Literal(std::string_view word) {
    if (s_.size() - p_ < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
      if (At(p_ + k) != static_cast<unsigned char>(word[k])) return false;
    p_ += word.size();
    return true;
  }

  // A member's name and colon; gives the slot of that member.
  Value* MemberHead(Object& object) {
    if (p_ == s_.size()) return Fail("unexpected end of text"), nullptr;
    // Also reached after a comma, which makes {"a":1,} fail here.
    if (At(p_) != '"') return Fail("expected a member name"), nullptr;
    if (!String(key_)) return nullptr;
    SkipWhite();
    if (p_ == s_.size() || At(p_) != ':') return Fail("expected ':'"), nullptr;
    ++p_;
    Value* slot = &object.Slot(key_);
    *slot = Value();  // a repeated name takes the later value
    return slot;
  }

  bool String(std::u16string& out) {
    ++p_;  // the opening quote
    // Plain ASCII goes across in one piece.
    std::size_t q = p_;
    while (q < s_.size()) {
      const unsigned c = At(q);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++q;
    }
    // Replaces what the previous text left in out, so it's needed even when the plain run is
    // empty.
    out.assign(s_.begin() + static_cast<std::ptrdiff_t>(p_),
               s_.begin() + static_cast<std::ptrdiff_t>(q));
    p_ = q;
    const gbk::Tables* tables = nullptr;
    while (p_ < s_.size()) {
      const unsigned c = At(p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        if (!Escape(out)) return false;
      } else if (c < 0x20) {
        return Fail("control character in a text");
      } else if (c < 0x80) {
        out += static_cast<char16_t>(c);
        ++p_;
      } else if constexpr (sizeof(Unit) == 1) {
        if (!tables) tables = &gbk::Get();
        // Decode moves the cursor past the whole character. A GBK trail byte can equal the
        // backslash's code, so it must not be looked at on its own.
        out += gbk::Decode(*tables, s_, p_);
      } else {
        out += static_cast<char16_t>(c);
        ++p_;
      }
    }
    return Fail("unterminated text");
  }

  // Starts with the cursor on the backslash and leaves it after the escape.
  bool Escape(std::u16string& out) {
    if (++p_ == s_.size()) return Fail("unterminated text");
    const unsigned c = At(p_++);
    switch (c) {
      case '"': out += u'"'; return true;
      case '\\': out += u'\\'; return true;
      case '/': out += u'/'; return true;
      case 'b': out += u'\b'; return true;
      case 'f': out += u'\f'; return true;
      case 'n': out += u'\n'; return true;
      case 'r': out += u'\r'; return true;
      case 't': out += u'\t'; return true;
      // Each escape gives one UTF-16 unit, so a surrogate pair written as two escapes comes
      // together in out. The digits shift in from the left: 4e2d builds 0x4, 0x4e, 0x4e2, 0x4e2d.
      case 'u': {
        if (s_.size() - p_ < 4) return Fail("bad \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
          const int h = HexValue(At(p_++));
          if (h < 0) return Fail("bad \\u escape");
          v = v << 4 | static_cast<unsigned>(h);
        }
        out += static_cast<char16_t>(v);
        return true;
      }
      default:
        // Steps back so the reported position is the character after the backslash.
        --p_;
        return Fail("bad escape");
    }
  }

  bool Number(double& out) {
    const std::size_t start = p_;
    if (At(p_) == '-') ++p_;
    if (p_ == s_.size() || !IsDigit(At(p_))) return Fail("bad number");
    // A leading zero ends the integer part: in "01" the 1 is left over, and Read then refuses it.
    if (At(p_) == '0') {
      ++p_;
    } else {
      while (p_ < s_.size() && IsDigit(At(p_))) ++p_;
    }
    bool integer = true;
    if (p_ < s_.size() && At(p_) == '.') {
      integer = false;
      ++p_;
      if (p_ == s_.size() || !IsDigit(At(p_))) return Fail("bad number");
      while (p_ < s_.size() && IsDigit(At(p_))) ++p_;
    }
    // The bit makes "E" and "e" compare alike.
    if (p_ < s_.size() && (At(p_) | 0x20) == 'e') {
      integer = false;
      ++p_;
      if (p_ < s_.size() && (At(p_) == '+' || At(p_) == '-')) ++p_;
      if (p_ == s_.size() || !IsDigit(At(p_))) return Fail("bad number");
      while (p_ < s_.size() && IsDigit(At(p_))) ++p_;
    }
    const bool negative = At(start) == '-';
    if (integer && p_ - start - negative <= 15) {  // at most 15 digits: exact in a double
      std::int64_t v = 0;
      for (std::size_t k = start + negative; k < p_; ++k) v = v * 10 + (At(k) - '0');
      // The sign is applied after the conversion so that "-0" gives minus zero, which an integer
      // can't hold.
      out = negative ? -static_cast<double>(v) : static_cast<double>(v);
      return true;
    }
    if constexpr (sizeof(Unit) == 1) {
      out = ConvertNumber(s_.data() + start, s_.data() + p_);
    } else {
      // The units were checked above and are plain ASCII, so narrowing them to char loses nothing.
      std::string ascii(s_.begin() + static_cast<std::ptrdiff_t>(start),
                        s_.begin() + static_cast<std::ptrdiff_t>(p_));
      out = ConvertNumber(ascii.data(), ascii.data() + ascii.size());
    }
    return true;
  }

  std::basic_string_view<Unit> s_;
  std::size_t p_ = 0;
  std::string_view error_;
  std::u16string key_;      // a member name being read
  std::u16string scratch_;  // a text being read; keeps its capacity from text to text
};

// Line and column (from 1) of position pos; a GBK character of two bytes counts once.
template <class Unit>
void Locate(std::basic_string_view<Unit> s, std::size_t pos, ReadFailure& f) {
  // Counts again from the start of the text, which costs time only when a read has failed.
  std::int64_t line = 1, column = 1;
  for (std::size_t i = 0; i < pos && i < s.size(); ++i) {
    const unsigned c = sizeof(Unit) == 1 ? static_cast<unsigned char>(s[i]) : s[i];
    if (c == '\n') {
      ++line;
      column = 1;
      continue;
    }
    ++column;
    // Skips the second byte without going past pos: after one two-byte character, pos 2 gives
    // column 2.
    if (sizeof(Unit) == 1 && c >= 0x80 && i + 1 < pos) ++i;
  }
  f.line = static_cast<std::int32_t>(std::min<std::int64_t>(line, INT32_MAX));
  f.column = static_cast<std::int32_t>(std::min<std::int64_t>(column, INT32_MAX));
}

template <class Unit>
bool Direct(std::basic_string_view<Unit> s, Value& out, ReadFailure* failure) {
  Reader<Unit> r(s);
  if (r.Read(out)) return true;
  // A failed read leaves no half-built tree behind.
  out = Value();
  if (failure) {
    failure->description = r.error();
    Locate(s, r.position(), *failure);
  }
  return false;
}

// Empty text counts as blank.
template <class Unit>
bool Blank(std::basic_string_view<Unit> s) {
  for (Unit c : s)
    if (!IsWhite(static_cast<unsigned>(c))) return false;
  return true;
}

// Blank input succeeds with an empty value, and anything but a text is returned as read. A text is
// opened and its content read once more, so "\"[1,2]\"" gives an array.
template <class Unit>
bool Unwrapping(std::basic_string_view<Unit> s, Value& out, ReadFailure* failure) {
  if (Blank(s)) {
    out = Value();
    return true;
  }
  if (!Direct(s, out, failure)) return false;
  if (out.kind() != Kind::Text) return true;
  // Moved out first, because out is cleared next and then takes the second result.
  const std::u16string content = std::move(out.text());
  out = Value();
  std::size_t i = 0;
  while (i < content.size() && IsWhite(content[i])) ++i;
  if (i == content.size()) return true;
  if (content[i] == u'{') {
    std::size_t j = i + 1;
    while (j < content.size() && IsWhite(content[j])) ++j;
    // An inner "{}", with or without blanks, succeeds but leaves out as an empty value, not as an
    // object.
    if (j < content.size() && content[j] == u'}' &&
        Blank(std::u16string_view(content).substr(j + 1)))
      return true;
    if (failure) {
      failure->description = "an object text inside a text";
      failure->inContent = true;
      // The position counts within the content, not the outer text; inContent tells the caller
      // which applies.
      Locate(std::u16string_view(content), i, *failure);
    }
    return false;
  }
  // The content is UTF-16 even when the outer text was GBK. Only one layer is opened: a text found
  // here stays a text.
  if (Direct(std::u16string_view(content), out, failure)) return true;
  if (failure) failure->inContent = true;
  return false;
}

}  // namespace

bool ReadDirect(std::string_view gbk, Value& out, ReadFailure* failure) {
  return Direct(gbk, out, failure);
}
bool ReadDirect(std::u16string_view text, Value& out, ReadFailure* failure) {
  return Direct(text, out, failure);
}
bool ReadUnwrapping(std::string_view gbk, Value& out, ReadFailure* failure) {
  return Unwrapping(gbk, out, failure);
}
bool ReadUnwrapping(std::u16string_view text, Value& out, ReadFailure* failure) {
  return Unwrapping(text, out, failure);
}

// The caller must pass valid number text, since nothing is checked here.
double DecimalToDouble(std::string_view ascii) {
  return ConvertNumber(ascii.data(), ascii.data() + ascii.size());
}

// Runs the full reader, so " 12 " gives 12, while "12x", a quoted "12" and empty text fail and
// leave out unchanged.
bool ReadNumber(std::string_view text, double& out) {
  Value v;
  if (!Direct(text, v, nullptr) || v.kind() != Kind::Number) return false;
  out = v.number();
  return true;
}

}  // namespace json
