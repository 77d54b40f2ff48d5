// HttpRequest against real servers on loopback, inside private namespaces of the test
// process: nginx over HTTPS with a CA made for the run, tinyproxy with basic
// authentication, servers that stall and a DNS server that answers late.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/winhttp/fixture/site.h"
#include "web/http_request.h"

namespace {

// Before main, while the process has one thread.
const bool sandboxed = fixture::EnterSandbox();

struct Answer {
  rt::Bytes body;
  rt::GbkText headers = "unset";
  int status = -1;
};

Answer Get(const rt::GbkText& url, web::HttpOptions o = {}) {
  Answer a;
  o.responseHeaders = &a.headers;
  o.statusCode = &a.status;
  a.body = web::HttpRequest(url, o);
  return a;
}

class HttpSiteTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_SANDBOX();
    ASSERT_TRUE(fixture::Site::Get().ok()) << fixture::Site::Get().problem();
  }
};

TEST_F(HttpSiteTest, HttpsWithFullVerificationGetsTheBody) {
  Answer a = Get("https://good.test/5k.bin");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body.str(), fixture::PatternBytes(5120));
  EXPECT_NE(a.headers.str().find("Content-Length: 5120"), std::string::npos) << a.headers.str();
  EXPECT_EQ(Get("http://good.test/target.txt").body.str(), "you have arrived\n");
}

// The caller's object still holds the answer after the exchange; the result is a copy.
TEST_F(HttpSiteTest, ABorrowedObjectKeepsItsBody) {
  winhttp::ComObject object(winhttp::NewCurlRequest());
  rt::Bytes body = web::HttpRequest("https://good.test/5k.bin", {.reuseObject = &object});
  EXPECT_EQ(body.str(), fixture::PatternBytes(5120));
  EXPECT_EQ(object.ResponseBody(), body);
}

TEST_F(HttpSiteTest, CertificatesThatFailVerificationFailTheExchange) {
  for (const char* url : {"https://wrong.test/5k.bin", "https://expired.test/5k.bin",
                          "https://unknown.test/5k.bin"}) {
    Answer a = Get(url);
    EXPECT_TRUE(a.body.empty()) << url;
    EXPECT_EQ(a.headers, rt::GbkText()) << url;
    EXPECT_EQ(a.status, 0) << url;
  }
}

TEST_F(HttpSiteTest, ErrorAnswersGiveTheirBodiesAndStatuses) {
  Answer missing = Get("https://good.test/status/404");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body.str(), "missing\n");
  Answer broken = Get("https://good.test/status/500");
  EXPECT_EQ(broken.status, 500);
  EXPECT_EQ(broken.body.str(), "broken\n");
}

TEST_F(HttpSiteTest, SetCookieLinesAreCollectedAndMerged) {
  rt::GbkText returned;
  Get("https://good.test/cookies", {.returnedCookies = &returned});
  EXPECT_EQ(returned, rt::GbkText("a=1; b=2"));
  rt::GbkText cookies = "b=0; c=3";
  Get("https://good.test/cookies", {.cookies = &cookies, .returnedCookies = &returned});
  EXPECT_EQ(cookies, rt::GbkText("a=1; b=2; c=3"));
  EXPECT_EQ(returned, cookies);
}

TEST_F(HttpSiteTest, SetCookieLinesAfterBytesOfAnotherCodePageStayLines) {
  // Header values in UTF-8 reach the header text as GBK: whatever their bytes, a line ends at
  // its CR LF, so no cookie is lost and none holds a line break.
  struct Case {
    const char* name;
    std::string headerLines;
    bool passCookies;
    const char* expect;
  } cases[] = {
      {"a UTF-8 euro sign before the cookies", "X-A: \xE2\x82\xAC\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: b=2\r\n",
       false, "a=1; b=2"},
      {"a cookie value in UTF-8, merged", "Set-Cookie: n=\xE4\xB8\xAD\r\nSet-Cookie: b=2\r\n", true,
       "n=\xE4\xB8?; b=2; s=1"},
      {"a bare CR inside a line", "Set-Cookie: c=3\rd\r\nSet-Cookie: b=2\r\n", false, "c=3 d; b=2"},
  };
  for (const Case& c : cases) {
    fixture::TestServer server([&](const fixture::ReceivedRequest&, fixture::TestServer&) {
      return fixture::Response(200, "ok", c.headerLines);
    });
    rt::GbkText cookies = "s=1", returned;
    web::HttpOptions o{.returnedCookies = &returned};
    if (c.passCookies) o.cookies = &cookies;
    Get(server.Url("/"), o);
    EXPECT_EQ(returned, rt::GbkText(c.expect)) << c.name;
    if (!c.passCookies) continue;
    // The merged list goes out whole with the next exchange.
    Get(server.Url("/"), {.cookies = &cookies});
    EXPECT_EQ(server.Requests().back().Header("Cookie"), c.expect) << c.name;
  }
}

