// The request object over libcurl.
//
// Connections: each thread keeps its own libcurl multi handle, and with it its own cache of
// open connections, so sequential exchanges of a thread to one host reuse one connection and
// no connection is ever used by two threads (libcurl's connection cache must not be shared
// between threads that run at the same time). Resolved names and TLS sessions are shared by
// the whole process under locks, so a thread's first connection to a host skips the lookup
// and resumes the TLS session another thread negotiated.
//
// Time-outs: the exchange is driven by our own loop over the multi handle, which keeps one
// deadline for the phase it is in (resolving, connecting with TLS, sending, receiving) and
// moves it on whenever that phase makes progress. A stalled server ends the exchange after
// the phase's bound, while a large body that keeps flowing is never cut off.
#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/codepage.h"
#include "platform/winhttp/request.h"

namespace winhttp {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait on the sockets may last at most, so that a phase change made by libcurl
// without socket activity is noticed soon.
constexpr int kMaxPollMs = 250;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool AsciiIEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

bool AsciiIStartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && AsciiIEquals(s.substr(0, prefix.size()), prefix);
}

// An HTTP token (RFC 9110): what a method or a header name may be made of.
bool IsToken(std::string_view s) {
  static constexpr auto kTokenByte = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
      table[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                 std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
    }
    return table;
  }();
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!kTokenByte[c]) return false;
  return true;
}

bool IsLineBreakOrZero(unsigned char c) { return c == '\r' || c == '\n' || c == '\0'; }

bool HasLineBreakOrZero(std::string_view s) {
  bool found = false;
  for (unsigned char c : s) found |= IsLineBreakOrZero(c);
  return found;
}

// The URL as libcurl takes it: non-ASCII characters (GBK) become percent-encoded UTF-8 and
// spaces %20; control characters make it unusable. Only http and https are accepted.
bool PrepareUrl(std::string_view gbk, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.clear();
  out.reserve(gbk.size());
  for (std::size_t i = 0; i < gbk.size();) {
    unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c < 0x20 || c == 0x7f) return false;
    if (c < 0x80) {
      if (c == ' ') {
        out += "%20";
      } else {
        out += char(c);
      }
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < gbk.size() && static_cast<unsigned char>(gbk[j]) >= 0x80) j += rt::cp::CharLen(gbk, j);
    j = std::min(j, gbk.size());
    for (unsigned char u : rt::cp::GbkToUtf8(gbk.substr(i, j - i))) {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
    i = j;
  }
  if (!AsciiIStartsWith(out, "http://") && !AsciiIStartsWith(out, "https://")) return false;
  CURLU* u = curl_url();
  if (!u) return false;
  bool ok = curl_url_set(u, CURLUPART_URL, out.c_str(), 0) == CURLUE_OK;
  curl_url_cleanup(u);
  return ok;
}

// The response header lines as they come in, joined by CR LF. libcurl ends a line at each LF
// and refuses a zero byte, so what can be left inside a line is a bare CR (invalid in a
// field), which becomes a space: the text holds no line end but those between the lines.
struct HeaderLines {
  std::string text;
  bool ascii = true;  // no byte of 0x80 or above

  void Clear() {
    text.clear();
    ascii = true;
  }
  void AddLine(std::string_view line) {
    if (!text.empty()) text += "\r\n";
    AppendToLine(line);
  }
  // Continues the last line.
  void AppendToLine(std::string_view piece) {
    const std::size_t start = text.size();
    text += piece;
    unsigned char any = 0;
    for (unsigned char c : piece) any |= c;
    ascii = ascii && any < 0x80;
    if (!HasLineBreakOrZero(piece)) return;
    for (std::size_t i = start; i < text.size(); ++i)
      if (IsLineBreakOrZero(static_cast<unsigned char>(text[i]))) text[i] = ' ';
  }
};

// The header lines as one GBK text: each line read as GBK and written back, so a byte that
// starts no character becomes "?" and every CR LF of the text stands at a character start.
// ASCII reads and writes back as itself.
rt::GbkText HeaderText(const HeaderLines& lines) {
  if (lines.ascii) return rt::GbkText(lines.text);
  std::string all;
  const std::string_view text = lines.text;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.find("\r\n", begin);
    if (end == std::string_view::npos) end = text.size();
    if (!all.empty()) all += "\r\n";
    all += rt::cp::Utf16ToGbk(rt::cp::GbkToUtf16(text.substr(begin, end - begin)));
    begin = end + 2;
  }
  return rt::GbkText(std::move(all));
}

