// The request object against small servers of the test's own on loopback: what goes out on
// the wire, what comes back through the members, connection reuse, redirects, proxies and
// the per-phase time-outs. The exchanges through HttpRequest are tested in tests/web/http.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "platform/winhttp/request.h"
#include "tests/winhttp/fixture/site.h"

namespace {

using fixture::ReceivedRequest;
using fixture::Response;
using fixture::TestServer;
using winhttp::ComObject;

ComObject NewObject() { return ComObject(winhttp::NewCurlRequest()); }

// A server that answers every request with 200 and the bytes it received.
TestServer EchoServer() {
  return TestServer([](const ReceivedRequest& r, TestServer&) { return Response(200, r.body); });
}

TEST(ExchangeTest, GetReadsBodyStatusAndTheFinalResponsesHeaderLinesAsReceived) {
  TestServer server([](const ReceivedRequest&, TestServer&) {
    return std::string(
        "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n"
        "HTTP/1.1 203 Whatever\r\nx-lower-case: v\r\nFolded: a\r\n\t b\r\n"
        "X-Euro: \xE2\x82\xAC\r\nContent-Length: 3\r\n\r\nabc");
  });
  ComObject o = NewObject();
  ASSERT_TRUE(o.Open("GET", server.Url("/x")));
  ASSERT_TRUE(o.Send());
  EXPECT_EQ(o.Status(), 203);
  EXPECT_EQ(o.ResponseBody().str(), "abc");
  EXPECT_EQ(o.GetAllResponseHeaders().str(),
            "x-lower-case: v\r\nFolded: a b\r\nX-Euro: \xE2\x82?\r\nContent-Length: 3");
}

TEST(ExchangeTest, AFailedSendLeavesEveryReadEmpty) {
  TestServer server([](const ReceivedRequest&, TestServer&) { return Response(200, "ok"); });
  ComObject o = NewObject();
  ASSERT_TRUE(o.Open("GET", server.Url()));
  ASSERT_TRUE(o.Send());
  ASSERT_EQ(o.Status(), 200);
  // Port 1 on loopback refuses: the earlier answer must not show through.
  ASSERT_TRUE(o.Open("GET", "http://127.0.0.1:1/"));
  EXPECT_FALSE(o.Send());
  EXPECT_EQ(o.Status(), 0);
  EXPECT_TRUE(o.ResponseBody().empty());
  EXPECT_TRUE(o.GetAllResponseHeaders().empty());
}

TEST(ExchangeTest, SequentialExchangesOfAThreadReuseOneConnection) {
  TestServer server([](const ReceivedRequest&, TestServer&) { return Response(200, "ok"); });
  for (int i = 0; i < 20; ++i) {
    ComObject o = NewObject();  // a new object each time, as HttpRequest makes them
    ASSERT_TRUE(o.Open("GET", server.Url("/n" + std::to_string(i))));
    ASSERT_TRUE(o.Send());
    ASSERT_EQ(o.ResponseBody().str(), "ok");
  }
  EXPECT_EQ(server.Connections(), 1);
}

TEST(ExchangeTest, BodiesGoOutByteForByteWithTheVerbAndNoHeadersOfTheObjectsOwn) {
  TestServer server = EchoServer();
  const std::string binary("a\0b\r\n\xff\x80=&", 9);
  struct Case {
    const char* verb;
    std::string body;
  } cases[] = {{"POST", binary}, {"PUT", "put body"}, {"DELETE", ""}, {"POST", ""},
               {"GET", "odd but allowed"}, {"OPTIONS", "x"}};
  for (const Case& c : cases) {
    ComObject o = NewObject();
    ASSERT_TRUE(o.Open(c.verb, server.Url("/echo")));
    ASSERT_TRUE(o.Send(rt::Bytes(c.body)));
    EXPECT_EQ(o.ResponseBody().str(), c.body) << c.verb;
    ReceivedRequest r = server.Requests().back();
    EXPECT_EQ(r.method, c.verb);
    EXPECT_EQ(r.HeaderCount("Expect"), 0) << c.verb;
    EXPECT_EQ(r.HeaderCount("Content-Type"), 0) << c.verb;
  }
  // A text body goes out as its bytes; a caller's Content-Type is kept.
  ComObject o = NewObject();
  ASSERT_TRUE(o.Open("POST", server.Url("/echo")));
  ASSERT_TRUE(o.SetRequestHeader("Content-Type", "text/plain"));
  ASSERT_TRUE(o.Send(rt::GbkText("k=\xd6\xd0")));
  EXPECT_EQ(o.ResponseBody().str(), "k=\xd6\xd0");
  EXPECT_EQ(server.Requests().back().Header("Content-Type"), "text/plain");

  // HEAD reads no body; GET without a body sends no length.
  ASSERT_TRUE(o.Open("HEAD", server.Url("/echo")));
  ASSERT_TRUE(o.Send());
  EXPECT_EQ(server.Requests().back().method, "HEAD");
  ASSERT_TRUE(o.Open("GET", server.Url("/echo")));
  ASSERT_TRUE(o.Send());
  EXPECT_EQ(server.Requests().back().HeaderCount("Content-Length"), 0);
}

// A thread's exchanges run one after another over the same transfer state: nothing one
// request object set may reach the next object's request.
TEST(ExchangeTest, AnExchangeTakesNothingFromTheThreadsPreviousOne) {
  TestServer server([](const ReceivedRequest& r, TestServer&) {
    if (r.target == "/moved") return Response(302, "moved", "Location: /echo\r\n");
    return Response(200, r.method + " " + r.body);
  });
  {
    ComObject o = NewObject();
    ASSERT_TRUE(o.Open("PUT", server.Url("/moved")));
    ASSERT_TRUE(o.SetOption(winhttp::kOptionEnableRedirects, 0));
    ASSERT_TRUE(o.SetCredentials("u", "p", winhttp::kCredentialsForServer));
    ASSERT_TRUE(o.SetRequestHeader("X-Only-Once", "1"));
    ASSERT_TRUE(o.Send(rt::Bytes(std::string("put body"))));
    ASSERT_EQ(o.Status(), 302);
    ComObject head = NewObject();
    ASSERT_TRUE(head.Open("HEAD", server.Url("/echo")));
    ASSERT_TRUE(head.Send());
    ASSERT_EQ(head.Status(), 200);
  }
  ComObject o = NewObject();
  ASSERT_TRUE(o.Open("GET", server.Url("/moved")));
  ASSERT_TRUE(o.Send());
  EXPECT_EQ(o.Status(), 200);
  EXPECT_EQ(o.ResponseBody().str(), "GET ");
  for (const ReceivedRequest& r : {server.Requests()[server.Requests().size() - 2],
                                   server.Requests().back()}) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.HeaderCount("Authorization"), 0);
    EXPECT_EQ(r.HeaderCount("X-Only-Once"), 0);
    EXPECT_EQ(r.HeaderCount("Content-Length"), 0);
  }
}

