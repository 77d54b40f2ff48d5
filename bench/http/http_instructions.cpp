// Instructions per request, counted by callgrind (repeatable where wall-clock times are not):
// 200 sequential HTTPS GETs of 5k.bin from local nginx through one client, counting switched
// on around those requests only. Run through bench/http/instructions, which starts it once
// per client under valgrind and prints the counts and their ratio.
//   http_instructions ours     HttpRequest
//   http_instructions bare     a reused libcurl easy handle, as in http_bench
//   http_instructions headers  the same handle sending HttpRequest's four default headers
#include <curl/curl.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "bench/http/bare_easy.h"
#include "tests/winhttp/fixture/site.h"
#include "web/http_request.h"

namespace {

const bool sandboxed = fixture::EnterSandbox();
constexpr int kRequests = 200;
constexpr int kWarmUp = 5;


}  // namespace

int main(int argc, char** argv) {
  const std::string_view client = argc > 1 ? argv[1] : "";
  if (client != "ours" && client != "bare" && client != "headers") {
    std::fprintf(stderr, "usage: http_instructions ours|bare|headers\n");
    return 2;
  }
  if (!sandboxed) {
    std::fprintf(stderr, "http_instructions: %s\n", fixture::SandboxProblem().c_str());
    return 1;
  }
  fixture::Site& site = fixture::Site::Get();
  if (!site.ok()) {
    std::fprintf(stderr, "http_instructions: %s\n", site.problem().c_str());
    return 1;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string expected = fixture::PatternBytes(5120);
  CURL* easy = curl_easy_init();
  std::string body;
  bench::SetUpBareEasy(easy, &body);
  curl_slist* headers = nullptr;
  auto get = [&](int i) {
    const std::string url = "https://good.test/5k.bin?n=" + std::to_string(i);
    if (client == "ours") return web::HttpRequest(url).str() == expected;
    if (client == "headers") {
      curl_slist_free_all(headers);
      headers = nullptr;
      for (std::string line : {std::string("Accept: */*"), "Referer: " + url,
                               std::string("Accept-Language: zh-cn"),
                               std::string("User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)")})
        headers = curl_slist_append(headers, line.c_str());
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    }
    body.clear();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    return curl_easy_perform(easy) == CURLE_OK && body == expected;
  };
  int bad = 0;
  for (int i = 0; i < kWarmUp; ++i) bad += !get(i);
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < kRequests; ++i) bad += !get(kWarmUp + i);
  CALLGRIND_TOGGLE_COLLECT;
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  std::printf("requests %d\n", kRequests);
  if (bad) std::printf("%d transfers FAILED\n", bad);
  return bad ? 1 : 0;
}
