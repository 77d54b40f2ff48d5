// 200 sequential HttpRequest GETs of a 5 KB file from local nginx over HTTPS, against curl(1)
// fetching the same 200 URLs in one process (keep-alive) in the same run, and for context
// curl(1) started once per URL. Runs in the tests' private namespaces (a CA made for the run).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/winhttp/fixture/site.h"
#include "web/http_request.h"

namespace {

const bool sandboxed = fixture::EnterSandbox();
constexpr int kRequests = 200;
constexpr int kRounds = 7;
constexpr const char* kCurl = "/usr/bin/curl";

std::string Url(int i) { return "https://good.test/5k.bin?n=" + std::to_string(i); }

template <class F>
double Seconds(F f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  if (!sandboxed) {
    std::fprintf(stderr, "http_bench: %s\n", fixture::SandboxProblem().c_str());
    return 1;
  }
  fixture::Site& site = fixture::Site::Get();
  if (!site.ok()) {
    std::fprintf(stderr, "http_bench: %s\n", site.problem().c_str());
    return 1;
  }
  const std::string expected = fixture::PatternBytes(5120);
  std::vector<std::string> oneProcess = {kCurl, "-s", "--fail", "--http1.1"};
  for (int i = 0; i < kRequests; ++i) {
    oneProcess.insert(oneProcess.end(), {"-o", "/dev/null", Url(i)});
  }

  std::vector<double> ours, curlOnce;
  int bad = 0;
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(Seconds([&] {
      for (int i = 0; i < kRequests; ++i) {
        if (web::HttpRequest(Url(i)).str() != expected) ++bad;
      }
    }));
    curlOnce.push_back(Seconds([&] {
      if (fixture::Run(oneProcess) != 0) ++bad;
    }));
  }
  double perUrl = Seconds([&] {
    for (int i = 0; i < kRequests; ++i) {
      if (fixture::Run({kCurl, "-s", "--fail", "--http1.1", "-o", "/dev/null", Url(i)}) != 0) ++bad;
    }
  });

  double a = Median(ours), b = Median(curlOnce);
  std::printf("%d sequential HTTPS GETs of 5 KB, median of %d rounds\n", kRequests, kRounds);
  std::printf("  HttpRequest                  %8.1f ms  (%.0f us per request)\n", a * 1e3,
              a * 1e6 / kRequests);
  std::printf("  curl, one process, keep-alive %7.1f ms  (%.0f us per request)\n", b * 1e3,
              b * 1e6 / kRequests);
  std::printf("  ratio HttpRequest / curl      %7.2f  (goal: <= 1.00)\n", a / b);
  std::printf("  for context: curl once per URL %6.1f ms  (one round)\n", perUrl * 1e3);
  if (bad) std::printf("  %d transfers FAILED\n", bad);
  return bad ? 1 : 0;
}