// libcurl's global state and the caches that all threads share under locks. Made on first
// use and never destroyed: detached worker threads may still be inside an exchange when the
// process ends.
class Shared {
 public:
  static Shared& Get() {
    static Shared* shared = new Shared;
    return *shared;
  }
  CURLSH* share() const { return share_; }

 private:
  Shared() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    share_ = curl_share_init();
    if (!share_) return;
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Shared::Lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Shared::Unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  std::mutex& LockFor(curl_lock_data data) {
    auto i = static_cast<std::size_t>(data);
    return locks_[i < CURL_LOCK_DATA_LAST ? i : 0];
  }
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Shared*>(self)->LockFor(data).lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Shared*>(self)->LockFor(data).unlock();
  }

  std::mutex locks_[CURL_LOCK_DATA_LAST];
  CURLSH* share_ = nullptr;
};

// The calling thread's multi handle with its connection cache, and the easy handle that
// the thread's transfers reuse one after another (reset before each); closed when the
// thread ends.
class ThreadEngine {
 public:
  static ThreadEngine& Get() {
    thread_local ThreadEngine engine;
    return engine;
  }
  CURLM* multi() const { return multi_; }
  // The thread's easy handle with every option reset; null when none can be made.
  CURL* FreshEasy() {
    if (easy_) {
      curl_easy_reset(easy_);
    } else {
      easy_ = curl_easy_init();
    }
    return easy_;
  }

 private:
  ThreadEngine() {
    Shared::Get();
    multi_ = curl_multi_init();
    if (multi_) curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, limits::kMaxIdleConnectionsPerThread);
  }
  ~ThreadEngine() {
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
  }
  ThreadEngine(const ThreadEngine&) = delete;
  ThreadEngine& operator=(const ThreadEngine&) = delete;

  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
};