TEST(ExchangeTest, HeadersAreSentOnceWithTheLastValueAndNonAsciiUrlsAreEncoded) {
  TestServer server = EchoServer();
  ComObject o = NewObject();
  // "中" in GBK, then a space.
  ASSERT_TRUE(o.Open("GET", server.Url("/\xd6\xd0 x?q=1")));
  ASSERT_TRUE(o.SetRequestHeader("X-Twice", "first"));
  ASSERT_TRUE(o.SetRequestHeader("x-twice", "second"));
  ASSERT_TRUE(o.SetRequestHeader("X-Empty", ""));
  ASSERT_TRUE(o.Send());
  ReceivedRequest r = server.Requests().back();
  EXPECT_EQ(r.target, "/%E4%B8%AD%20x?q=1");
  EXPECT_EQ(r.HeaderCount("X-Twice"), 1);
  EXPECT_EQ(r.Header("X-Twice"), "second");
  EXPECT_EQ(r.HeaderCount("X-Empty"), 1);
  // Open starts a new request: the headers of the last one are gone.
  ASSERT_TRUE(o.Open("GET", server.Url()));
  ASSERT_TRUE(o.Send());
  EXPECT_EQ(server.Requests().back().HeaderCount("X-Twice"), 0);
}

// Redirect targets on a second server, reached under another host name.
struct RedirectPair {
  TestServer target = EchoServer();
  TestServer origin{[this](const ReceivedRequest& r, TestServer&) {
    if (r.target.rfind("/chain/", 0) == 0) {
      int left = std::atoi(r.target.c_str() + 7);
      if (left > 0) return Response(302, "", "Location: /chain/" + std::to_string(left - 1) + "\r\n");
      return Response(200, "end of chain");
    }
    int code = std::atoi(r.target.c_str() + 1);
    return Response(code, "redirect body",
                    "Location: http://localhost:" + std::to_string(target.port()) + "/there\r\n");
  }};
};

