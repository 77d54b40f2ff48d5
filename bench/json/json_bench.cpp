// Parse and ToText of a 5 MB hero list (20000 objects) against peers in the same run:
// RapidJSON parsing the document's UTF-8 form, iconv(3) GBK -> UTF-8 and then RapidJSON (the
// same job as ours, which reads GBK), and node's JSON.parse and JSON.stringify. Every parse
// reads into a fresh document; freeing it is timed apart. Also the hero-list loader's road
// (GetText of "[i].cname" and GetObject of "[i].ename" for every i) at two sizes, to show it
// grows linearly. Prints medians; run by hand: build/bench/json/json_bench [runs]
#include <iconv.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "json/script_json.h"
#include "platform/runtime/codepage.h"

namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(int runs, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// A hero list in UTF-8, shaped like the game's: numbers, short Chinese names, longer texts
// with an escape now and then.
std::string HeroList(int count) {
  static const char* names[] = {"廉颇", "小乔", "赵云", "墨子", "妲己",
                                "嬴政", "孙尚香", "鲁班七号", "庄周", "刘禅"};
  std::string s = "[";
  for (int i = 0; i < count; ++i) {
    const std::string n = names[i % 10], m = names[(i * 7) % 10], k = names[(i * 3) % 10];
    if (i) s += ",";
    s += "{\"ename\":" + std::to_string(100 + i) + ",\"cname\":\"" + n + std::to_string(i) +
         "\",\"title\":\"正义爆轰之" + m + "\",\"new_type\":" + std::to_string(i % 3) +
         ",\"hero_type\":" + std::to_string(1 + i % 6) + ",\"hero_type2\":" +
         std::to_string(i % 5) + ",\"pay_type\":" + (i % 11 ? "10" : "11") +
         ",\"moss_id\":" + std::to_string(3000 + i * 7) + ",\"skin_name\":\"正义爆轰|地狱岩魂|" + k +
         "的皮肤|星空梦想\",\"desc\":\"This hero \\\"quote\\\" path\\\\to\\\\x 0.5 rate " +
         std::to_string(i) + "\",\"score\":" + std::to_string(i) + ".25" +
         ",\"flag\":" + (i % 2 ? "false" : "true") +
         ",\"extra\":null}";
  }
  return s + "]";
}

// GBK -> UTF-8 in one pass of iconv(3) into a buffer of the right size's bound.
std::string IconvGbkToUtf8(iconv_t cd, std::string_view gbk) {
  std::string out(gbk.size() * 3 / 2 + 16, '\0');
  char* in = const_cast<char*>(gbk.data());
  std::size_t inLeft = gbk.size(), outLeft = out.size();
  char* o = out.data();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

// One timed reading into a fresh document: the parse and the freeing, in ms.
struct ParseTimes {
  double parse = 0, release = 0;
};

template <class Doc, class Read>
std::function<ParseTimes()> FreshParse(Read read) {
  return [read] {
    auto doc = std::make_unique<Doc>();
    const auto t0 = Clock::now();
    read(*doc);
    const auto t1 = Clock::now();
    doc.reset();
    const auto t2 = Clock::now();
    return ParseTimes{std::chrono::duration<double, std::milli>(t1 - t0).count(),
                      std::chrono::duration<double, std::milli>(t2 - t1).count()};
  };
}

// The medians of runs of each reader; the readers take turns, the first one rotating, so
// they meet the same state of a shared machine.
std::vector<ParseTimes> MedianParses(int runs, const std::vector<std::function<ParseTimes()>>& readers) {
  const std::size_t n = readers.size();
  std::vector<std::vector<double>> parse(n), release(n);
  for (int r = 0; r < runs; ++r) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(r)) % n;
      const ParseTimes t = readers[i]();
      parse[i].push_back(t.parse);
      release[i].push_back(t.release);
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::vector<ParseTimes> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back({median(parse[i]), median(release[i])});
  return out;
}

constexpr const char* kNodeScript = R"JS(
const s = require('fs').readFileSync(process.argv[2], 'utf8');
const runs = +process.argv[3];
function med(f) { const t = []; for (let k = 0; k < runs; k++) { const t0 = process.hrtime.bigint(); f(); t.push(Number(process.hrtime.bigint() - t0) / 1e6); } t.sort((a, b) => a - b); return t[t.length >> 1]; }
let v; const p = med(() => { v = JSON.parse(s); }); const w = med(() => { JSON.stringify(v); });
console.log(p + ' ' + w);
)JS";

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  const std::string utf8 = HeroList(20000);
  const rt::GbkText gbk(rt::cp::Utf8ToGbk(utf8));
  const double mb = static_cast<double>(gbk.size()) / 1e6;

  bool ok = true;
  using RapidDoc = rapidjson::Document;
  iconv_t cd = iconv_open("UTF-8", "GBK");
  const std::vector<ParseTimes> t = MedianParses(
      runs, {FreshParse<json::ScriptJson>([&](json::ScriptJson& d) { ok = d.Parse(gbk) && ok; }),
             FreshParse<RapidDoc>([&](RapidDoc& d) {
               ok = !d.Parse(utf8.data(), utf8.size()).HasParseError() && ok;
             }),
             FreshParse<RapidDoc>([&](RapidDoc& d) {
               const std::string u = IconvGbkToUtf8(cd, gbk.view());
               ok = !d.Parse(u.data(), u.size()).HasParseError() && ok;
             })});
  const ParseTimes ours = t[0], rapid = t[1], iconvRapid = t[2];
  const bool sameText = IconvGbkToUtf8(cd, gbk.view()) == utf8;
  iconv_close(cd);
  if (!ok || !sameText) std::printf("warning: a parse failed or iconv differs from the UTF-8 text\n");

  json::ScriptJson doc;
  doc.Parse(gbk);
  rt::GbkText out;
  const double writeMs = MedianMs(runs, [&] { out = doc.ToText(); });
  if (out != gbk) std::printf("warning: ToText differs from the input text\n");

  const auto dir = std::filesystem::temp_directory_path() / ("json-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "list.json") << utf8;
  std::ofstream(dir / "bench.js") << kNodeScript;
  const std::string cmd = "node " + (dir / "bench.js").string() + " " + (dir / "list.json").string() +
                          " " + std::to_string(runs);
  double nodeParse = 0, nodeWrite = 0;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    if (std::fscanf(p, "%lf %lf", &nodeParse, &nodeWrite) != 2) nodeParse = nodeWrite = 0;
    pclose(p);
  }
  std::filesystem::remove_all(dir);

  std::printf("hero list: 20000 objects, %.2f MB GBK (%.2f MB UTF-8), median of %d runs\n", mb,
              utf8.size() / 1e6, runs);
  auto rate = [&](double ms) { return ms > 0 ? mb / ms * 1e3 : 0.0; };
  std::printf("  %-34s %8.2f ms %7.1f MB/s   free %6.2f ms\n", "Parse (GBK)", ours.parse,
              rate(ours.parse), ours.release);
  std::printf("  %-34s %8.2f ms %7.1f MB/s   free %6.2f ms\n", "RapidJSON (UTF-8)", rapid.parse,
              rate(rapid.parse), rapid.release);
  std::printf("  %-34s %8.2f ms %7.1f MB/s   free %6.2f ms\n", "iconv GBK -> UTF-8 + RapidJSON",
              iconvRapid.parse, rate(iconvRapid.parse), iconvRapid.release);
  std::printf("  %-34s %8.2f ms %7.1f MB/s\n", "node JSON.parse (UTF-8)", nodeParse, rate(nodeParse));
  std::printf("  %-34s %8.2f ms %7.1f MB/s\n", "ToText (GBK)", writeMs, rate(writeMs));
  std::printf("  %-34s %8.2f ms %7.1f MB/s\n", "node JSON.stringify (UTF-8)", nodeWrite, rate(nodeWrite));
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("  ratio Parse / (iconv + RapidJSON)  %5.2f  (goal: <= 2.00, the same job)\n",
              ratio(ours.parse, iconvRapid.parse));
  std::printf("  ratio Parse / RapidJSON on UTF-8   %5.2f  (goal: none; it reads UTF-8, no GBK)\n",
              ratio(ours.parse, rapid.parse));
  std::printf("  ratio with freeing, the same job   %5.2f  (goal: none; RapidJSON's pool goes at once)\n",
              ratio(ours.parse + ours.release, iconvRapid.parse + iconvRapid.release));
  std::printf("  ratio Parse / JSON.parse           %5.2f  (goal: <= 2.00)\n", ratio(ours.parse, nodeParse));
  std::printf("  ratio ToText / JSON.stringify      %5.2f  (goal: <= 2.00)\n", ratio(writeMs, nodeWrite));
  if (nodeParse == 0) std::printf("node did not run: no ratio to it\n");

  // The loader's road, at two sizes: the time per element should stay flat.
  for (int count : {5000, 20000}) {
    json::ScriptJson list;
    list.Parse(rt::GbkText(rt::cp::Utf8ToGbk(HeroList(count))));
    const int n = list.GetArrayCount("");
    std::size_t sink = 0;
    const double textMs = MedianMs(runs, [&] {
      for (int i = 0; i < n; ++i)
        sink += list.GetText(rt::GbkText("[" + std::to_string(i) + "].cname")).size();
    });
    const double objectMs = MedianMs(runs, [&] {
      for (int i = 0; i < n; ++i)
        sink += list.GetObject(rt::GbkText("[" + std::to_string(i) + "].ename")).ToText().size();
    });
    std::printf("%5d elements: GetText [i].cname %.0f ns/element, GetObject [i].ename + ToText "
                "%.0f ns/element (%zu)\n",
                n, textMs * 1e6 / n, objectMs * 1e6 / n, sink % 10);
  }
  return 0;
}
