// One HTTP or HTTPS exchange through the request object, with the additions a browser-like
// client needs: a method by number, time-outs, a proxy with credentials, default request
// headers completed into the caller's block, recased header names, a Cookie header and the
// cookies the server sets.
#pragma once

#include "platform/runtime/types.h"
#include "platform/winhttp/request.h"

namespace web {

// The optional parameters of HttpRequest in their order; name only what you pass:
// HttpRequest(url, {.method = 0, .extraHeaders = block}). In/out and out parameters are
// pointers to the caller's variables, null when not passed.
struct HttpOptions {
  // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT; others GET.
  rt::OptionalParam<int> method = {};
  // Request body, sent when postBytes is empty.
  rt::OptionalParam<rt::GbkText> postText = {};
  // In/out cookie list. When passed (even empty) it goes out as the Cookie header, with every
  // "Cookie:" in it (any case) removed and written back; after a merge it holds the merged list.
  rt::GbkText* cookies = nullptr;
  // Out: the cookies of the response's Set-Cookie lines; after a merge, the merged list.
  rt::GbkText* returnedCookies = nullptr;
  // The caller's request headers: "Name: value" lines joined by CR LF.
  rt::OptionalParam<rt::GbkText> extraHeaders = {};
  // Out: the response header lines as the request object gives them.
  rt::GbkText* responseHeaders = nullptr;
  // Out: the response status code (0 when the exchange failed).
  int* statusCode = nullptr;
  // true: a redirect answer is the response.
  rt::OptionalParam<bool> noRedirect = {};
  // Request body; when not empty it is sent instead of postText.
  rt::OptionalParam<rt::Bytes> postBytes = {};
  // "host:port" of a proxy; empty: none.
  rt::OptionalParam<rt::GbkText> proxyAddress = {};
  // -1: the object's own time-outs stay; below 1: 15 s per phase; else this many seconds.
  rt::OptionalParam<int> timeoutSeconds = {};
  rt::OptionalParam<rt::GbkText> proxyUser = {};
  rt::OptionalParam<rt::GbkText> proxyPassword = {};
  // 1 (omitted): the credentials are the proxy's, and a Basic Proxy-Authorization header is
  // added; 0: they are the server's.
  rt::OptionalParam<int> proxyAuthMode = {};
  // A request object of the caller's, used (as the caller left it) instead of a new one.
  const winhttp::ComObject* reuseObject = nullptr;
  // Omitted: true. Merge the returned cookies into cookies; both then hold the merged list.
  rt::OptionalParam<bool> autoMergeCookies = {};
  // Omitted: true. Append the default headers the block lacks.
  rt::OptionalParam<bool> completeHeaders = {};
  // Omitted: true. Recase the header names.
  rt::OptionalParam<bool> normalizeHeaders = {};
};

// The response body of one exchange with url, a new value owned by the caller; empty when
// there is none or the exchange failed. There is no status check and no retry: a 404 gives
// its body like any other answer. The out parameters are written by every exchange that got
// a request object; when none could be made they keep what they held.
rt::Bytes HttpRequest(const rt::GbkText& url, const HttpOptions& options = {});

// Set up and release the COM library on the calling thread; HttpRequest brackets every
// exchange with them.
void ComInit();
void ComUninit();

}  // namespace web
