#include "json/writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "json/gbk.h"

namespace json {
namespace {

constexpr std::array<bool, 256> MakeLowEscapes() {
  std::array<bool, 256> t{};
  for (int u = 0; u < 0x20; ++u) t[u] = true;
  for (int u = 0x7F; u <= 0x9F; ++u) t[u] = true;
  t['"'] = t['\\'] = t[0xAD] = true;
  return t;
}
constexpr std::array<bool, 256> kLowEscapes = MakeLowEscapes();

inline bool HighEscape(char16_t u) {
  return (u >= 0x0600 && u <= 0x0604) || u == 0x070F || u == 0x17B4 || u == 0x17B5 ||
         (u >= 0x200C && u <= 0x200F) || (u >= 0x2028 && u <= 0x202F) ||
         (u >= 0x2060 && u <= 0x206F) || u == 0xFEFF || u >= 0xFFF0;
}

// Output sinks: GBK bytes or UTF-16 units, written through space reserved ahead so the inner
// loops carry no capacity checks. Reserve(n) gives room for n units; Commit ends the write.
template <class Char>
class Sink {
 public:
  explicit Sink(std::basic_string<Char>& out) : out_(out), n_(out.size()) {}
  ~Sink() { out_.resize(n_); }
  Char* Reserve(std::size_t n) {
    if (out_.size() - n_ < n) out_.resize(std::max(out_.size() * 2, n_ + n + 256));
    return out_.data() + n_;
  }
  void Commit(Char* end) { n_ = static_cast<std::size_t>(end - out_.data()); }
  void Ascii(std::string_view s) {
    Char* o = Reserve(s.size());
    for (char c : s) *o++ = static_cast<Char>(c);
    Commit(o);
  }
  void Ascii(char c) { Ascii(std::string_view(&c, 1)); }

 private:
  std::basic_string<Char>& out_;
  std::size_t n_;
};

// Writes s[i] (not ASCII, not escaped) at o and advances i: GBK bytes ("?" for what GBK
// lacks, one "?" for a surrogate pair), or the unit itself.
inline char* PutUnit(const gbk::Tables& t, char* o, std::u16string_view s, std::size_t& i) {
  const char16_t u = s[i++];
  if (u >= 0xD800 && u <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    ++i;
    *o++ = '?';
    return o;
  }
  const std::uint16_t g = t.reverse[u];
  if (g == 0) {
    *o++ = '?';
  } else if (g > 0xFF) {
    *o++ = static_cast<char>(g >> 8);
    *o++ = static_cast<char>(g & 0xFF);
  } else {
    *o++ = static_cast<char>(g);
  }
  return o;
}
inline char16_t* PutUnit(const gbk::Tables&, char16_t* o, std::u16string_view s,
                         std::size_t& i) {
  *o++ = s[i++];
  return o;
}

template <class Char>
void QuotedText(Sink<Char>& sink, const gbk::Tables& tables, std::u16string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Room is reserved a chunk at a time (no unit takes more than six), so a long text never
  // asks for six times its length at once.
  constexpr std::size_t kChunk = 4096;
  Char* o = sink.Reserve(1);
  *o++ = '"';
  sink.Commit(o);
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t stop = std::min(s.size(), i + kChunk);
    o = sink.Reserve((stop - i) * 6);
    while (i < stop) {
      const char16_t u = s[i];
      if (u < 0x80 && !kLowEscapes[u]) {
        *o++ = static_cast<Char>(u);
        ++i;
        continue;
      }
      if (u == gbk::kPlaceholder) {
        *o++ = '\\';
        ++i;
        continue;
      }
      if (!(u < 0x100 ? kLowEscapes[u] : HighEscape(u))) {
        o = PutUnit(tables, o, s, i);  // a pair across stop takes two units, gives one byte
        continue;
      }
      ++i;
      *o++ = '\\';
      switch (u) {
        case u'"': *o++ = '"'; break;
        case u'\\': *o++ = '\\'; break;
        case u'\b': *o++ = 'b'; break;
        case u'\t': *o++ = 't'; break;
        case u'\n': *o++ = 'n'; break;
        case u'\f': *o++ = 'f'; break;
        case u'\r': *o++ = 'r'; break;
        default:
          *o++ = 'u';
          *o++ = kHex[u >> 12];
          *o++ = kHex[(u >> 8) & 15];
          *o++ = kHex[(u >> 4) & 15];
          *o++ = kHex[u & 15];
      }
    }
    sink.Commit(o);
  }
  o = sink.Reserve(1);
  *o++ = '"';
  sink.Commit(o);
}

template <class Char>
void Number(Sink<Char>& sink, double d) {
  if (!std::isfinite(d)) return sink.Ascii("null");
  char buf[32];
  sink.Ascii(std::string_view(buf, FormatNumber(d, buf)));
}

template <class Char>
void Write(std::basic_string<Char>& out, const Value& root) {
  Sink<Char> sink(out);
  const gbk::Tables& tables = gbk::Get();
  struct Frame {
    const Value* container;
    std::size_t next;
    bool any;  // an object member has been written
  };
  std::vector<Frame> open;
  // Writes one value; a container is opened and its contents follow from the loop below.
  auto value = [&](const Value& v) {
    switch (v.kind()) {
      case Kind::Nothing:
      case Kind::Null: sink.Ascii("null"); break;
      case Kind::Boolean: sink.Ascii(v.boolean() ? "true" : "false"); break;
      case Kind::Number: Number(sink, v.number()); break;
      case Kind::Text: QuotedText(sink, tables, v.text()); break;
      case Kind::Array:
        sink.Ascii('[');
        open.push_back({&v, 0, false});
        break;
      case Kind::Object:
        sink.Ascii('{');
        open.push_back({&v, 0, false});
        break;
    }
  };
  if (root.IsNothing()) return;
  value(root);
  while (!open.empty()) {
    Frame& f = open.back();
    if (f.container->kind() == Kind::Array) {
      const auto& items = f.container->array().items;
      if (f.next == items.size()) {
        sink.Ascii(']');
        open.pop_back();
        continue;
      }
      if (f.next > 0) sink.Ascii(',');
      value(items[f.next++]);  // may grow open: f is not used after this
    } else {
      const auto& members = f.container->object().members();
      while (f.next < members.size() && members[f.next].value.IsNothing()) ++f.next;
      if (f.next == members.size()) {
        sink.Ascii('}');
        open.pop_back();
        continue;
      }
      if (f.any) sink.Ascii(',');
      f.any = true;
      const Member& m = members[f.next++];
      QuotedText(sink, tables, m.name);
      sink.Ascii(':');
      value(m.value);
    }
  }
}

}  // namespace