// Answers cut off before their header block ends, or whose trailers look like headers, as
// HttpRequest's caller meets them: a cut answer is a failed exchange whatever it held (no
// status, no header lines, and none of its cookies in either list: with the merge, both hold
// the caller's list as it was); trailers add no cookie.
TEST_F(HttpSiteTest, ACutOffAnswerGivesTheFailureResultAndNoneOfItsCookies) {
  struct Case {
    const char* what;
    std::string answer;
    bool passCookies;
    int status;
    const char* body;
    const char* returned;
  } cases[] = {
      {"header lines, then close", "HTTP/1.1 200 OK\r\nX-A: 1\r\nSet-Cookie: mid=1\r\n", false, 0, "", ""},
      {"header lines, then close, with a cookie list",
       "HTTP/1.1 200 OK\r\nX-A: 1\r\nSet-Cookie: mid=1\r\n", true, 0, "", "s=1"},
      {"cut inside a Set-Cookie line", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: mi", true, 0, "",
       "s=1"},
      {"a cut 302", "HTTP/1.1 302 Found\r\nLocation: /next\r\nSet-Cookie: mid=1\r\n", true, 0, "", "s=1"},
      {"a Set-Cookie trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nSet-Cookie: own=1\r\n\r\n"
       "5\r\nhello\r\n0\r\nHTTP/x: 1\r\nSet-Cookie: tr=1\r\n\r\n",
       true, 200, "hello", "own=1; s=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::TestServer server(
        [&c](const fixture::ReceivedRequest& r, fixture::TestServer&) {
          return r.target == "/" ? c.answer : fixture::Response(200, "next");
        },
        fixture::TestServer::AfterAnswer::kClose);
    rt::GbkText cookies = "s=1", returned = "unset";
    web::HttpOptions o{.returnedCookies = &returned};
    if (c.passCookies) o.cookies = &cookies;
    Answer a = Get(server.Url("/"), o);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.body.str(), c.body);
    EXPECT_EQ(a.headers.str().find("mid="), std::string::npos) << a.headers.str();
    if (c.status == 0) {
      EXPECT_EQ(a.headers, rt::GbkText());
    }
    EXPECT_EQ(returned, rt::GbkText(c.returned));
    EXPECT_EQ(cookies, rt::GbkText(c.passCookies ? c.returned : "s=1"));
    EXPECT_EQ(server.Requests().size(), 1u) << "the cut redirect was followed";
  }
}

TEST_F(HttpSiteTest, RedirectsAreFollowedUnlessSwitchedOff) {
  Answer followed = Get("https://good.test/redirect");
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body.str(), "you have arrived\n");
  Answer itself = Get("https://good.test/redirect", {.noRedirect = true});
  EXPECT_EQ(itself.status, 302);
  EXPECT_NE(itself.headers.str().find("Location: https://good.test/target.txt"), std::string::npos)
      << itself.headers.str();

  // From HTTPS to plain HTTP is not followed, also after a hop from HTTP to HTTPS: the
  // redirect itself is the answer. From HTTP on it is.
  for (const char* url : {"https://good.test/to-http", "http://good.test/to-https"}) {
    Answer refused = Get(url);
    EXPECT_EQ(refused.status, 302) << url;
    EXPECT_NE(refused.headers.str().find("Location: http://good.test/target.txt"), std::string::npos)
        << url << ": " << refused.headers.str();
    EXPECT_NE(refused.body.str().find("302"), std::string::npos) << url;
  }
  EXPECT_EQ(Get("http://good.test/to-http").body.str(), "you have arrived\n");
}

