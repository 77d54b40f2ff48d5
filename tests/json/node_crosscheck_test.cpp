// Cross-check of the writer and of the number-to-text conversion against node's
// JSON.stringify and String() on a few thousand generated values. Node receives each value
// in a plain description (numbers as bit patterns, texts as code units) so that nothing of
// ours shapes what it builds. Node escapes only U+0000-U+001F, the quote and the backslash,
// so the reference applies our writer's wider escape set on top of JSON.stringify's output
// and turns U+2400 into a backslash as our reads do; generated texts hold no lone surrogates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "json/value.h"
#include "json/writer.h"
#include "platform/runtime/codepage.h"

namespace {

using json::Value;

// Node writes one line for each description: the JSON text, a tab, then String(v) for numbers
// only. JSON.stringify escapes tabs and line feeds, so neither can occur inside the text and split
// a line wrongly. U+2400 is replaced last, after escaping, so it gives a single backslash and not
// a doubled one.
constexpr const char* kNodeScript = R"JS(
const fs = require('fs');
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(l => l.length);
const extra = /[\u007f-\u009f\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
const hex = c => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0');
function build(d) {
  switch (d[0]) {
    case 'z': return null;
    case 'u': return undefined;
    case 't': return true;
    case 'f': return false;
    case 'n': { const v = new DataView(new ArrayBuffer(8)); v.setBigUint64(0, BigInt('0x' + d[1])); return v.getFloat64(0); }
    case 's': return String.fromCharCode(...d[1]);
    case 'a': return d[1].map(build);
    case 'o': { const o = {}; for (const [k, v] of d[1]) o[String.fromCharCode(...k)] = build(v); return o; }
  }
}
const out = lines.map(l => {
  const v = build(JSON.parse(l));
  const j = JSON.stringify(v);
  const text = j === undefined ? '' : j.replace(extra, hex).replace(/\u2400/g, '\\');
  return text + '\t' + (typeof v === 'number' ? String(v) : '');
});
fs.writeFileSync(process.argv[3], out.join('\n') + '\n');
)JS";

// Builds random values and, beside each, the description node reads.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  // Settles x first, then derives both the description and the returned value from it, so the two
  // can't differ.
  Value Number(std::string& d) {
    double x;
    switch (Pick(6)) {
      // JSON has no NaN or infinity: node writes them as null, and only String() shows which one
      // it was.
      case 0: {  // any bit pattern, NaN and infinities included
        const std::uint64_t bits = rng_();
        std::memcpy(&x, &bits, sizeof x);
        break;
      }
      // The random shift varies the magnitude: a shift of 60 leaves 0 to 15, a shift of 0 the full
      // signed range.
      case 1: x = static_cast<double>(static_cast<std::int64_t>(rng_() >> Pick(64))); break;
      // The exponent runs from -1075 to 1024. Unit() stays below 1, so even 2^1024 can't overflow
      // to infinity, and the low end reaches subnormals and zero.
      case 2: x = std::ldexp(Unit(), static_cast<int>(Pick(2100)) - 1075); break;
      case 3: x = std::round(Unit() * 1e6) * std::pow(10.0, static_cast<int>(Pick(60)) - 30); break;
      case 4: {
        // Includes the places where String() changes form: 1e-6 prints as 0.000001 but 1e-7 as
        // 1e-7, and 1e21 as 1e+21. Both zeros print as 0.
        static const double edges[] = {0.0, -0.0, 1e21, 1e21 - 65536, 999999999999999999999.0,
                                       1e-6, 1e-7, 9.999999e-7, 5e-324, 1.7976931348623157e308,
                                       2.2250738585072014e-308, 9007199254740993.0, 0.1, 1e300};
        x = edges[Pick(std::size(edges))] * (Pick(2) ? -1 : 1);
        break;
      }
      default: x = (Unit() - 0.5) * std::pow(10.0, static_cast<int>(Pick(50)) - 25);
    }
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    char buf[40];
    std::snprintf(buf, sizeof buf, "[\"n\",\"%016llx\"]", static_cast<unsigned long long>(bits));
    d += buf;
    return Value::Number(x);
  }

  std::u16string Text(std::string& d) {
    // Every edge of the escape set, some other characters, and surrogate pairs.
    static const char16_t units[] = {
        0x00,   0x01,   0x07,   0x08,   0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1F,   0x20,
        u'"',   u'\\',  u'/',   u'a',   0x7E,   0x7F,   0x80,   0x9F,   0xA0,   0xAC,   0xAD,
        0xAE,   0x5FF,  0x600,  0x602,  0x604,  0x605,  0x70E,  0x70F,  0x710,  0x17B3, 0x17B4,
        0x17B5, 0x17B6, 0x200B, 0x200C, 0x200F, 0x2010, 0x2027, 0x2028, 0x2029, 0x202F, 0x2030,
        0x205F, 0x2060, 0x2065, 0x206F, 0x2070, 0x2400, 0x4E2D, 0xFEFE, 0xFEFF, 0xFF00, 0xFFEF,
        0xFFF0, 0xFFFD, 0xFFFF};
    std::u16string s;
    const std::size_t n = Pick(12);
    for (std::size_t i = 0; i < n; ++i) {
      if (Pick(10) == 0) {
        s += static_cast<char16_t>(0xD800 + Pick(0x400));
        s += static_cast<char16_t>(0xDC00 + Pick(0x400));
      } else {
        s += units[Pick(std::size(units))];
      }
    }
    // Code units go out as decimal numbers, so "a" becomes ["s",[97]] and no escaping of the
    // description itself can blur the test.
    d += "[\"s\",[";
    for (std::size_t i = 0; i < s.size(); ++i) d += (i ? "," : "") + std::to_string(s[i]);
    d += "]]";
    return s;
  }

