// UrlDecode of a 10 MB body and Utf8ToGbk of a 1 MB UTF-8 JSON text, against a direct
// iconv(3) pass over the same input, measured in the same run.
#include <iconv.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/common/timing.h"
#include "web/code_pages.h"
#include "web/url_codec.h"

namespace {

// Times each converter as the median of 15 runs over input built before the clock starts, so
// generating text costs no measured time. The JSON passes once through both Utf8ToGbk and iconv
// and the results are compared; a mismatch is printed, but the timings still run and the exit
// status stays 0. Keep makes each result count as used.
std::string MakeBody(std::size_t size) {
  // Page-like text: mostly plain bytes, a percent escape or a '+' now and then.
  std::mt19937 rng(7);
  std::string s;
  s.reserve(size);
  while (s.size() < size) {
    const unsigned r = rng() % 100;
    if (r < 2) s += "%E4%B8%AD";
    else if (r < 4) s += '+';
    else s += static_cast<char>('a' + rng() % 26);
  }
  return s;
}

std::string MakeJson(std::size_t size) {
  const std::string names[] = {"青岩", "剑客", "风行者", "夜语", "白鹭"};
  std::string s = "[";
  for (int i = 0; s.size() < size; ++i)
    s += "{\"ename\":" + std::to_string(101 + i) + ",\"cname\":\"" + names[i % 5] +
         "\",\"title\":\"" + names[(i + 2) % 5] + names[(i + 3) % 5] + "\",\"hero_type\":2},";
  // Turns the comma after the last object into the closing bracket, so size must be above 1 for
  // there to be one.
  s.back() = ']';
  return s;
}

std::string IconvUtf8ToGbk(const std::string& in) {
  iconv_t cd = iconv_open("CP936", "UTF-8");
  // Input length is enough room: ASCII stays one byte and a Chinese character shrinks from three
  // to two. For "青岩", 6 bytes become 4, ol ends at 2 and the resize keeps 4.
  std::string out(in.size(), '\0');
  char* ip = const_cast<char*>(in.data());
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  iconv(cd, &ip, &il, &op, &ol);
  out.resize(out.size() - ol);
  iconv_close(cd);
  return out;
}

}  // namespace

int main() {
  const int runs = 15;
  const rt::GbkText body(MakeBody(10 << 20));
  const double decode = bench::MedianSeconds(runs, [&] { bench::Keep(web::UrlDecode(body)); });
  std::printf("UrlDecode, 10 MB body: %.2f ms, %.0f MB/s\n", decode * 1e3, body.size() / decode / 1e6);

  const std::string json = MakeJson(1 << 20);
  const rt::Bytes jsonBytes{std::string(json)};
  if (web::Utf8ToGbk(jsonBytes).str() != IconvUtf8ToGbk(json)) std::printf("MISMATCH against iconv\n");
  const double ours = bench::MedianSeconds(runs, [&] { bench::Keep(web::Utf8ToGbk(jsonBytes)); });
  const double peer = bench::MedianSeconds(runs, [&] { bench::Keep(IconvUtf8ToGbk(json)); });
  std::printf("Utf8ToGbk, 1 MB JSON: %.2f ms (%.0f MB/s); iconv(3) one pass: %.2f ms (%.0f MB/s); "
              "ratio ours/iconv = %.2f (goal: <= 1.50)\n",
              ours * 1e3, json.size() / ours / 1e6, peer * 1e3, json.size() / peer / 1e6, ours / peer);
  return 0;
}
