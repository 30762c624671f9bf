// One HTTPS GET with the guards a program that fetches from the internet needs: HTTPS only (also
// after redirects), certificate and host checks always on, a size cap, time limits and a bounded
// number of redirects. It blocks, so callers run it off the main thread. It knows nothing of what
// it fetches; the updater and the rates relay each word its failures for their own logs.
#pragma once

#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sockaddr;

namespace cambrel::net {

struct HttpsLimits {
  std::size_t maxBytes = 64 * 1024;
  long timeoutMs = 30000;         // the whole transfer
  long connectTimeoutMs = 30000;  // the connection alone
  long maxRedirects = 10;
};

// Where a redirect may lead: any HTTPS address (a download moved to a mirror), or only the first
// address's own origin (a data source, whose answer must come from the host it was asked).
enum class RedirectPolicy { AnyHttps, SameOrigin };

// Which addresses a connection may reach. PublicOnly refuses loopback, link-local, private and other
// special ranges after name resolution, so that a name or a redirect cannot point the request at the
// machine itself or its network; an address written as the first URL's host stays allowed, as whoever
// wrote it chose it.
enum class AddressPolicy { Any, PublicOnly };

// True for an address on the public internet (IPv4 or IPv6, v4-mapped read as IPv4).
bool isPublicAddress(const struct sockaddr* address);

struct HttpsGetRequest {
  std::string url;
  std::vector<std::string> headers;  // "Accept: application/json"
  std::string userAgent;
  // A CA bundle to trust instead of the system's; only test builds and test relays set one.
  std::optional<std::string> caBundle;
  HttpsLimits limits;
  // Polled while the transfer runs (about every second, and per chunk); true ends it with an error.
  std::function<bool()> cancelled;
  RedirectPolicy redirects = RedirectPolicy::AnyHttps;
  AddressPolicy addresses = AddressPolicy::Any;
};

struct HttpsResponse {
  long status = 0;
  std::string body;
};

// Called for a 2xx response only: once before the first chunk (with Content-Length when the server
// sent one), then per chunk.
struct HttpsProgress {
  std::function<void(std::optional<std::uint64_t> contentLength)> started;
  std::function<void(std::size_t chunkLength)> chunk;
  // After the last chunk of a complete 2xx body; httpsGet leaves it to its caller, which may still
  // have work to do before it counts the transfer as finished.
  std::function<void()> finished;
};

enum class HttpsFailure {
  CannotStart,  // no request could be made
  TooLarge,     // the body passed limits.maxBytes
  TimedOut,
  Cancelled,
  Transport,    // anything else: refused, unreachable, a certificate, a plain-HTTP redirect...
};

// What went wrong in a Transport failure, for callers that must word it themselves rather than
// pass the transport's text on.
enum class TransportCause { Other, Resolve, Connect, Tls, Redirect, Address };

struct HttpsError {
  HttpsFailure failure = HttpsFailure::Transport;
  std::string message;  // the transport's own words for Transport, empty otherwise
  TransportCause cause = TransportCause::Other;
};

// Any HTTP status is a response; what fails is the transfer.
Result<HttpsResponse, HttpsError> httpsGet(const HttpsGetRequest& request, const HttpsProgress& progress = {});

}  // namespace cambrel::net