  // Appends exactly one description to d for the value it returns. At depth 0 only the first six
  // kinds can be drawn, which leaves out arrays and objects and so ends the recursion.
  Value Any(std::string& d, int depth) {
    const std::size_t kind = Pick(depth > 0 ? 8 : 6);
    switch (kind) {
      case 0: d += "[\"z\"]"; return Value::Null();
      case 1: d += "[\"t\"]"; return Value::Boolean(true);
      case 2: d += "[\"f\"]"; return Value::Boolean(false);
      case 3:
      case 4: return Number(d);
      case 5: return Value::Text(Text(d));
      case 6: {
        Value a = Value::NewArray();
        d += "[\"a\",[";
        const std::size_t n = Pick(5);
        for (std::size_t i = 0; i < n; ++i) {
          if (i) d += ",";
          if (Pick(8) == 0) {
            d += "[\"u\"]";
            // JSON.stringify writes null here, so the later items keep their positions.
            a.array().items.emplace_back();  // a place holding nothing
          } else {
            a.array().items.push_back(Any(d, depth - 1));
          }
        }
        d += "]]";
        return a;
      }
      default: {
        Value o = Value::NewObject();
        d += "[\"o\",[";
        const std::size_t n = Pick(5);
        for (std::size_t i = 0; i < n; ++i) {
          if (i) d += ",";
          // Names start with a letter: node orders integer-like names first.
          std::string nd;
          // The last letter comes from the index (a to d for at most four members), so no two
          // names in one object are equal. The description in nd is dropped, because a name is
          // described by its bare code list without the "s" tag.
          std::u16string name = u"k" + Text(nd) + static_cast<char16_t>(u'a' + i);
          d += "[[107";  // 'k'
          for (std::size_t c = 1; c < name.size(); ++c) d += "," + std::to_string(name[c]);
          d += "],";
          if (Pick(8) == 0) {
            d += "[\"u\"]";
            // Unlike an empty array place, node leaves such a member out, name and all.
            o.object().Slot(name);  // a member holding nothing
          } else {
            o.object().Slot(name) = Any(d, depth - 1);
          }
          d += "]";
        }
        d += "]]";
        return o;
      }
    }
  }

 private:
  // Gives 0 to n - 1; n must not be zero.
  std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
  // Keeps the top 53 bits and divides by 2^53, which is exact and gives a value from 0 up to but
  // not including 1.
  double Unit() { return static_cast<double>(rng_() >> 11) / 9007199254740992.0; }
  // All draws share this one sequence, so an added or removed draw changes every value generated
  // after it.
  std::mt19937_64 rng_;
};

std::string Utf8(const std::u16string& s) { return rt::cp::Utf16ToUtf8(s); }

TEST(JsonNodeCrossCheck, WriterAndNumberTextMatchNode) {
  // The process id keeps test runs going on at the same time out of each other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("json-crosscheck-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "check.js") << kNodeScript;

  // The fixed seed lets a reported "value N" be generated again.
  Generator gen(20200720);
  std::vector<Value> values;
  std::ofstream desc(dir / "values.txt");
  for (int i = 0; i < 4000; ++i) {
    std::string d;
    // 2500 numbers, 700 texts and 800 mixed values; the index in values matches the line in the
    // file.
    values.push_back(i < 2500 ? gen.Number(d) : i < 3200 ? Value::Text(gen.Text(d)) : gen.Any(d, 5));
    desc << d << "\n";
  }
  desc << "[\"u\"]\n";  // nothing at the top: no text at all
  values.emplace_back();
  // Flushes the descriptions to disk before node reads them.
  desc.close();

  const std::string command = "node " + (dir / "check.js").string() + " " +
                              (dir / "values.txt").string() + " " + (dir / "out.txt").string();
  ASSERT_EQ(std::system(command.c_str()), 0) << "node must be installed (scripts/setup)";
  std::ifstream in(dir / "out.txt");
  std::string line;
  std::size_t i = 0, numbers = 0;
  for (; std::getline(in, line) && i < values.size(); ++i) {
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    std::u16string ours;
    json::WriteJson(values[i], ours);
    EXPECT_EQ(Utf8(ours), line.substr(0, tab)) << "value " << i;
    if (values[i].kind() == json::Kind::Number) {
      // 32 bytes hold the longest form, about 25 characters: a sign, "0.", five zeros and 17
      // digits.
      char buf[32];
      EXPECT_EQ(std::string(buf, json::FormatNumber(values[i].number(), buf)),
                line.substr(tab + 1))
          << "value " << i;
      ++numbers;
    }
  }
  // Catches output that stops early, which the loop alone would accept.
  EXPECT_EQ(i, values.size());
  // The first 2500 values are numbers, so a lower count means the number comparison was skipped.
  EXPECT_GT(numbers, 2000u);
  std::filesystem::remove_all(dir);
}

}  // namespace
