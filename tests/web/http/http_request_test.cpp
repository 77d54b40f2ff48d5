// HttpRequest against a recording request object: the exact member calls of an exchange and
// how each parameter changes them, and what the out parameters receive.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "web/http_request.h"

namespace {

using Calls = std::vector<std::string>;

// Writes down every member call; answers with what the test set.
class Recorder final : public winhttp::Request {
 public:
  // One line of text per call, in call order. The tests pick entries by position, so an added or
  // moved call in an exchange shifts the indexes they use.
  Calls calls;
  // When false, both Send overloads report failure and the three readers answer empty or 0,
  // whatever body, headers and status hold. The calls are still written down.
  bool sendSucceeds = true;
  rt::Bytes body;
  rt::GbkText headers;
  int status = 0;

  bool SetTimeouts(int a, int b, int c, int d) override {
    return Note("SetTimeouts(" + std::to_string(a) + "," + std::to_string(b) + "," +
                std::to_string(c) + "," + std::to_string(d) + ")");
  }
  // The third argument is left out of the recorded line, so expectations cover only the setting
  // and the server.
  bool SetProxy(int setting, const rt::GbkText& server, const rt::GbkText&) override {
    return Note("SetProxy(" + std::to_string(setting) + "," + server.str() + ")");
  }
  bool Open(const rt::GbkText& verb, const rt::GbkText& url, bool async) override {
    return Note("Open(" + verb.str() + "," + url.str() + "," + (async ? "true" : "false") + ")");
  }
  bool SetOption(int index, int value) override {
    return Note("Option(" + std::to_string(index) + ")=" + std::to_string(value));
  }
  bool SetCredentials(const rt::GbkText& u, const rt::GbkText& p, int flags) override {
    return Note("SetCredentials(" + u.str() + "," + p.str() + "," + std::to_string(flags) + ")");
  }
  bool SetRequestHeader(const rt::GbkText& name, const rt::GbkText& value) override {
    return Note("Header(" + name.str() + "|" + value.str() + ")");
  }
  // The text: and bytes: tags show which overload an exchange chose, even when both would carry
  // the same characters.
  bool Send(const rt::GbkText& b) override {
    Note("Send(text:" + b.str() + ")");
    return sendSucceeds;
  }
  bool Send(const rt::Bytes& b) override {
    Note("Send(bytes:" + std::to_string(b.size()) + ":" + b.str() + ")");
    return sendSucceeds;
  }
  rt::Bytes ResponseBody() override {
    Note("ResponseBody");
    return sendSucceeds ? body : rt::Bytes();
  }
  rt::GbkText GetAllResponseHeaders() override {
    Note("GetAllResponseHeaders");
    return sendSucceeds ? headers : rt::GbkText();
  }
  int Status() override {
    Note("Status");
    return sendSucceeds ? status : 0;
  }

  // The calls that set request headers, in order.
  Calls Headers() const {
    Calls h;
    for (const auto& c : calls) {
      if (c.rfind("Header(", 0) == 0) h.push_back(c);
    }
    return h;
  }

 private:
  // Returning true lets the simple overrides record and report success in one expression; the Send
  // overloads ignore it and return sendSucceeds.
  bool Note(std::string call) {
    calls.push_back(std::move(call));
    return true;
  }
};

const std::string kUa = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
const rt::GbkText kUrl = "http://host.example/path?q=1";

// The order matters, because the tests compare whole lists. The Referer is the requested URL
// itself, so a test with another URL has to pass it in.
Calls DefaultHeaders(const std::string& url = kUrl.str()) {
  return {"Header(Accept|*/*)", "Header(Referer|" + url + ")", "Header(Accept-Language|zh-cn)",
          "Header(User-Agent|" + kUa + ")"};
}

// Installs the recorder as what CreateObject makes (or, with fails, makes nothing).
class HttpRequestTest : public testing::Test {
 protected:
  // Static because the factory lambda captures nothing and reads it at the moment of creation. A
  // test can therefore swap or reset the recorder after SetUp and the next exchange sees the
  // change.
  static inline std::shared_ptr<Recorder> current;
  static inline int created = 0;