TEST(ExchangeTest, RedirectsFollowLibcurlsMethodRulesAndCanBeSwitchedOff) {
  RedirectPair p;
  struct Case {
    const char* method;
    const char* path;
    const char* expectMethod;
    const char* expectBody;
  } cases[] = {{"POST", "/302", "GET", ""},     {"POST", "/303", "GET", ""},
               {"POST", "/301", "GET", ""},     {"POST", "/307", "POST", "data"},
               {"POST", "/308", "POST", "data"}, {"PUT", "/303", "GET", ""},
               {"DELETE", "/303", "GET", ""},   {"HEAD", "/303", "HEAD", ""},
               {"PUT", "/302", "PUT", "data"},  {"PUT", "/307", "PUT", "data"}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.method) + " " + c.path;
    ComObject o = NewObject();
    ASSERT_TRUE(o.Open(c.method, p.origin.Url(c.path)));
    ASSERT_TRUE(o.SetRequestHeader("Authorization", "Basic c2VjcmV0"));
    ASSERT_TRUE(o.Send(rt::GbkText("data")));
    EXPECT_EQ(o.Status(), 200) << what;
    ReceivedRequest r = p.target.Requests().back();
    EXPECT_EQ(r.method, c.expectMethod) << what;
    EXPECT_EQ(r.body, c.expectBody) << what;
    EXPECT_EQ(r.HeaderCount("Content-Length") + r.HeaderCount("Transfer-Encoding"),
              *c.expectBody ? 1 : 0) << what;
    EXPECT_EQ(r.HeaderCount("Authorization"), 0) << "credentials went to another host, " << what;
  }
  ComObject o = NewObject();
  ASSERT_TRUE(o.Open("GET", p.origin.Url("/302")));
  ASSERT_TRUE(o.SetOption(winhttp::kOptionEnableRedirects, 0));
  ASSERT_TRUE(o.Send());
  EXPECT_EQ(o.Status(), 302);
  EXPECT_EQ(o.ResponseBody().str(), "redirect body");

  // Ten redirects are followed; the eleventh fails the exchange. The option stays off
  // across Open until switched on again.
  ASSERT_TRUE(o.SetOption(winhttp::kOptionEnableRedirects, 1));
  ASSERT_TRUE(o.Open("GET", p.origin.Url("/chain/10")));
  ASSERT_TRUE(o.Send());
  EXPECT_EQ(o.ResponseBody().str(), "end of chain");
  ASSERT_TRUE(o.Open("GET", p.origin.Url("/chain/11")));
  EXPECT_FALSE(o.Send());
  EXPECT_EQ(o.Status(), 0);
}

// A proxy of the test's own that demands Basic credentials and reports what it got.
TestServer DemandingProxy(const char* authHeader, const char* challengeHeader, int demand) {
  return TestServer([=](const ReceivedRequest& r, TestServer&) {
    std::string got = r.Header(authHeader);
    if (got.empty()) {
      return Response(demand, "who are you", std::string(challengeHeader) + ": Basic realm=\"t\"\r\n");
    }
    return Response(200, got + " for " + r.target);
  });
}

ComObject ThroughProxy(const TestServer& proxy, const char* url) {
  ComObject o = NewObject();
  EXPECT_TRUE(o.SetProxy(winhttp::kProxySettingProxy, "127.0.0.1:" + std::to_string(proxy.port())));
  EXPECT_TRUE(o.Open("GET", url));
  return o;
}

