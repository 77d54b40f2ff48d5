// The HTTP request object and the COM-style holder it is reached through.
//
// A request object makes one exchange at a time: SetTimeouts and SetProxy configure it, Open
// prepares a request, Option / SetCredentials / SetRequestHeader refine it, Send performs it,
// and ResponseBody / GetAllResponseHeaders / Status read the answer. Every member reports
// failure by its result only: a failed call changes nothing, and a read that has nothing to
// give returns the empty value of its kind. Nothing here throws.
#pragma once

#include <memory>

#include "platform/runtime/types.h"

namespace winhttp {

// The ProgID that CreateObject knows.
inline constexpr const char* kRequestProgId = "WinHttp.WinHttpRequest.5.1";

// First argument of SetProxy.
inline constexpr int kProxySettingDefault = 0;  // no proxy configured anywhere: direct
inline constexpr int kProxySettingDirect = 1;
inline constexpr int kProxySettingProxy = 2;    // the server argument names the proxy

// Third argument of SetCredentials.
inline constexpr int kCredentialsForServer = 0;
inline constexpr int kCredentialsForProxy = 1;

// Index of Option that switches redirect following (value 0: off; otherwise on). Only the
// Location of a 301, 302, 303, 307 or 308 is followed, and never from HTTPS to plain HTTP:
// otherwise the answer that carries it is the response.
inline constexpr int kOptionEnableRedirects = 6;

// Limits of the layer: what a server or a caller can make it do.
namespace limits {
inline constexpr long kMaxRedirects = 10;
// Largest response body kept. Real pages are under 1 MB and pictures under 2 MB; a body past
// this ends the exchange as a failed one: no body, the status that was received. So does a
// Content-Length past it, as soon as the header block ends (unless no body follows: a HEAD
// request, a 204 or a 304). A Content-Length up to it is trusted for reserving the body.
inline constexpr long long kMaxBodyBytes = 32LL << 20;
// Largest amount of status lines, header lines and trailers of one request's answers (real
// ones are under 8 KB); past it the exchange fails.
inline constexpr long long kMaxHeaderBytes = 256LL << 10;
// Idle connections kept per thread for reuse.
inline constexpr long kMaxIdleConnectionsPerThread = 8;
// Time-outs of a new object (milliseconds), until SetTimeouts changes them.
inline constexpr int kDefaultResolveMs = 60000;
inline constexpr int kDefaultConnectMs = 60000;
inline constexpr int kDefaultSendMs = 30000;
inline constexpr int kDefaultReceiveMs = 30000;
}  // namespace limits

// The members of a request object. The built-in one runs over libcurl; tests substitute
// their own through SetObjectFactory.
class Request {
 public:
  virtual ~Request() = default;

  // Bounds in milliseconds for resolving the host, connecting (TCP and TLS), sending each
  // piece of the request and waiting for each piece of the response; 0 or less: unbounded.
  virtual bool SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) = 0;
  // setting kProxySettingProxy: requests go through server ("host:port"); the other
  // settings go direct. bypass is not used.
  virtual bool SetProxy(int setting, const rt::GbkText& server, const rt::GbkText& bypass) = 0;
  // Prepares a request; only synchronous requests (async false) over http and https.
  virtual bool Open(const rt::GbkText& verb, const rt::GbkText& url, bool async) = 0;
  // Writes the indexed property Option(index) := value.
  virtual bool SetOption(int index, int value) = 0;
  virtual bool SetCredentials(const rt::GbkText& user, const rt::GbkText& password,
                              int flags) = 0;
  virtual bool SetRequestHeader(const rt::GbkText& name, const rt::GbkText& value) = 0;
  // Performs the exchange; returns when the response is in or the exchange has failed.
  virtual bool Send(const rt::GbkText& body) = 0;
  virtual bool Send(const rt::Bytes& body) = 0;
  virtual rt::Bytes ResponseBody() = 0;
  // ResponseBody for a holder that is about to release the last reference: the object may
  // hand over its own copy instead of duplicating it.
  virtual rt::Bytes TakeResponseBody() { return ResponseBody(); }
  // The final response's header lines, "Name: value", joined by CR LF, as GBK text: each line
  // read as GBK and written back (a byte that starts no character is "?"). A bare LF ends a
  // line as CR LF does, a bare CR inside a line becomes a space, and an answer with a zero
  // byte in a header line is a failed exchange; so is one whose header block is cut off or
  // whose Content-Length is not one decimal number. Trailers of a chunked body are not
  // among the lines.
  virtual rt::GbkText GetAllResponseHeaders() = 0;
  virtual int Status() = 0;
};