TEST_F(HttpSiteTest, APostBodyArrivesByteForByte) {
  fixture::TestServer echo([](const fixture::ReceivedRequest& r, fixture::TestServer&) {
    return fixture::Response(200, r.body, "X-Type: " + r.Header("Content-Type") + "\r\n");
  });
  std::string bytes = fixture::PatternBytes(300000);
  Answer a = Get(echo.Url("/echo"), {.method = 1, .postBytes = rt::Bytes(bytes)});
  EXPECT_EQ(a.body.str(), bytes);
  EXPECT_NE(a.headers.str().find("X-Type: application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_EQ(Get(echo.Url("/echo"), {.method = 1, .postText = rt::GbkText("k=v&x=%41")}).body.str(),
            "k=v&x=%41");
}

// The servers below hold back far longer than the one-second bound and note when they gave
// in; the exchange must have ended before that.
TEST_F(HttpSiteTest, AStalledServerEndsTheExchangeAfterTheBound) {
  std::atomic<bool> gaveIn{false};
  fixture::TestServer stall([&](const fixture::ReceivedRequest&, fixture::TestServer& s) {
    s.WaitOrStop(std::chrono::seconds(8));
    gaveIn = true;
    return fixture::Response(200, "too late");
  });
  auto start = std::chrono::steady_clock::now();
  Answer a = Get(stall.Url("/"), {.timeoutSeconds = 1});
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("stalled exchange ended after %.2f s\n", took.count());
  EXPECT_FALSE(gaveIn);
  EXPECT_EQ(a.status, 0);
  EXPECT_TRUE(a.body.empty());
}

TEST_F(HttpSiteTest, ABigBodyThatKeepsFlowingIsNotCutOffByTheBound) {
  // About 2.5 s at the site's rate, with a bound of one second per piece. The connection is
  // made first, so a slow handshake on a loaded machine can't use up the bound.
  ASSERT_EQ(Get("https://good.test/target.txt").status, 200);
  auto start = std::chrono::steady_clock::now();
  Answer a = Get("https://good.test/slow/20m.bin", {.timeoutSeconds = 1});
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("20 MiB trickled in %.2f s\n", took.count());
  EXPECT_EQ(a.status, 200);
  EXPECT_TRUE(a.body.str() == fixture::PatternBytes(20u << 20)) << a.body.size() << " bytes";
}

TEST_F(HttpSiteTest, ALookupThatHangsEndsAtTheBoundNotWhenTheResolverGivesUp) {
  // The answer would come after 6 s and lead to a working server; the resolver itself would
  // wait 30 s. The exchange must give up at its bound, before the answer is out.
  fixture::SlowDns dns(std::chrono::seconds(6));
  ASSERT_TRUE(dns.ok());
  fixture::TestServer server([](const fixture::ReceivedRequest&, fixture::TestServer&) {
    return fixture::Response(200, "resolved");
  });
  auto start = std::chrono::steady_clock::now();
  Answer a = Get("http://silent.test:" + std::to_string(server.port()) + "/", {.timeoutSeconds = 1});
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("hanging lookup ended after %.2f s\n", took.count());
  EXPECT_GE(dns.queries(), 1) << "the lookup never reached the test's DNS server";
  EXPECT_FALSE(dns.answered());
  EXPECT_EQ(a.status, 0);
}

TEST_F(HttpSiteTest, TinyproxyWithBasicAuthenticationIsUsedOnlyWithCredentials) {
  ASSERT_TRUE(fixture::Site::Get().StartProxy());
  const rt::GbkText proxy = "127.0.0.1:" + std::to_string(fixture::Site::kProxyPort);
  for (const char* url : {"http://good.test/target.txt", "https://good.test/target.txt"}) {
    Answer a = Get(url, {.proxyAddress = proxy, .proxyUser = rt::GbkText(fixture::Site::kProxyUser),
                         .proxyPassword = rt::GbkText(fixture::Site::kProxyPassword)});
    EXPECT_EQ(a.status, 200) << url;
    EXPECT_EQ(a.body.str(), "you have arrived\n") << url;
  }
  Answer refused = Get("http://good.test/target.txt", {.proxyAddress = proxy});
  EXPECT_EQ(refused.status, 407);
  Answer wrong = Get("http://good.test/target.txt",
                     {.proxyAddress = proxy, .proxyUser = rt::GbkText(fixture::Site::kProxyUser),
                      .proxyPassword = rt::GbkText("not-it")});
  // tinyproxy answers a wrong password with 401.
  EXPECT_TRUE(wrong.status == 401 || wrong.status == 407) << wrong.status;
  EXPECT_NE(wrong.body.str(), "you have arrived\n");
}

TEST_F(HttpSiteTest, EightThreadsOfFiftyExchangesEachGetTheirBodies) {
  const std::string expected = fixture::PatternBytes(5120);
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        int status = 0;
        rt::Bytes body = web::HttpRequest("https://good.test/5k.bin", {.statusCode = &status});
        if (status == 200 && body.str() == expected) ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good, 400);
}

}  // namespace