TEST(ExchangeTest, ProxyAndServerCredentialsArriveAsWrittenPercentSignsIncluded) {
  TestServer proxy = DemandingProxy("Proxy-Authorization", "Proxy-Authenticate", 407);
  ComObject o = ThroughProxy(proxy, "http://far.away.example/page");
  ASSERT_TRUE(o.SetCredentials("us%er", "pa%25ss%", winhttp::kCredentialsForProxy));
  ASSERT_TRUE(o.Send());
  EXPECT_EQ(o.Status(), 200);
  EXPECT_EQ(o.ResponseBody().str(), "Basic dXMlZXI6cGElMjVzcyU= for http://far.away.example/page");

  TestServer server = DemandingProxy("Authorization", "WWW-Authenticate", 401);
  ComObject s = NewObject();
  ASSERT_TRUE(s.Open("GET", server.Url("/private")));
  ASSERT_TRUE(s.SetCredentials("u%41", "p%41", winhttp::kCredentialsForServer));
  ASSERT_TRUE(s.Send());
  EXPECT_EQ(s.ResponseBody().str(), "Basic dSU0MTpwJTQx for /private");
  // The answer to the request sent again replaces the demand, header lines included.
  for (const ComObject* answered : {&o, &s}) {
    EXPECT_EQ(answered->GetAllResponseHeaders().str(),
              "Content-Length: " + std::to_string(answered->ResponseBody().size()));
  }
}

TEST(ExchangeTest, AProxyAuthorizationHeaderGoesToTheProxyOnceAndNeverWithoutOne) {
  TestServer proxy = DemandingProxy("Proxy-Authorization", "Proxy-Authenticate", 407);
  ComObject o = ThroughProxy(proxy, "http://far.away.example/");
  ASSERT_TRUE(o.SetCredentials("u", "p", winhttp::kCredentialsForProxy));
  ASSERT_TRUE(o.SetRequestHeader("Proxy-Authorization", "Basic dTpw"));
  ASSERT_TRUE(o.Send());
  EXPECT_EQ(proxy.Requests().back().HeaderCount("Proxy-Authorization"), 1);

  TestServer direct = EchoServer();
  ASSERT_TRUE(o.SetProxy(winhttp::kProxySettingDirect, ""));
  ASSERT_TRUE(o.Open("GET", direct.Url()));
  ASSERT_TRUE(o.SetRequestHeader("Proxy-Authorization", "Basic dTpw"));
  ASSERT_TRUE(o.Send());
  EXPECT_EQ(direct.Requests().back().HeaderCount("Proxy-Authorization"), 0);
}

TEST(ExchangeTest, ProxyEnvironmentVariablesAreNotRead) {
  TestServer server = EchoServer();
  for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    setenv(name, "http://127.0.0.1:1", 1);
  }
  ComObject o = NewObject();
  ASSERT_TRUE(o.Open("GET", server.Url()));
  bool sent = o.Send();
  for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(name);
  EXPECT_TRUE(sent);
  EXPECT_EQ(o.Status(), 200);
}

// Each phase has its own bound. The servers below hold back for much longer than the bound
// and note when they gave in; the exchange must have ended before that.
struct Stall {
  std::atomic<bool> gaveIn{false};
  bool Hold(TestServer& s) {
    bool stillRunning = s.WaitOrStop(std::chrono::seconds(8));
    gaveIn = true;
    return stillRunning;
  }
};

TEST(ExchangeTest, AStalledPhaseEndsTheExchangeAfterItsBound) {
  Stall stall;
  // Receiving: the request is read, the answer never comes.
  TestServer silent([&](const ReceivedRequest&, TestServer& s) {
    stall.Hold(s);
    return Response(200, "too late");
  });
  struct Case {
    const char* what;
    std::string url;
  } cases[] = {{"no answer", silent.Url()},
               // TLS: the server never speaks TLS, so the handshake stalls.
               {"TLS handshake", "https://127.0.0.1:" + std::to_string(silent.port()) + "/"}};
  for (const Case& c : cases) {
    ComObject o = NewObject();
    ASSERT_TRUE(o.SetTimeouts(1000, 1000, 1000, 1000));
    ASSERT_TRUE(o.Open("GET", c.url));
    EXPECT_FALSE(o.Send()) << c.what;
    EXPECT_FALSE(stall.gaveIn) << c.what << ": the exchange waited for the server";
    EXPECT_EQ(o.Status(), 0) << c.what;
  }
}

