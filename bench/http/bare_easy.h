// The benchmarks' peer: a bare libcurl easy handle, reused for every request (keep-alive),
// HTTP/1.1, full verification with the default CA bundle, the body appended to a string.
#pragma once

#include <curl/curl.h>

#include <string>

namespace bench {

inline std::size_t AppendBody(char* data, std::size_t size, std::size_t n, void* body) {
  static_cast<std::string*>(body)->append(data, size * n);
  return size * n;
}

inline void SetUpBareEasy(CURL* easy, std::string* body) {
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, body);
}

}  // namespace bench
