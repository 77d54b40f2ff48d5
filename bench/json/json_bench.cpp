// Parse and ToText of a 5 MB hero list (20000 objects) against node's JSON.parse and
// JSON.stringify of the same text, measured in the same run; and the hero-list loader's road
// (GetText of "[i].cname" and GetObject of "[i].ename" for every i) at two sizes, to show it
// grows linearly. Prints medians; run by hand: build/bench/json/json_bench [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

  json::ScriptJson doc;
  const double parseMs = MedianMs(runs, [&] { doc.Parse(gbk); });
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
  std::printf("%-22s %9s %9s %11s %11s %7s\n", "", "ours ms", "ours MB/s", "node ms", "node MB/s",
              "ratio");
  auto row = [&](const char* what, double ours, double node) {
    std::printf("%-22s %9.2f %9.1f %11.2f %11.1f %7.2f\n", what, ours, mb / ours * 1e3, node,
                node > 0 ? mb / node * 1e3 : 0.0, node > 0 ? ours / node : 0.0);
  };
  row("Parse / JSON.parse", parseMs, nodeParse);
  row("ToText / stringify", writeMs, nodeWrite);
  if (nodeParse == 0) std::printf("node did not run: no ratio\n");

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
