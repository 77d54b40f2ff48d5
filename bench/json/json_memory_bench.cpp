// What documents cost in memory and what deleting members costs in time:
//  - the peak memory of Parse for a 1,000,000-deep {"a": document, against the size of its
//    text and against a flat document of as many objects ([{"a":1},{"a":1},...]);
//  - deleting every member of a 100,000-member object one by one with DeleteMember, against
//    reading that object with Parse, both linear when deleting is O(1) per call.
// Prints medians; run by hand: build/bench/json/json_memory_bench [runs]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/common/timing.h"
#include "json/script_json.h"

namespace {

// A value of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when unreadable.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  return -1;
}

// The growth of the peak resident memory while fn runs, in MB, measured in a child process
// so that memory freed by earlier work and kept by the allocator doesn't hide it. The peak
// is reset first (clear_refs 5).
template <class Fn>
double PeakGrowthMb(Fn&& fn) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS");
    fn();
    const long peak = StatusKb("VmHWM");
    const double mb = before < 0 || peak < 0 ? -1 : (peak - before) / 1024.0;
    if (write(fds[1], &mb, sizeof mb) != sizeof mb) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double mb = -1;
  if (child < 0 || read(fds[0], &mb, sizeof mb) != sizeof mb) mb = -1;
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return mb;
}

std::string Deep(int depth) {
  std::string s;
  s.reserve(static_cast<std::size_t>(depth) * 6 + 1);
  for (int i = 0; i < depth; ++i) s += "{\"a\":";
  s += '1';
  s.append(static_cast<std::size_t>(depth), '}');
  return s;
}

std::string Flat(int count) {
  std::string s = "[";
  for (int i = 0; i < count; ++i) s += i ? ",{\"a\":1}" : "{\"a\":1}";
  return s + "]";
}

std::string Wide(int members) {
  std::string s = "{";
  for (int i = 0; i < members; ++i) s += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
  return s + "}";
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  const int depth = 1000000;
  const rt::GbkText deep(Deep(depth));
  const rt::GbkText flat(Flat(depth));
  auto parsePeak = [&](const rt::GbkText& text) {
    return PeakGrowthMb([&] {
      json::ScriptJson j;
      if (!j.Parse(text)) std::printf("warning: Parse failed\n");
    });
  };
  const double deepMb = parsePeak(deep), flatMb = parsePeak(flat);
  std::printf("Parse peak memory: %d-deep {\"a\": %.1f MB (text %.1f MB, %.1fx); "
              "%d flat {\"a\":1} %.1f MB; ratio deep/flat = %.2f\n",
              depth, deepMb, deep.size() / 1048576.0, deepMb / (deep.size() / 1048576.0), depth,
              flatMb, deepMb / flatMb);

  const int members = 100000;
  const rt::GbkText wide(Wide(members));
  std::vector<rt::GbkText> names;
  for (int i = 0; i < members; ++i) names.emplace_back("m" + std::to_string(i));
  const double read = bench::MedianSeconds(runs, [&] {
    json::ScriptJson j;
    j.Parse(wide);
    bench::Keep(j);
  });
  json::ScriptJson check;
  const double del = bench::MedianSeconds(runs, [&] {
    json::ScriptJson j;
    j.Parse(wide);
    for (const rt::GbkText& name : names) j.DeleteMember(name);
    bench::Keep(j);
    check = std::move(j);
  });
  if (check.ToText() != rt::GbkText("{}")) std::printf("warning: members are left\n");
  std::printf("%d members: Parse %.1f ms; Parse + DeleteMember of each in order %.1f ms "
              "(deleting %.1f ms, %.0f ns a call); ratio (Parse + delete)/Parse = %.2f\n",
              members, read * 1e3, del * 1e3, (del - read) * 1e3, (del - read) / members * 1e9,
              del / read);
  return 0;
}
