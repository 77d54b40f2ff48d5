// The request object's holder, COM set-up and creation, and the member calls that fail
// before any network is involved.
#include <gtest/gtest.h>

#include "platform/winhttp/request.h"

namespace {

using winhttp::ComObject;

// Counts how many of its kind are alive, to see references come and go.
class Probe final : public winhttp::Request {
 public:
  // Starts at zero and must return to zero by the end of each test, since the tests compare it
  // with absolute counts. The constructor and destructor keep it in balance.
  static inline int alive = 0;
  Probe() { ++alive; }
  ~Probe() override { --alive; }
  bool SetTimeouts(int, int, int, int) override { return true; }
  bool SetProxy(int, const rt::GbkText&, const rt::GbkText&) override { return true; }
  bool Open(const rt::GbkText&, const rt::GbkText&, bool) override { return true; }
  bool SetOption(int, int) override { return true; }
  bool SetCredentials(const rt::GbkText&, const rt::GbkText&, int) override { return true; }
  bool SetRequestHeader(const rt::GbkText&, const rt::GbkText&) override { return true; }
  bool Send(const rt::GbkText&) override { return true; }
  bool Send(const rt::Bytes&) override { return true; }
  rt::Bytes ResponseBody() override { return rt::Bytes(std::string("body")); }
  rt::GbkText GetAllResponseHeaders() override { return "A: 1"; }
  int Status() override { return 200; }
};

// Every thread starts without COM; each test brackets its own.
struct ComScope {
  // The result is ignored because a nested call is fine too: it only raises the thread's count,
  // which the destructor lowers again.
  ComScope() { winhttp::CoInitialize(nullptr); }
  ~ComScope() { winhttp::CoUninitialize(); }
};

TEST(ComObjectTest, CopiesShareOneObjectThatEndsWithTheLastReference) {
  {
    // The inner block ends b's life before the last check. Clear drops only a's reference, so the
    // count stays at 1 until b goes out of scope.
    ComObject a(std::make_shared<Probe>());
    ComObject b = a;
    EXPECT_EQ(a.get(), b.get());
    a.Clear();
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(b.Status(), 200);
  }
  EXPECT_EQ(Probe::alive, 0);
}

TEST(ComObjectTest, EveryCallOnAnEmptyHolderFailsAndReadsAreEmpty) {
  // A default-constructed holder has no object to forward to, so calls report false, an empty
  // value or status 0 instead of dereferencing null.
  ComObject none;
  EXPECT_FALSE(none.SetTimeouts(1, 1, 1, 1));
  EXPECT_FALSE(none.SetProxy(2, "p:1"));
  EXPECT_FALSE(none.Open("GET", "http://x/"));
  EXPECT_FALSE(none.SetOption(6, 0));
  EXPECT_FALSE(none.SetCredentials("u", "p", 1));
  EXPECT_FALSE(none.SetRequestHeader("A", "1"));
  EXPECT_FALSE(none.Send());
  EXPECT_FALSE(none.Send(rt::Bytes(std::string("x"))));
  EXPECT_TRUE(none.ResponseBody().empty());
  EXPECT_TRUE(none.GetAllResponseHeaders().empty());
  EXPECT_EQ(none.Status(), 0);
}

TEST(CreateObjectTest, NeedsComOnTheThreadAndNests) {
  // Holds only if earlier tests on this thread left COM balanced.
  EXPECT_TRUE(winhttp::CreateObject(winhttp::kRequestProgId).Empty());
  EXPECT_EQ(winhttp::CoInitialize(nullptr), 0);
  // 0 means first initialisation and 1 means already initialised. The count is now 2, so one
  // CoUninitialize leaves COM up and the second ends it.
  EXPECT_EQ(winhttp::CoInitialize(nullptr), 1);
  winhttp::CoUninitialize();
  EXPECT_FALSE(winhttp::CreateObject(winhttp::kRequestProgId).Empty());
  // The name is matched without regard to case, but the version must be complete: the form ending
  // in ".5" finds nothing.
  EXPECT_FALSE(winhttp::CreateObject("winhttp.winhttprequest.5.1").Empty());
  EXPECT_TRUE(winhttp::CreateObject("WinHttp.WinHttpRequest.5").Empty());
  winhttp::CoUninitialize();
  EXPECT_TRUE(winhttp::CreateObject(winhttp::kRequestProgId).Empty());
  winhttp::CoUninitialize();  // one too many: harmless
  // Getting 0 again shows that the surplus call left no trace in the count.
  EXPECT_EQ(winhttp::CoInitialize(nullptr), 0);
  winhttp::CoUninitialize();
}

TEST(CreateObjectTest, FactoryReplacesTheBuiltInObjectUntilReset) {
  // Keeps COM up for the whole test, so the empty result after the reset comes from the unknown
  // name and not from missing COM.
  ComScope com;
  winhttp::SetObjectFactory([](const rt::GbkText&) { return ComObject(std::make_shared<Probe>()); });
  // The lambda ignores the name, so even this one yields a Probe. The temporary holder dies with
  // the statement, which is why the count is 0 at the end.
  EXPECT_EQ(winhttp::CreateObject("anything").Status(), 200);
  winhttp::SetObjectFactory(nullptr);
  EXPECT_TRUE(winhttp::CreateObject("anything").Empty());
  EXPECT_EQ(Probe::alive, 0);
}

// Calls the built-in object refuses; each leaves the object as it was.
TEST(RequestObjectTest, RefusesWhatItCannotDoOrWouldBeUnsafe) {
  // Made directly, without CreateObject, so this test needs no ComScope.
  ComObject o(winhttp::NewCurlRequest());
  // Nothing is open yet.
  EXPECT_FALSE(o.SetRequestHeader("A", "1"));
  EXPECT_FALSE(o.SetCredentials("u", "p", 0));
  EXPECT_FALSE(o.Send());
  EXPECT_EQ(o.Status(), 0);

  // Covers other schemes, a missing scheme, a missing host, an empty string and control
  // characters.
  for (const char* url : {"ftp://host/x", "file:///etc/passwd", "host/x", "http://", "",
                          "http://host/a\r\nX: 1", "http://host/\t"}) {
    EXPECT_FALSE(o.Open("GET", url)) << url;
  }
  EXPECT_FALSE(o.Open("GET", "http://host/", true)) << "asynchronous";
  EXPECT_FALSE(o.Open("GE T", "http://host/"));
  EXPECT_FALSE(o.Open("", "http://host/"));
  // An upper-case scheme, a port and a space in the path are accepted. This success also opens the
  // request that the header and credential calls below depend on.
  EXPECT_TRUE(o.Open("GET", "HTTPS://host:8443/a b?c=d"));

  // A line break would let a value add headers of its own.
  EXPECT_FALSE(o.SetRequestHeader("A", "1\r\nInjected: yes"));
  EXPECT_FALSE(o.SetRequestHeader("A", "1\nInjected: yes"));
  EXPECT_FALSE(o.SetRequestHeader("A", "1\rInjected: yes"));
  EXPECT_FALSE(o.SetRequestHeader("A: 1\r\nB", "2"));
  EXPECT_FALSE(o.SetRequestHeader("", "v"));
  EXPECT_FALSE(o.SetRequestHeader("Two words", "v"));
  // An empty value is allowed, while an empty name was refused above.
  EXPECT_TRUE(o.SetRequestHeader("X-Fine", ""));

  EXPECT_FALSE(o.SetOption(5, 0));
  EXPECT_TRUE(o.SetOption(winhttp::kOptionEnableRedirects, 0));
  // A request is open now, so the refusal is down to the target value 2.
  EXPECT_FALSE(o.SetCredentials("u", "p", 2));
  EXPECT_TRUE(o.SetCredentials("u", "p", winhttp::kCredentialsForServer));
  EXPECT_FALSE(o.SetProxy(winhttp::kProxySettingProxy, ""));
  EXPECT_FALSE(o.SetProxy(winhttp::kProxySettingProxy, "host :1"));
  EXPECT_FALSE(o.SetProxy(7, "host:1"));
  // A direct connection needs no server, so the empty string that failed for a named proxy passes
  // here.
  EXPECT_TRUE(o.SetProxy(winhttp::kProxySettingDirect, ""));
  // Nothing has been sent, so there is no response to read.
  EXPECT_TRUE(o.ResponseBody().empty());
  EXPECT_TRUE(o.GetAllResponseHeaders().empty());

  // A failed Open drops the request before it: nothing can be sent to the older URL.
  EXPECT_FALSE(o.Open("GET", "ftp://host/x"));
  EXPECT_FALSE(o.SetRequestHeader("A", "1"));
  EXPECT_FALSE(o.Send());
}

}  // namespace