// A variable holding at most one reference to a request object. A copy adds a reference,
// Clear (or the end of the variable) releases its own; every member call on an empty holder
// fails, and reads give the empty value.
class ComObject {
 public:
  ComObject() = default;
  explicit ComObject(std::shared_ptr<Request> object) : object_(std::move(object)) {}

  bool Empty() const { return object_ == nullptr; }
  void Clear() { object_.reset(); }

  bool SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) const {
    return object_ && object_->SetTimeouts(resolveMs, connectMs, sendMs, receiveMs);
  }
  bool SetProxy(int setting, const rt::GbkText& server, const rt::GbkText& bypass = {}) const {
    return object_ && object_->SetProxy(setting, server, bypass);
  }
  bool Open(const rt::GbkText& verb, const rt::GbkText& url, bool async = false) const {
    return object_ && object_->Open(verb, url, async);
  }
  bool SetOption(int index, int value) const {
    return object_ && object_->SetOption(index, value);
  }
  bool SetCredentials(const rt::GbkText& user, const rt::GbkText& password, int flags) const {
    return object_ && object_->SetCredentials(user, password, flags);
  }
  bool SetRequestHeader(const rt::GbkText& name, const rt::GbkText& value) const {
    return object_ && object_->SetRequestHeader(name, value);
  }
  bool Send(const rt::GbkText& body = {}) const { return object_ && object_->Send(body); }
  bool Send(const rt::Bytes& body) const { return object_ && object_->Send(body); }
  rt::Bytes ResponseBody() const { return object_ ? object_->ResponseBody() : rt::Bytes(); }
  // ResponseBody, moved out of the object when this holder has the only reference to it
  // (nobody can read the body again); otherwise a copy as ResponseBody gives it.
  rt::Bytes TakeResponseBody() const {
    if (!object_) return rt::Bytes();
    return object_.use_count() == 1 ? object_->TakeResponseBody() : object_->ResponseBody();
  }
  rt::GbkText GetAllResponseHeaders() const {
    return object_ ? object_->GetAllResponseHeaders() : rt::GbkText();
  }
  int Status() const { return object_ ? object_->Status() : 0; }

  // The object itself, for tests that look behind the holder.
  Request* get() const { return object_.get(); }

 private:
  std::shared_ptr<Request> object_;
};

// Sets up the COM library on the calling thread; calls nest. Returns 0 for the first call on
// a thread and 1 for a nested one. reserved must be null.
long CoInitialize(void* reserved);
// Undoes one CoInitialize of the calling thread; without one it does nothing.
void CoUninitialize();

// A new object of progId, or an empty holder: when the calling thread has not set up COM,
// when progId is unknown, or when the object can't be made.
ComObject CreateObject(const rt::GbkText& progId);

// Replaces how CreateObject makes objects once COM is set up on the thread (tests install a
// recording fake); null restores the built-in request object. Not to be changed while other
// threads create objects.
using ObjectFactory = ComObject (*)(const rt::GbkText& progId);
void SetObjectFactory(ObjectFactory factory);

// A new request object over libcurl, not through COM.
std::shared_ptr<Request> NewCurlRequest();

}  // namespace winhttp