bool InEscapeSet(char16_t u) { return u < 0x100 ? kLowEscapes[u] : HighEscape(u); }

void WriteJson(const Value& v, std::string& gbkOut) { Write(gbkOut, v); }
void WriteJson(const Value& v, std::u16string& out) { Write(out, v); }

void AppendValueText(const Value& root, std::string& out) {
  auto scalar = [&](const Value& v) {
    char buf[32];
    switch (v.kind()) {
      case Kind::Boolean: out += v.boolean() ? "true" : "false"; break;
      case Kind::Number: out.append(buf, FormatNumber(v.number(), buf)); break;
      case Kind::Text: gbk::AppendText(out, v.text(), true); break;
      case Kind::Object: out += "[object Object]"; break;
      default: break;  // null and nothing: the empty text
    }
  };
  if (root.kind() != Kind::Array) return scalar(root);
  // Arrays join their elements' texts with ","; inner arrays join theirs in place.
  struct Frame {
    const Array* array;
    std::size_t next;
  };
  std::vector<Frame> open{{&root.array(), 0}};
  while (!open.empty()) {
    Frame& f = open.back();
    if (f.next == f.array->items.size()) {
      open.pop_back();
      continue;
    }
    if (f.next > 0) out += ',';
    const Value& v = f.array->items[f.next++];
    if (v.kind() == Kind::Array)
      open.push_back({&v.array(), 0});
    else
      scalar(v);
  }
}

std::size_t FormatNumber(double v, char* buf) {
  if (std::isnan(v)) return std::strlen(std::strcpy(buf, "NaN"));
  if (std::isinf(v)) return std::strlen(std::strcpy(buf, v > 0 ? "Infinity" : "-Infinity"));
  if (v == 0) return buf[0] = '0', 1;  // also -0
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e(+|-)xx.
  char sci[32];
  const char* end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
  const char* p = sci;
  char* o = buf;
  if (*p == '-') *o++ = *p++;
  char digits[20];
  int k = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[k++] = *p;
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  const int n = exponent + 1;  // the decimal point sits after n digits
  if (k <= n && n <= 21) {
    o = std::copy(digits, digits + k, o);
    o = std::fill_n(o, n - k, '0');
  } else if (0 < n && n <= 21) {
    o = std::copy(digits, digits + n, o);
    *o++ = '.';
    o = std::copy(digits + n, digits + k, o);
  } else if (-6 < n && n <= 0) {
    *o++ = '0';
    *o++ = '.';
    o = std::fill_n(o, -n, '0');
    o = std::copy(digits, digits + k, o);
  } else {
    *o++ = digits[0];
    if (k > 1) {
      *o++ = '.';
      o = std::copy(digits + 1, digits + k, o);
    }
    *o++ = 'e';
    *o++ = n - 1 < 0 ? '-' : '+';
    o = std::to_chars(o, o + 5, n - 1 < 0 ? 1 - n : n - 1).ptr;
  }
  return static_cast<std::size_t>(o - buf);
}

}  // namespace json