  // Table tests also call this directly before each case, to get a fresh recorder and a zero
  // count; no TearDown is needed between, since everything it sets is simply replaced.
  void SetUp() override {
    current = std::make_shared<Recorder>();
    created = 0;
    winhttp::SetObjectFactory([](const rt::GbkText& progId) {
      // Counted before the check, so an attempt that yields no object still shows up in created.
      ++created;
      if (!current || progId != rt::GbkText(winhttp::kRequestProgId)) return winhttp::ComObject();
      return winhttp::ComObject(current);
    });
  }
  void TearDown() override {
    winhttp::SetObjectFactory(nullptr);
    current.reset();
  }
  Recorder& rec() { return *current; }
};

TEST_F(HttpRequestTest, ADefaultExchangeMakesExactlyTheseCalls) {
  // The explicit length of 10 keeps the zero byte and the '!' after it; a result cut at the first
  // zero would be only 8 bytes and fail the comparison.
  rec().body = rt::Bytes(std::string("the body\0!", 10));
  rt::Bytes body = web::HttpRequest(kUrl);
  Calls expected = {"SetTimeouts(15000,15000,15000,15000)", "Open(GET," + kUrl.str() + ",false)"};
  for (const auto& h : DefaultHeaders()) expected.push_back(h);
  for (const char* c : {"Send(text:)", "ResponseBody", "GetAllResponseHeaders", "Status"}) {
    expected.push_back(c);
  }
  EXPECT_EQ(rec().calls, expected);
  EXPECT_EQ(body, rec().body);
  // COM was set up for the exchange (the object could be made) and released after it.
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(winhttp::CreateObject(winhttp::kRequestProgId).Empty());
}

// The cases 8, -1 and INT_MIN lie just outside and far outside the range 0 to 7, and must give GET
// as a missing number does. Only 1 adds the content type, and it comes after the default headers.
TEST_F(HttpRequestTest, MethodNumbersPickTheVerbAndPostGetsAContentType) {
  const std::string ct = "Header(Content-Type|application/x-www-form-urlencoded)";
  struct Case {
    rt::OptionalParam<int> method;
    std::string verb;
    bool contentType;
  } cases[] = {{{}, "GET", false},      {0, "GET", false},     {1, "POST", true},
               {2, "HEAD", false},      {3, "PUT", false},     {4, "OPTIONS", false},
               {5, "DELETE", false},    {6, "TRACE", false},   {7, "CONNECT", false},
               {8, "GET", false},       {-1, "GET", false},    {INT_MIN, "GET", false}};
  for (const Case& c : cases) {
    SetUp();
    web::HttpRequest(kUrl, {.method = c.method});
    // Index 1, because the default timeout call takes index 0.
    EXPECT_EQ(rec().calls[1], "Open(" + c.verb + "," + kUrl.str() + ",false)");
    Calls expected = DefaultHeaders();
    if (c.contentType) expected.push_back(ct);
    EXPECT_EQ(rec().Headers(), expected) << c.verb;
  }
}

// Only -1 suppresses the call; 0 and other negatives mean 15 seconds. At the top, 2147483 * 1000 =
// 2147483000 still fits an int, while 2147484 * 1000 = 2147484000 would exceed 2147483647 and is
// held at that limit.
TEST_F(HttpRequestTest, TimeoutSecondsBecomeFourEqualBoundsOrNoCallAtMinusOne) {
  struct Case {
    rt::OptionalParam<int> seconds;
    const char* call;  // nullptr: no SetTimeouts
  } cases[] = {{{}, "SetTimeouts(15000,15000,15000,15000)"},
               {0, "SetTimeouts(15000,15000,15000,15000)"},
               {-5, "SetTimeouts(15000,15000,15000,15000)"},
               {-1, nullptr},
               {1, "SetTimeouts(1000,1000,1000,1000)"},
               {30, "SetTimeouts(30000,30000,30000,30000)"},
               {2147483, "SetTimeouts(2147483000,2147483000,2147483000,2147483000)"},
               {2147484, "SetTimeouts(2147483647,2147483647,2147483647,2147483647)"}};
  for (const Case& c : cases) {
    SetUp();
    web::HttpRequest(kUrl, {.timeoutSeconds = c.seconds});
    if (c.call) {
      EXPECT_EQ(rec().calls[0], c.call);
    } else {
      // Without the timeout call, Open moves up to be the first call of the exchange.
      EXPECT_EQ(rec().calls[0].rfind("Open(", 0), 0u) << rec().calls[0];
    }
  }
}

// The caller's lines come first and missing defaults are appended in a fixed order, each looked up
// as plain text in the block built so far. That is why a URL containing "User-Agent:" counts: the
// Referer line is already in the block when the last default is looked up.
TEST_F(HttpRequestTest, DefaultHeadersAreCompletedIntoTheBlockAndRecased) {
  struct Case {
    const char* what;
    web::HttpOptions options;
    rt::GbkText url;
    Calls headers;
  } cases[] = {
      {"a caller's user-agent replaces the default and is recased",
       {.extraHeaders = rt::GbkText("user-agent: X")},
       kUrl,
       {"Header(User-Agent|X)", "Header(Accept|*/*)", "Header(Referer|" + kUrl.str() + ")",
        "Header(Accept-Language|zh-cn)"}},
      {"X-Accept: counts as containing Accept:",
       {.extraHeaders = rt::GbkText("X-Accept: 1")},
       kUrl,
       {"Header(X-Accept|1)", "Header(Referer|" + kUrl.str() + ")", "Header(Accept-Language|zh-cn)",
        "Header(User-Agent|" + kUa + ")"}},
      {"the Referer line is searched too",
       {},
       "http://h/?User-Agent:x",
       {"Header(Accept|*/*)", "Header(Referer|http://h/?User-Agent:x)",
        "Header(Accept-Language|zh-cn)"}},
      {"Connection: keep-alive is not sent",
       {.extraHeaders = rt::GbkText("Connection: keep-alive")},
       kUrl,
       DefaultHeaders()},
      {"without completion only the caller's block",
       {.extraHeaders = rt::GbkText("a-b: 1\r\nc: 2"), .completeHeaders = false},
       kUrl,
       {"Header(A-B|1)", "Header(C|2)"}},
      {"without recasing the names stay",
       {.extraHeaders = rt::GbkText("a-b: 1\r\nc: 2"), .completeHeaders = false,
        .normalizeHeaders = false},
       kUrl,
       {"Header(a-b|1)", "Header(c|2)"}},
      {"an empty block without completion sets one empty pair",
       {.completeHeaders = false},
       kUrl,
       {"Header(|)"}},
  };
  for (const Case& c : cases) {
    SetUp();
    web::HttpRequest(c.url, c.options);
    EXPECT_EQ(rec().Headers(), c.headers) << c.what;
  }
}

// The header value is Base64 of user, colon and password: "u:p%1" is the bytes 75 3A 70 25 31,
// giving dTpwJTE=. An empty password keeps the colon, so D3 C3 BB A7 3A gives 08O7pzo=. Mode 1,
// also used when none is given, is the one that adds this header.
TEST_F(HttpRequestTest, ProxyCredentialsFollowAddressUserAndMode) {
  const rt::GbkText addr = "proxy.example:3128";
  struct Case {
    const char* what;
    web::HttpOptions options;
    Calls before;  // calls between Open and the first default header
  } cases[] = {
      {"address only", {.proxyAddress = addr}, {}},
      {"user for the proxy",
       {.proxyAddress = addr, .proxyUser = rt::GbkText("u"), .proxyPassword = rt::GbkText("p%1")},
       {"SetCredentials(u,p%1,1)", "Header(Proxy-Authorization|Basic dTpwJTE=)"}},
      {"user for the server",
       {.proxyAddress = addr, .proxyUser = rt::GbkText("u"), .proxyAuthMode = 0},
       {"SetCredentials(u,,0)"}},
      {"another mode: no header",
       {.proxyAddress = addr, .proxyUser = rt::GbkText("u"), .proxyAuthMode = 2},
       {"SetCredentials(u,,2)"}},
      {"a user without an address", {.proxyUser = rt::GbkText("u")}, {}},
      // Basic over the GBK bytes: "用户" is D3 C3 BB A7.
      {"GBK user",
       {.proxyAddress = addr, .proxyUser = rt::GbkText("\xd3\xc3\xbb\xa7")},
       {"SetCredentials(\xd3\xc3\xbb\xa7,,1)", "Header(Proxy-Authorization|Basic 08O7pzo=)"}},
  };
  for (const Case& c : cases) {
    SetUp();
    web::HttpRequest(kUrl, c.options);
    const Calls& calls = rec().calls;
    // Open normally follows the timeout call at index 1; with a proxy address, SetProxy comes
    // between them and pushes it to 2.
    std::size_t open = 1;
    if (c.options.proxyAddress) {
      EXPECT_EQ(calls[1], "SetProxy(2," + addr.str() + ")") << c.what;
      open = 2;
    }
    ASSERT_EQ(calls[open].rfind("Open(", 0), 0u) << c.what;
    Calls between(calls.begin() + open + 1, calls.begin() + open + 1 + c.before.size());
    EXPECT_EQ(between, c.before) << c.what;
    // Finding the first default header right after the expected calls proves that no further call
    // slipped in, which comparing the slice alone would not show.
    EXPECT_EQ(calls[open + 1 + c.before.size()], "Header(Accept|*/*)") << c.what;
  }
}

TEST_F(HttpRequestTest, NoRedirectWritesOptionSixAfterOpen) {
  web::HttpRequest(kUrl, {.noRedirect = true});
  // Index 2 is the call right after SetTimeouts and Open. With the switch off, the first default
  // header takes that place.
  EXPECT_EQ(rec().calls[2], "Option(6)=0");
  SetUp();
  web::HttpRequest(kUrl, {.noRedirect = false});
  EXPECT_EQ(rec().calls[2], "Header(Accept|*/*)");
}

TEST_F(HttpRequestTest, PostBytesGoInsteadOfPostText) {
  web::HttpRequest(kUrl, {.postText = rt::GbkText("x"), .postBytes = rt::Bytes(std::string("\0ab", 3))});
  // An exchange ends with Send, ResponseBody, GetAllResponseHeaders and Status, so Send is fourth
  // from the end. The length 16 is 13 characters of "Send(bytes:3:" plus the three body bytes,
  // zero included.
  EXPECT_EQ(rec().calls[rec().calls.size() - 4], std::string("Send(bytes:3:\0ab", 16) + ")");
  SetUp();
  // Empty bytes count as no bytes, even though the parameter was given, and the text is sent.
  web::HttpRequest(kUrl, {.postText = rt::GbkText("x"), .postBytes = rt::Bytes()});
  EXPECT_EQ(rec().calls[rec().calls.size() - 4], "Send(text:x)");
}

// The cleaned list is both sent and written back to the caller. Merging then puts received cookies
// first and adds the sent ones whose names were not received: sent "a=1; b=2" with received "b=3"
// gives "b=3; a=1" in both lists. With merging off, the caller's list stays as sent and returned
// holds only what was received.
TEST_F(HttpRequestTest, CookiesAreCleanedSentCollectedAndMerged) {
  struct Case {
    const char* what;
    bool passCookies;
    rt::GbkText cookies;
    rt::OptionalParam<bool> merge;
    rt::GbkText responseHeaders;
    const char* cookieHeader;  // nullptr: none sent
    rt::GbkText cookiesAfter;
    rt::GbkText returnedAfter;
  } cases[] = {
      {"not passed: no Cookie header", false, "", {},
       "Set-Cookie: a=1; Path=/\r\nSet-Cookie: b=2", nullptr, "", "a=1; b=2"},
      {"Cookie: is cut out, its space stays", true, "Cookie: a=1", false, "",
       "Header(Cookie| a=1)", " a=1", ""},
      {"every Cookie: in any case", true, "cookie:a=1; COOKIE: b=2", false, "",
       "Header(Cookie|a=1;  b=2)", "a=1;  b=2", ""},
      {"passed empty: an empty Cookie header, then the merge", true, "", {},
       "Set-Cookie: s=1", "Header(Cookie|)", "s=1", "s=1"},
      {"received cookies replace sent ones", true, "a=1; b=2", {}, "Set-Cookie: b=3",
       "Header(Cookie|a=1; b=2)", "b=3; a=1", "b=3; a=1"},
      {"no merge when switched off", true, "a=1; b=2", false, "Set-Cookie: b=3",
       "Header(Cookie|a=1; b=2)", "a=1; b=2", "b=3"},
      {"only exact Set-Cookie with a space count", false, "", {},
       "set-cookie: c=3\r\nSet-Cookie:c=4\r\nX-Set-Cookie: d=5\r\nSet-Cookie: e=6", nullptr, "",
       "e=6"},
      {"an empty piece still adds a separator", false, "", {},
       "Set-Cookie: ; Path=/\r\nSet-Cookie: f=7\r\n", nullptr, "", "; f=7"},
  };
  for (const Case& c : cases) {
    SetUp();
    rec().headers = c.responseHeaders;
    // The starting text shows that returned is overwritten even when the answer sets no cookie; it
    // then becomes empty or takes the merged list.
    rt::GbkText cookies = c.cookies, returned = "untouched";
    web::HttpRequest(kUrl, {.cookies = c.passCookies ? &cookies : nullptr,
                            .returnedCookies = &returned,
                            .autoMergeCookies = c.merge});
    Calls headers = rec().Headers();
    // A Cookie header is set before the default headers, so looking at the first one is enough.
    bool sent = !headers.empty() && headers[0].rfind("Header(Cookie|", 0) == 0;
    if (c.cookieHeader) {
      EXPECT_EQ(headers[0], c.cookieHeader) << c.what;
    } else {
      EXPECT_FALSE(sent) << c.what;
    }
    EXPECT_EQ(cookies, c.cookiesAfter) << c.what;
    EXPECT_EQ(returned, c.returnedAfter) << c.what;
  }
}

TEST_F(HttpRequestTest, OutParametersTakeTheAnswerEvenWhenTheExchangeFailed) {
  rec().status = 404;
  rec().headers = "Content-Length: 4";
  rec().body = rt::Bytes(std::string("gone"));
  rt::GbkText headers = "old";
  int status = -7;
  EXPECT_EQ(web::HttpRequest(kUrl, {.responseHeaders = &headers, .statusCode = &status}).str(), "gone");
  EXPECT_EQ(status, 404);
  EXPECT_EQ(headers, rt::GbkText("Content-Length: 4"));

  // The failed send overwrites status and headers with 0 and empty text instead of leaving the old
  // values. Merging with no received cookies leaves "a=1", which returned gets as well.
  SetUp();
  rec().sendSucceeds = false;
  rt::GbkText cookies = "a=1", returned = "old";
  EXPECT_TRUE(web::HttpRequest(kUrl, {.cookies = &cookies, .returnedCookies = &returned,
                                      .responseHeaders = &headers, .statusCode = &status})
                  .empty());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(headers, rt::GbkText());
  EXPECT_EQ(cookies, rt::GbkText("a=1"));
  EXPECT_EQ(returned, rt::GbkText("a=1"));
}

// Unlike a failed send, this ends the exchange before any out parameter is written. Even the
// "Cookie:" prefix stays in the caller's list, so callers can't read status 42 here as an answer.
TEST_F(HttpRequestTest, AnObjectThatCannotBeMadeLeavesEverythingAsItWas) {
  current.reset();  // the factory now makes nothing
  rt::GbkText cookies = "Cookie: a=1", returned = "r", headers = "h";
  int status = 42;
  rt::Bytes body = web::HttpRequest(kUrl, {.cookies = &cookies, .returnedCookies = &returned,
                                           .responseHeaders = &headers, .statusCode = &status});
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(created, 1);
  EXPECT_EQ(cookies, rt::GbkText("Cookie: a=1"));
  EXPECT_EQ(returned, rt::GbkText("r"));
  EXPECT_EQ(headers, rt::GbkText("h"));
  EXPECT_EQ(status, 42);
  EXPECT_TRUE(winhttp::CreateObject(winhttp::kRequestProgId).Empty()) << "COM left set up";
}

TEST_F(HttpRequestTest, AReusedObjectIsBorrowedAndAnEmptyOneFailsTheExchange) {
  auto mine = std::make_shared<Recorder>();
  mine->status = 200;
  winhttp::ComObject object(mine);
  // Timeout -1 leaves out SetTimeouts, so Open is the object's first call.
  web::HttpRequest(kUrl, {.timeoutSeconds = -1, .reuseObject = &object});
  EXPECT_EQ(created, 0);
  EXPECT_EQ(mine->calls[0], "Open(GET," + kUrl.str() + ",false)");
  // One reference is mine and the other is held by object; a third would mean that the exchange
  // kept the borrowed request.
  EXPECT_EQ(mine.use_count(), 2) << "the caller's reference alone remains";
  EXPECT_EQ(object.Status(), 200);

  // An empty object given for reuse is not replaced by a new one. The exchange runs through and
  // fails, so the out parameters get 0, empty headers and the caller's own cookies, not their old
  // values as when creation fails.
  winhttp::ComObject empty;
  int status = 42;
  rt::GbkText headers = "h", cookies = "a=1", returned;
  EXPECT_TRUE(web::HttpRequest(kUrl, {.cookies = &cookies, .returnedCookies = &returned,
                                      .responseHeaders = &headers, .statusCode = &status,
                                      .reuseObject = &empty})
                  .empty());
  EXPECT_EQ(created, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(headers, rt::GbkText());
  EXPECT_EQ(returned, rt::GbkText("a=1"));
}

}  // namespace
