#include "web/http_request.h"

#include <climits>

#include "platform/runtime/commands.h"
#include "web/base64.h"
#include "web/cookies.h"
#include "web/header_block.h"
#include "web/text_cut.h"

namespace web {
namespace {

constexpr const char* kVerbs[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
constexpr int kPostMethod = 1;
constexpr int kDefaultTimeoutMs = 15000;
constexpr int kKeepObjectTimeouts = -1;

// Texts of every exchange, made once.
const rt::GbkText kRequestProgId(winhttp::kRequestProgId);
const rt::GbkText kAcceptName("Accept:"), kAcceptLine("\r\nAccept: */*");
const rt::GbkText kRefererName("Referer:"), kRefererStart("\r\nReferer: ");
const rt::GbkText kLanguageName("Accept-Language:"), kLanguageLine("\r\nAccept-Language: zh-cn");
const rt::GbkText kAgentName("User-Agent:"),
    kAgentLine("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
const rt::GbkText kTypeName("Content-Type:"),
    kTypeLine("\r\nContent-Type: application/x-www-form-urlencoded");

// The default request headers, each appended when the block does not yet contain its name
// with the colon (any case, anywhere in the block as it has grown so far).
rt::GbkText CompleteHeaders(rt::GbkText block, const rt::GbkText& url, int method) {
  auto absent = [&block](const rt::GbkText& name) { return rt::FindText(block, name, {}, true) == -1; };
  if (absent(kAcceptName)) block += kAcceptLine;
  if (absent(kRefererName)) {
    block += kRefererStart;
    block += url;
  }
  if (absent(kLanguageName)) block += kLanguageLine;
  if (absent(kAgentName)) block += kAgentLine;
  if (method == kPostMethod && absent(kTypeName)) block += kTypeLine;
  return block;
}

// The cookie list of the response's "Set-Cookie" lines: of each, the first item (its
// attributes dropped), joined by "; ".
rt::GbkText CollectSetCookies(const rt::GbkText& responseHeaders) {
  rt::GbkText list;
  // A cookie line holds "Set-Cookie" as it stands; without it anywhere there is none.
  if (responseHeaders.view().find("Set-Cookie") == std::string_view::npos) return list;
  for (const rt::GbkText& line : rt::SplitText(responseHeaders, "\r\n")) {
    if (TextBefore(line, ": ") != rt::GbkText("Set-Cookie")) continue;
    rt::GbkText piece = rt::FindText(line, ";") != -1
                            ? TextBetween(line, "Set-Cookie:", ";")
                            : rt::ReplaceSubText(line, "Set-Cookie:", rt::GbkText(), {}, {}, false);
    list += rt::TrimSpaces(piece) + "; ";
  }
  if (list.view().ends_with("; ")) list = rt::TextLeft(list, rt::TextLength(list) - 2);
  return list;
}

int TimeoutMs(int seconds) {
  if (seconds < 1) return kDefaultTimeoutMs;
  // Beyond what a 32-bit millisecond count holds the bound is the largest one.
  return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

}  // namespace

void ComInit() { winhttp::CoInitialize(nullptr); }

void ComUninit() { winhttp::CoUninitialize(); }

rt::Bytes HttpRequest(const rt::GbkText& url, const HttpOptions& o) {
  const bool autoMergeCookies = o.autoMergeCookies.value_or(true);
  const bool completeHeaders = o.completeHeaders.value_or(true);
  const bool normalizeHeaders = o.normalizeHeaders.value_or(true);
  ComInit();

  int method = o.method.value_or(0);
  if (method < 0 || method > 7) method = 0;

  winhttp::ComObject request =
      o.reuseObject ? *o.reuseObject : winhttp::CreateObject(kRequestProgId);
  rt::Bytes body;
  if (o.reuseObject || !request.Empty()) {
    const int timeoutSeconds = o.timeoutSeconds.value_or(0);
    if (timeoutSeconds != kKeepObjectTimeouts) {
      const int t = TimeoutMs(timeoutSeconds);
      request.SetTimeouts(t, t, t, t);
    }
    const rt::GbkText proxy = o.proxyAddress.value_or(rt::GbkText());
    if (!proxy.empty()) request.SetProxy(winhttp::kProxySettingProxy, proxy);
    request.Open(kVerbs[method], url, false);
    if (o.noRedirect.value_or(false)) request.SetOption(winhttp::kOptionEnableRedirects, 0);

    rt::GbkText block = o.extraHeaders.value_or(rt::GbkText());
    if (completeHeaders) block = CompleteHeaders(std::move(block), url, method);
    if (normalizeHeaders) block = NormalizeHeaderCase(block);

    const rt::GbkText user = o.proxyUser.value_or(rt::GbkText());
    const rt::GbkText password = o.proxyPassword.value_or(rt::GbkText());
    if (!proxy.empty() && !user.empty()) {
      const int mode = o.proxyAuthMode.value_or(winhttp::kCredentialsForProxy);
      request.SetCredentials(user, password, mode);
      if (mode == winhttp::kCredentialsForProxy) {
        request.SetRequestHeader("Proxy-Authorization",
                                 "Basic " + Base64Encode(rt::ToBin(user + ":" + password)));
      }
    }

    if (o.cookies) {
      if (!o.cookies->empty() && rt::FindText(*o.cookies, "Cookie:", {}, true) != -1) {
        *o.cookies = rt::ReplaceSubText(*o.cookies, "Cookie:", rt::GbkText(), {}, {}, false);
      }
      request.SetRequestHeader("Cookie", *o.cookies);
    }
    for (const auto& [name, value] : SplitHeaderBlock(block)) request.SetRequestHeader(name, value);

    if (o.postBytes && !o.postBytes->empty()) {
      request.Send(*o.postBytes);
    } else {
      request.Send(o.postText.value_or(rt::GbkText()));
    }

    // Our holder is released below; when it is the object's only one, the body moves out.
    body = request.TakeResponseBody();
    const rt::GbkText headers = request.GetAllResponseHeaders();
    const int status = request.Status();
    if (o.responseHeaders) *o.responseHeaders = headers;
    if (o.statusCode) *o.statusCode = status;

    // The received cookies, then (when asked) merged with the sent ones; MergeCookies leaves
    // the merged list in the caller's cookies as well.
    rt::GbkText ownReturned;
    rt::GbkText& returned = o.returnedCookies ? *o.returnedCookies : ownReturned;
    returned = CollectSetCookies(headers);
    if (autoMergeCookies && o.cookies) {
      rt::GbkText merged = MergeCookies(*o.cookies, returned);
      returned = std::move(merged);
    }
  }

  request.Clear();
  ComUninit();
  return body;
}

}  // namespace web
