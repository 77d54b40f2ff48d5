// Sequential HTTPS GETs from local nginx: 200 of a 5 KB file and 20 of a 200 KB file, each
// through HttpRequest, through a bare libcurl easy handle reused for every request (keep-alive,
// HTTP/1.1, the same verification and CA bundle, the body into memory), and through curl(1)
// given all the URLs in one process, in the same run; for context curl(1) once per URL.
// Runs in the tests' private namespaces (a CA made for the run).
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/http/bare_easy.h"
#include "tests/winhttp/fixture/site.h"
#include "web/http_request.h"

namespace {

const bool sandboxed = fixture::EnterSandbox();
constexpr int kRounds = 9;
constexpr const char* kCurl = "/usr/bin/curl";

struct Case {
  const char* file;
  std::size_t bytes;
  int requests;
  const char* goal;  // for HttpRequest / libcurl
};

std::string Url(const Case& c, int i) {
  return std::string("https://good.test/") + c.file + "?n=" + std::to_string(i);
}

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


// One easy handle for all requests: libcurl keeps the connection and the TLS session.
class EasyPeer {
 public:
  EasyPeer() : easy_(curl_easy_init()) { bench::SetUpBareEasy(easy_, &body_); }
  ~EasyPeer() { curl_easy_cleanup(easy_); }
  // The body of url; empty when the transfer failed.
  const std::string& Get(const std::string& url) {
    body_.clear();
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    if (curl_easy_perform(easy_) != CURLE_OK) body_.clear();
    return body_;
  }

 private:
  CURL* easy_;
  std::string body_;
};

int RunCase(const Case& c) {
  const std::string expected = fixture::PatternBytes(c.bytes);
  std::vector<std::string> oneProcess = {kCurl, "-s", "--fail", "--http1.1"};
  for (int i = 0; i < c.requests; ++i) oneProcess.insert(oneProcess.end(), {"-o", "/dev/null", Url(c, i)});

  EasyPeer easy;
  std::vector<double> ours, bare, paired, curlOnce;
  int bad = 0;
  // The two clients take turns request by request (the one going first alternating), so both
  // meet the same state of a shared, noisy machine; each round sums each client's times.
  for (int round = 0; round < kRounds; ++round) {
    double tOurs = 0, tBare = 0;
    for (int i = 0; i < c.requests; ++i) {
      const std::string url = Url(c, i);
      auto viaOurs = [&] { tOurs += Seconds([&] { if (web::HttpRequest(url).str() != expected) ++bad; }); };
      auto viaEasy = [&] { tBare += Seconds([&] { if (easy.Get(url) != expected) ++bad; }); };
      if ((i + round) % 2) {
        viaOurs();
        viaEasy();
      } else {
        viaEasy();
        viaOurs();
      }
    }
    ours.push_back(tOurs);
    bare.push_back(tBare);
    paired.push_back(tOurs / tBare);
    curlOnce.push_back(Seconds([&] {
      if (fixture::Run(oneProcess) != 0) ++bad;
    }));
  }
  const double a = Median(ours), b = Median(bare), k = Median(curlOnce);
  const double n = c.requests;
  std::printf("%d sequential HTTPS GETs of %s, median of %d rounds\n", c.requests, c.file, kRounds);
  std::printf("  HttpRequest                   %8.1f ms  (%5.0f us per request)\n", a * 1e3, a * 1e6 / n);
  std::printf("  libcurl easy handle, reused   %8.1f ms  (%5.0f us per request)\n", b * 1e3, b * 1e6 / n);
  std::printf("  curl(1), one process          %8.1f ms  (%5.0f us per request)\n", k * 1e3, k * 1e6 / n);
  std::printf("  ratio HttpRequest / libcurl   %8.2f  (goal: %s; median of the rounds' ratios)\n",
              Median(paired), c.goal);
  std::printf("  ratio HttpRequest / curl(1)   %8.2f  (goal: <= 1.00)\n", a / k);
  if (bad) std::printf("  %d transfers FAILED\n", bad);
  return bad;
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
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int bad = RunCase({"5k.bin", 5120, 200, "<= 1.10"});
  bad += RunCase({"200k.bin", 200u << 10, 20, "none; 5 KB has <= 1.10"});

  const Case small{"5k.bin", 5120, 200, ""};
  const double perUrl = Seconds([&] {
    for (int i = 0; i < small.requests; ++i)
      if (fixture::Run({kCurl, "-s", "--fail", "--http1.1", "-o", "/dev/null", Url(small, i)}) != 0) ++bad;
  });
  std::printf("for context: curl(1) once per URL, 200 x 5 KB: %.1f ms (one round)\n", perUrl * 1e3);
  if (bad) std::printf("%d transfers FAILED\n", bad);
  return bad ? 1 : 0;
}