TEST(ExchangeTest, ABodyTheServerStopsReadingEndsAfterTheSendBound) {
  // A socket that listens but is never accepted: the kernel completes the handshake, then
  // the body fills the buffers and stops moving.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  ComObject o = NewObject();
  ASSERT_TRUE(o.SetTimeouts(1000, 1000, 1000, 1000));
  ASSERT_TRUE(o.Open("POST", "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/"));
  // Far more than the socket buffers of both ends hold.
  EXPECT_FALSE(o.Send(rt::Bytes(std::string(64u << 20, 'x'))));
  EXPECT_EQ(o.Status(), 0);
  close(fd);
}

TEST(ExchangeTest, AResponseThatStopsHalfwayFailsAndGivesNothing) {
  TestServer server([](const ReceivedRequest&, TestServer&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
  });
  ComObject o = NewObject();
  ASSERT_TRUE(o.SetTimeouts(1000, 1000, 1000, 1000));
  ASSERT_TRUE(o.Open("GET", server.Url()));
  // The server keeps the connection open after the 10 bytes and waits for another request.
  EXPECT_FALSE(o.Send());
  EXPECT_EQ(o.Status(), 0);
  EXPECT_TRUE(o.ResponseBody().empty());
}


TEST(ExchangeTest, ABodyPastTheLimitFailsWithTheStatusAndNoBody) {
  constexpr std::size_t kLimit = winhttp::limits::kMaxBodyBytes;
  struct Case {
    const char* what;
    std::size_t bytes;
    bool withLength;
    bool kept;
  } cases[] = {{"exactly the limit", kLimit, true, true},
               {"one byte past, announced", kLimit + 1, true, false},
               {"one byte past, until close", kLimit + 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server([&c](const ReceivedRequest&, TestServer&) {
      const std::string body(c.bytes, 'b');
      if (c.withLength) return Response(203, body);
      return "HTTP/1.1 203 OK\r\nConnection: close\r\n\r\n" + body;
    });
    ComObject o = NewObject();
    ASSERT_TRUE(o.SetTimeouts(5000, 5000, 5000, 5000));
    ASSERT_TRUE(o.Open("GET", server.Url()));
    EXPECT_EQ(o.Send(), c.kept);
    EXPECT_EQ(o.Status(), 203);
    EXPECT_EQ(o.ResponseBody().size(), c.kept ? c.bytes : 0u);
    // The object goes on working after the cut exchange.
    TestServer small([](const ReceivedRequest&, TestServer&) { return Response(200, "ok"); });
    ASSERT_TRUE(o.Open("GET", small.Url()));
    ASSERT_TRUE(o.Send());
    EXPECT_EQ(o.ResponseBody().str(), "ok");
  }
}

}  // namespace