class Slist {
 public:
  Slist() = default;
  Slist(const Slist&) = delete;
  Slist& operator=(const Slist&) = delete;
  ~Slist() { curl_slist_free_all(list_); }
  bool Append(const std::string& line) {
    curl_slist* next = curl_slist_append(list_, line.c_str());
    if (!next) return false;
    list_ = next;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

std::string Escaped(CURL* easy, const std::string& s) {
  char* e = curl_easy_escape(easy, s.data(), static_cast<int>(s.size()));
  if (!e) return {};
  std::string out(e);
  curl_free(e);
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether line starts with name, written in lower case, in any case. The last byte (a field
// name's colon) is compared first, which sets almost every other header line apart at once.
bool StartsWithLowerName(std::string_view line, std::string_view name) {
  if (line.size() < name.size() || AsciiLower(line[name.size() - 1]) != name.back()) return false;
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (AsciiLower(line[i]) != name[i]) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of a Content-Length field: one decimal number of at most 2^63 - 1, or a list of
// equal ones, which RFC 9110 (8.6) lets a recipient read as that one number. Anything else
// (a sign, another character, digits past the range, two different numbers) is none.
std::optional<curl_off_t> ParseContentLength(std::string_view value) {
  std::optional<curl_off_t> length;
  for (;;) {
    const std::size_t comma = value.find(',');
    const std::string_view piece = TrimBlanks(value.substr(0, comma));
    if (piece.empty()) return std::nullopt;
    curl_off_t n = 0;
    for (char c : piece) {
      if (!IsDigit(c) || n > (std::numeric_limits<curl_off_t>::max() - (c - '0')) / 10)
        return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (length && *length != n) return std::nullopt;
    length = n;
    if (comma == std::string_view::npos) return length;
    value.remove_prefix(comma + 1);
  }
}

// The status code of a status line ("HTTP/1.1 200 OK"), 0 when it has none.
int StatusOfLine(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  int code = 0;
  for (char c : line.substr(space + 1, 3)) {
    if (!IsDigit(c)) return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

// One Send: the progress of its phases and the pieces of the response as they come in.
struct Transfer {
  enum class Phase { Resolving, Connecting, Sending, Receiving };
  // Where the response stands. A status line is read only where a response can start: when
  // the request has gone out, and after an interim (1xx) answer. Lines after the final
  // header block are the trailers of a chunked body, which are not headers of the response.
  enum class Reading { StatusLine, HeaderBlock, Body };

  Phase phase = Phase::Resolving;
  Clock::time_point lastProgress = Clock::now();
  curl_off_t bodySize = 0;
  curl_off_t sent = 0;
  int bounds[4] = {};  // ms per phase; 0: unbounded
  bool headRequest = false;

  Reading reading = Reading::StatusLine;
  int blockStatus = 0;                // of the header block being read
  std::optional<curl_off_t> length;   // its Content-Length
  bool encoded = false;               // it has a Transfer-Encoding, which overrides the length
  std::size_t headerBytes = 0;        // status lines, header lines and trailers so far
  HeaderLines headerLines;
  std::string body;
  bool bodyTooLarge = false;

  void Progress(Phase p) {
    phase = p;
    lastProgress = Clock::now();
  }
  // The moment the current phase runs out of time, or max() when it is unbounded.
  Clock::time_point Deadline() const {
    int ms = bounds[static_cast<int>(phase)];
    if (ms <= 0) return Clock::time_point::max();
    return lastProgress + std::chrono::milliseconds(ms);
  }
  // The final header block has ended: a cut-off one is no response.
  bool HeadersComplete() const { return reading == Reading::Body; }

  void StartBlock(std::string_view statusLine) {
    reading = Reading::HeaderBlock;
    blockStatus = StatusOfLine(statusLine);
    length.reset();
    encoded = false;
    headerLines.Clear();
    body.clear();
  }

  // The blank line: an interim answer waits for the next status line; the final one's body
  // follows, unless its announced length is past the limit. false ends the exchange.
  bool EndBlock() {
    if (blockStatus >= 100 && blockStatus < 200) {
      reading = Reading::StatusLine;
      return true;
    }
    reading = Reading::Body;
    const bool hasBody = !headRequest && blockStatus != 204 && blockStatus != 304;
    if (!hasBody || encoded || !length) return true;
    if (*length > limits::kMaxBodyBytes) {
      bodyTooLarge = true;
      return false;
    }
    body.reserve(static_cast<std::size_t>(*length));
    return true;
  }

  // A header line; false when it makes the answer unreadable.
  bool AddHeaderLine(std::string_view line) {
    if ((line.front() == ' ' || line.front() == '\t') && !headerLines.text.empty()) {
      // A folded continuation belongs to the line before it.
      std::size_t start = line.find_first_not_of(" \t");
      headerLines.AppendToLine(" ");
      headerLines.AppendToLine(line.substr(start == std::string_view::npos ? line.size() : start));
      return true;
    }
    headerLines.AddLine(line);
    constexpr std::string_view kLength = "content-length:", kEncoding = "transfer-encoding:";
    if (StartsWithLowerName(line, kLength)) {
      const std::optional<curl_off_t> n = ParseContentLength(line.substr(kLength.size()));
      if (!n || (length && *length != *n)) return false;
      length = n;
    } else if (StartsWithLowerName(line, kEncoding)) {
      encoded = true;
    }
    return true;
  }

  // A short count makes libcurl end the exchange with a write error.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t total = size * n;
    std::string_view line(data, total);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    t->Progress(Phase::Receiving);
    t->headerBytes += total;
    if (t->headerBytes > static_cast<std::size_t>(limits::kMaxHeaderBytes)) return 0;
    switch (t->reading) {
      case Reading::StatusLine:
        if (line.starts_with("HTTP/")) t->StartBlock(line);
        return total;
      case Reading::HeaderBlock:
        if (line.empty()) return t->EndBlock() ? total : 0;
        return t->AddHeaderLine(line) ? total : 0;
      case Reading::Body:  // a trailer
        break;
    }
    return total;
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    t->Progress(Phase::Receiving);
    // A body past the limit ends the exchange.
    if (size * n > static_cast<std::size_t>(limits::kMaxBodyBytes) - t->body.size()) {
      t->bodyTooLarge = true;
      return 0;
    }
    t->body.append(data, size * n);
    return size * n;
  }

  // A socket is made once the name is resolved: the connecting phase begins.
  static int OnSocket(void* self, curl_socket_t, curlsocktype) {
    static_cast<Transfer*>(self)->Progress(Phase::Connecting);
    return CURL_SOCKOPT_OK;
  }

  // The connection (new or reused, TLS and proxy tunnel included) is ready for the request.
  // libcurl also calls it for the request it sends again itself to answer an authentication
  // demand, whose response then replaces the demand's.
  static int OnConnected(void* self, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(self);
    t->sent = 0;
    t->reading = Reading::StatusLine;
    t->Progress(t->bodySize > 0 ? Phase::Sending : Phase::Receiving);
    return CURL_PREREQFUNC_OK;
  }
};

class CurlRequest final : public Request {
 public:
  bool SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) override {
    std::lock_guard lock(mutex_);
    timeouts_[0] = resolveMs;
    timeouts_[1] = connectMs;
    timeouts_[2] = sendMs;
    timeouts_[3] = receiveMs;
    return true;
  }

  bool SetProxy(int setting, const rt::GbkText& server, const rt::GbkText&) override {
    std::lock_guard lock(mutex_);
    if (setting == kProxySettingDefault || setting == kProxySettingDirect) {
      proxy_.clear();
      return true;
    }
    if (setting != kProxySettingProxy || server.empty()) return false;
    for (unsigned char c : server.view()) {
      if (c <= 0x20 || c >= 0x7f) return false;
    }
    proxy_ = server.str();
    return true;
  }

  // Open starts a new request, so the previous one is gone even when this one can't be
  // made: the headers, credentials and body meant for it never reach an older URL.
  bool Open(const rt::GbkText& verb, const rt::GbkText& url, bool async) override {
    std::string prepared;
    bool usable = !async && IsToken(verb.view()) && PrepareUrl(url.view(), prepared);
    std::lock_guard lock(mutex_);
    verb_ = usable ? verb.str() : std::string();
    url_ = std::move(prepared);
    headers_.clear();
    serverUser_.reset();
    proxyUser_.reset();
    ClearResponse();
    opened_ = usable;
    return usable;
  }

  bool SetOption(int index, int value) override {
    if (index != kOptionEnableRedirects) return false;
    std::lock_guard lock(mutex_);
    followRedirects_ = value != 0;
    return true;
  }

  bool SetCredentials(const rt::GbkText& user, const rt::GbkText& password, int flags) override {
    std::lock_guard lock(mutex_);
    if (!opened_) return false;
    if (flags == kCredentialsForServer) {
      serverUser_.emplace(user.str(), password.str());
    } else if (flags == kCredentialsForProxy) {
      proxyUser_.emplace(user.str(), password.str());
    } else {
      return false;
    }
    return true;
  }

  bool SetRequestHeader(const rt::GbkText& name, const rt::GbkText& value) override {
    // A line break in a name or value would let it add headers of its own to the request.
    if (!IsToken(name.view()) || HasLineBreakOrZero(value.view())) return false;
    std::lock_guard lock(mutex_);
    if (!opened_) return false;
    for (auto& [n, v] : headers_) {
      if (AsciiIEquals(n, name.view())) {
        v = value.str();
        return true;
      }
    }
    if (headers_.empty()) headers_.reserve(8);
    headers_.emplace_back(name.str(), value.str());
    return true;
  }

  bool Send(const rt::GbkText& body) override { return Perform(body.view()); }
  bool Send(const rt::Bytes& body) override { return Perform(body.view()); }

  rt::Bytes ResponseBody() override {
    std::lock_guard lock(mutex_);
    return rt::Bytes(body_);
  }

  rt::Bytes TakeResponseBody() override {
    std::lock_guard lock(mutex_);
    return rt::Bytes(std::move(body_));
  }

  rt::GbkText GetAllResponseHeaders() override {
    std::lock_guard lock(mutex_);
    return HeaderText(headerLines_);
  }

  int Status() override {
    std::lock_guard lock(mutex_);
    return status_;
  }

 private:
  using Login = std::pair<std::string, std::string>;

  void ClearResponse() {
    body_.clear();
    headerLines_.Clear();
    status_ = 0;
  }

  // One request of an exchange: the opened one, or one that a redirect asks for.
  struct Hop {
    std::string url;
    std::string verb;
    std::string_view body;
    bool firstOrigin = true;  // same scheme, host and port as the opened URL
  };

  bool Perform(std::string_view body);
  bool Configure(CURL* easy, Transfer& t, const Hop& hop, Slist& headers, Slist& proxyHeaders);

  std::mutex mutex_;
  // Kept across Open.
  int timeouts_[4] = {limits::kDefaultResolveMs, limits::kDefaultConnectMs,
                      limits::kDefaultSendMs, limits::kDefaultReceiveMs};
  std::string proxy_;
  bool followRedirects_ = true;
  // Set by Open, refined until Send.
  bool opened_ = false;
  std::string verb_;
  std::string url_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::optional<Login> serverUser_;
  std::optional<Login> proxyUser_;
  // The last exchange's answer; empty when it failed.
  std::string body_;
  HeaderLines headerLines_;
  int status_ = 0;
};

bool CurlRequest::Configure(CURL* easy, Transfer& t, const Hop& hop, Slist& headers,
                            Slist& proxyHeaders) {
  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  const std::string_view body = hop.body;
  set(CURLOPT_URL, hop.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  set(CURLOPT_NOSIGNAL, 1L);
  // A lookup that runs out of time is left to finish on its own thread rather than waited for.
  set(CURLOPT_QUICK_EXIT, 1L);
  if (CURLSH* share = Shared::Get().share()) set(CURLOPT_SHARE, share);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);

  // Redirects are followed by Perform, one hop at a time.
  set(CURLOPT_FOLLOWLOCATION, 0L);

  // Only the object's own setting decides on a proxy; the environment is never consulted.
  set(CURLOPT_PROXY, proxy_.c_str());
  set(CURLOPT_NOPROXY, "");
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

  constexpr long kAuthSchemes = CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM;
  // Credentials for the server go only to the origin they were given for.
  if (serverUser_ && hop.firstOrigin) {
    set(CURLOPT_USERNAME, serverUser_->first.c_str());
    set(CURLOPT_PASSWORD, serverUser_->second.c_str());
    set(CURLOPT_HTTPAUTH, kAuthSchemes);
  }
  if (proxyUser_) {
    // Basic, sent with the first request to the proxy (and only to it). libcurl
    // percent-decodes proxy credentials, so they are escaped to arrive as written; when it
    // has to answer a demand first it decodes them a second time, which rules that out.
    std::string user = Escaped(easy, proxyUser_->first);
    std::string password = Escaped(easy, proxyUser_->second);
    set(CURLOPT_PROXYUSERNAME, user.c_str());
    set(CURLOPT_PROXYPASSWORD, password.c_str());
    set(CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
  }

  // Time-outs. Each phase is watched by the loop in Perform; libcurl's own connect bound
  // (resolving and connecting of every hop together) stands behind it.
  auto bounded = [](int ms) { return ms > 0 ? static_cast<long long>(ms) : 0LL; };
  for (int i = 0; i < 4; ++i) t.bounds[i] = timeouts_[i] > 0 ? timeouts_[i] : 0;
  long long connectBound = bounded(timeouts_[0]) && bounded(timeouts_[1])
                               ? bounded(timeouts_[0]) + bounded(timeouts_[1])
                               : LONG_MAX;
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<long long>(connectBound, LONG_MAX)));

  // Method and body.
  bool posting = false;
  if (hop.verb == "HEAD") {
    t.headRequest = true;
    set(CURLOPT_NOBODY, 1L);
  } else if (hop.verb == "GET" && body.empty()) {
    set(CURLOPT_HTTPGET, 1L);
  } else {
    posting = true;
    t.bodySize = static_cast<curl_off_t>(body.size());
    set(CURLOPT_POSTFIELDSIZE_LARGE, t.bodySize);
    set(CURLOPT_POSTFIELDS, body.data());
    if (hop.verb != "POST") set(CURLOPT_CUSTOMREQUEST, hop.verb.c_str());
  }

  // Request headers: the caller's, then removals of what libcurl would add on its own. The
  // caller's Authorization and Cookie go only to the first origin.
  bool hasExpect = false, hasContentType = false;
  std::string line;  // libcurl copies each line
  for (const auto& [name, value] : headers_) {
    if (!hop.firstOrigin && (AsciiIEquals(name, "Authorization") || AsciiIEquals(name, "Cookie")))
      continue;
    line.assign(name);
    if (value.empty()) {
      line += ';';
    } else {
      line += ": ";
      line += value;
    }
    bool forProxy = AsciiIEquals(name, "Proxy-Authorization");
    ok = ok && (forProxy ? proxyHeaders : headers).Append(line);
    hasExpect = hasExpect || AsciiIEquals(name, "Expect");
    hasContentType = hasContentType || AsciiIEquals(name, "Content-Type");
  }
  if (!hasExpect) ok = ok && headers.Append("Expect:");
  if (posting && !hasContentType) ok = ok && headers.Append("Content-Type:");
  set(CURLOPT_HTTPHEADER, headers.get());
  set(CURLOPT_PROXYHEADER, proxyHeaders.get());

  // Callbacks.
  set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  set(CURLOPT_HEADERDATA, &t);
  set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  set(CURLOPT_WRITEDATA, &t);
  set(CURLOPT_SOCKOPTFUNCTION, &Transfer::OnSocket);
  set(CURLOPT_SOCKOPTDATA, &t);
  set(CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
  set(CURLOPT_PREREQDATA, &t);
  return ok;
}

// Runs one transfer on the thread's multi handle under the phase bounds of t.
CURLcode RunTransfer(CURLM* multi, CURL* easy, Transfer& t) {
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
  t.Progress(Transfer::Phase::Resolving);
  CURLcode result = CURLE_OPERATION_TIMEDOUT;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    bool done = false;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
        result = msg->data.result;
        done = true;
      }
    }
    if (done) break;

    if (t.phase == Transfer::Phase::Sending) {
      curl_off_t sent = 0;
      curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
      if (sent != t.sent) {
        t.sent = sent;
        t.Progress(sent >= t.bodySize ? Transfer::Phase::Receiving : Transfer::Phase::Sending);
      }
    }
    auto now = Clock::now();
    auto deadline = t.Deadline();
    if (now >= deadline) break;  // the phase made no progress within its bound
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    int waitMs = static_cast<int>(std::clamp<long long>(left, 1, kMaxPollMs));
    if (curl_multi_poll(multi, nullptr, 0, waitMs, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  curl_multi_remove_handle(multi, easy);
  return result;
}

// The statuses whose Location names the resource to ask for instead; any other status that
// carries one (300, 304, 305) is the answer itself.
bool IsRedirect(long code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Scheme, host and port of a URL ("" when it can't be read), for telling origins apart.
std::string OriginOf(const std::string& url) {
  std::string origin;
  CURLU* u = curl_url();
  if (!u) return origin;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
      char* piece = nullptr;
      if (curl_url_get(u, part, &piece, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) != CURLUE_OK)
        continue;
      for (const char* c = piece; *c; ++c) origin += AsciiLower(*c);
      origin += ' ';
      curl_free(piece);
    }
  }
  curl_url_cleanup(u);
  return origin;
}

bool CurlRequest::Perform(std::string_view body) {
  std::lock_guard lock(mutex_);
  ClearResponse();
  if (!opened_) return false;
  ThreadEngine& engine = ThreadEngine::Get();
  CURLM* multi = engine.multi();
  if (!multi) return false;

  Hop hop{url_, verb_, body};
  // The opened URL's origin, read when the first redirect needs it.
  std::optional<std::string> firstOrigin;
  for (long redirects = 0;; ++redirects) {
    CURL* easy = engine.FreshEasy();
    if (!easy) return false;
    Transfer t;
    Slist headers, proxyHeaders;
    if (!Configure(easy, t, hop, headers, proxyHeaders)) return false;
    const CURLcode result = RunTransfer(multi, easy, t);
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    if (result != CURLE_OK) {
      if (t.bodyTooLarge) status_ = static_cast<int>(code);  // failed, but the status came in
      return false;
    }
    // The connection ended before the header block did.
    if (!t.HeadersComplete()) return false;

    // A redirect is followed unless switched off. One from HTTPS to plain HTTP is not: it
    // would carry the caller's headers in the clear, so its answer is the response.
    char* location = nullptr;
    std::string next;
    if (followRedirects_ && IsRedirect(code) &&
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
      next = location;
    if (!next.empty() && AsciiIStartsWith(hop.url, "https:") && !AsciiIStartsWith(next, "https:"))
      next.clear();
    if (next.empty()) {
      status_ = static_cast<int>(code);
      body_ = std::move(t.body);
      headerLines_ = std::move(t.headerLines);
      return true;
    }
    if (redirects == limits::kMaxRedirects) return false;
    // After a 303 every method but HEAD becomes GET without a body; after a 301 or 302 a
    // POST does. Any other request goes again as it was.
    if ((code == 303 && hop.verb != "HEAD") || ((code == 301 || code == 302) && hop.verb == "POST")) {
      hop.verb = "GET";
      hop.body = {};
    }
    hop.url = std::move(next);
    if (!firstOrigin) firstOrigin = OriginOf(url_);
    hop.firstOrigin = OriginOf(hop.url) == *firstOrigin;
  }
}

}  // namespace

std::shared_ptr<Request> NewCurlRequest() { return std::make_shared<CurlRequest>(); }

}  // namespace winhttp