// Answers written byte for byte by a server that then closes the connection. Every answer
// that is cut off or malformed is a failed exchange: Send false, status 0, no header lines,
// no body, and no redirect taken from it. The rows that succeed pin down what the checks
// must leave alone.
TEST(ExchangeTest, AnAnswerCutOffOrMalformedAnywhereIsAFailedExchange) {
  using namespace std::string_literals;
  constexpr const char* kChunkedHead =
      "HTTP/1.1 200 OK\r\nX-Own: 1\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Header lines of 100 bytes each, CR LF included, about `bytes` in all.
  auto padding = [](std::size_t bytes) {
    std::string lines;
    for (std::size_t i = 0; lines.size() + 100 <= bytes; ++i) {
      std::string name = "X-Pad-" + std::to_string(i) + ": ";
      lines += name + std::string(98 - name.size(), 'v') + "\r\n";
    }
    return lines;
  };
  constexpr std::size_t kHeaderLimit = winhttp::limits::kMaxHeaderBytes;
  const std::string nearLimit = padding(kHeaderLimit - 1000);
  std::string interims;
  while (interims.size() <= kHeaderLimit) interims += "HTTP/1.1 100 Continue\r\nX-Pad: 1\r\n\r\n";
  struct Case {
    const char* what;
    std::string answer;
    bool ok;
    int status = 0;
    std::string body = {};
    std::string headers = {};
  } cases[] = {
      // The header block.
      {"status line alone", "HTTP/1.1 200 OK\r\n", false},
      {"status line cut", "HTTP/1.1 20", false},
      {"header lines without the blank line", "HTTP/1.1 200 OK\r\nX-A: 1\r\nSet-Cookie: mid=1\r\n", false},
      {"cut inside a Set-Cookie line", "HTTP/1.1 200 OK\r\nX-A: 1\r\nSet-Cookie: mi", false},
      {"a 302 cut before its blank line", "HTTP/1.1 302 Found\r\nLocation: /echo\r\n", false},
      {"an interim answer and nothing after it", "HTTP/1.1 100 Continue\r\n\r\n", false},
      {"a zero byte in a header line", "HTTP/1.1 200 OK\r\nX-A: a\0b\r\nContent-Length: 2\r\n\r\nok"s, false},
      {"header lines past the limit",
       "HTTP/1.1 200 OK\r\n" + padding(kHeaderLimit + 100) + "Content-Length: 2\r\n\r\nok", false},
      {"interim answers past the limit", interims + "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
       false},
      // The length.
      {"Content-Length past 2^63", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n0123456789",
       false},
      {"Content-Length with a plus sign", "HTTP/1.1 200 OK\r\nContent-Length: +10\r\n\r\n0123456789", false},
      {"Content-Length negative", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n0123456789", false},
      {"Content-Length with garbage after it", "HTTP/1.1 200 OK\r\nContent-Length: 10x\r\n\r\n0123456789", false},
      {"Content-Length empty", "HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n0123456789", false},
      {"two different Content-Length lines, one in other cases",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\ncontent-LENGTH: 4\r\n\r\n0123456789", false},
      {"two different values in one line", "HTTP/1.1 200 OK\r\nContent-Length: 4, 10\r\n\r\n0123456789", false},
      {"a body shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", false},
      // The chunked body and its trailers.
      {"a chunked body cut inside a chunk", std::string(kChunkedHead) + "5\r\nhel", false},
      {"a chunked body without its last chunk", std::string(kChunkedHead) + "5\r\nhello\r\n", false},
      {"trailers cut before their blank line", std::string(kChunkedHead) + "5\r\nhello\r\n0\r\nX-T: 1\r\n",
       false},
      // What must go on working.
      {"a complete answer", "HTTP/1.1 203 Fine\r\nX-A: 1\r\nContent-Length: 2\r\n\r\nok", true, 203, "ok",
       "X-A: 1\r\nContent-Length: 2"},
      {"a body that runs until close", "HTTP/1.0 200 OK\r\nX-A: 1\r\n\r\nuntil close", true, 200,
       "until close", "X-A: 1"},
      {"equal lengths twice, as RFC 9110 lets a recipient take them",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length: 2, 2\r\n\r\nok", true, 200, "ok",
       "Content-Length: 2\r\ncontent-length: 2, 2"},
      {"a length padded with spaces and leading zeros", "HTTP/1.1 200 OK\r\nContent-Length:  002 \r\n\r\nok",
       true, 200, "ok", "Content-Length:  002 "},
      {"trailers, one of them looking like a status line",
       std::string(kChunkedHead) + "5\r\nhello\r\n0\r\nHTTP/x: 1\r\nSet-Cookie: tr=1\r\n\r\n", true, 200,
       "hello", "X-Own: 1\r\nTransfer-Encoding: chunked"},
      {"header lines up to the limit", "HTTP/1.1 200 OK\r\n" + nearLimit + "Content-Length: 2\r\n\r\nok",
       true, 200, "ok", nearLimit + "Content-Length: 2"},
      {"a bare LF ends a header line", "HTTP/1.1 200 OK\r\nX-A: 1\nX-B: 2\r\nContent-Length: 2\r\n\r\nok", true,
       200, "ok", "X-A: 1\r\nX-B: 2\r\nContent-Length: 2"},
      {"a bare CR inside a header line", "HTTP/1.1 200 OK\r\nX-A: 1\rX-B: 2\r\nContent-Length: 2\r\n\r\nok",
       true, 200, "ok", "X-A: 1 X-B: 2\r\nContent-Length: 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server(
        [&c](const ReceivedRequest& r, TestServer&) { return r.target == "/" ? c.answer : Response(200, "echo"); },
        TestServer::AfterAnswer::kClose);
    ComObject o = NewObject();
    ASSERT_TRUE(o.SetTimeouts(5000, 5000, 5000, 5000));
    ASSERT_TRUE(o.Open("GET", server.Url("/")));
    EXPECT_EQ(o.Send(), c.ok);
    EXPECT_EQ(o.Status(), c.status);
    EXPECT_EQ(o.ResponseBody().str(), c.body);
    EXPECT_EQ(o.GetAllResponseHeaders().str(), c.headers);
    EXPECT_EQ(server.Requests().size(), 1u) << "a redirect was followed";
  }
}

// A length past the body limit ends the exchange when the header block ends, not when the
// receive bound runs out for a body that never comes; the status stays readable. A HEAD
// answer and a 304 announce a length without a body, and a Transfer-Encoding overrides the
// length, so no limit concerns them.
TEST(ExchangeTest, ALengthPastTheLimitFailsAtTheEndOfTheHeaderBlock) {
  // After the header block the server sends nothing more and holds the connection open.
  TestServer server([](const ReceivedRequest& r, TestServer&) {
    const std::string length = "Content-Length: 1000000000000\r\n";
    if (r.target == "/chunked")
      return "HTTP/1.1 200 OK\r\ntransfer-ENCODING: chunked\r\n" + length + "\r\n5\r\nhello\r\n0\r\n\r\n";
    return std::string("HTTP/1.1 ") + (r.target == "/304" ? "304 Not Modified" : "200 OK") + "\r\n" +
           length + "\r\n";
  });
  ComObject o = NewObject();
  ASSERT_TRUE(o.SetTimeouts(15000, 15000, 15000, 15000));
  ASSERT_TRUE(o.Open("GET", server.Url("/")));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(o.Send());
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::milliseconds(7500)) << "the exchange waited for the body";
  EXPECT_EQ(o.Status(), 200);
  EXPECT_TRUE(o.ResponseBody().empty());

  ASSERT_TRUE(o.Open("HEAD", server.Url("/")));
  EXPECT_TRUE(o.Send());
  EXPECT_EQ(o.Status(), 200);
  ASSERT_TRUE(o.Open("GET", server.Url("/304")));
  EXPECT_TRUE(o.Send());
  EXPECT_EQ(o.Status(), 304);
  ASSERT_TRUE(o.Open("GET", server.Url("/chunked")));
  EXPECT_TRUE(o.Send());
  EXPECT_EQ(o.ResponseBody().str(), "hello");
}

// Only 301, 302, 303, 307 and 308 are redirects; any other status with a Location is the
// answer itself.
TEST(ExchangeTest, ALocationIsFollowedOnlyFromARedirectStatus) {
  struct Case {
    int status;
    bool followed;
  } cases[] = {{300, false}, {304, false}, {305, false}, {306, false}, {399, false},
               {301, true},  {302, true},  {303, true},  {307, true},  {308, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TestServer server([&c](const ReceivedRequest& r, TestServer&) {
      if (r.target == "/there") return Response(200, "there");
      // A 304 carries no body.
      return Response(c.status, c.status == 304 ? "" : "the answer itself", "Location: /there\r\n");
    });
    ComObject o = NewObject();
    ASSERT_TRUE(o.Open("GET", server.Url("/")));
    ASSERT_TRUE(o.Send());
    EXPECT_EQ(o.Status(), c.followed ? 200 : c.status);
    EXPECT_EQ(o.ResponseBody().str(), c.followed ? "there" : c.status == 304 ? "" : "the answer itself");
    EXPECT_EQ(server.Requests().size(), c.followed ? 2u : 1u);
  }
}
