/*
 * Makes one blocking GET through the shared getter with the request's limits, and reduces each
 * failure to a fixed phrase. The getter's own error text is never passed on, so a new failure kind
 * needs its own words here.
 */
#include "relay/https_fetch.h"

#include "base/version.h"
#include "net/https_get.h"

#include <utility>

namespace cambrel::relay {

Result<std::string> httpsFetch(const FetchRequest& request) {
  // Checked before anything is sent; the comparison is case-sensitive, so the scheme must be in
  // lower case.
  if (!request.url.starts_with("https://")) return Error{"not an https address"};
  const net::HttpsLimits limits{request.maxBytes, request.timeoutMs, request.timeoutMs, 5};
  net::HttpsGetRequest get{request.url, {}, "cambrel-relay/" + std::string(kProgramVersion), request.caBundle, limits, {}};
  get.redirects = net::RedirectPolicy::SameOrigin;
  get.addresses = net::AddressPolicy::PublicOnly;
  auto response = net::httpsGet(get);
  if (!response) {
    switch (response.error().failure) {
      case net::HttpsFailure::CannotStart: return Error{"cannot start a request"};
      case net::HttpsFailure::TooLarge: return Error{"too large"};
      case net::HttpsFailure::TimedOut: return Error{"timeout"};
      // These two say too little by themselves, so they fall through to the cause below, and a
      // cause without its own phrase ends as "transfer failed".
      case net::HttpsFailure::Cancelled:
      case net::HttpsFailure::Transport: break;
    }
    switch (response.error().cause) {
      case net::TransportCause::Resolve: return Error{"cannot resolve"};
      case net::TransportCause::Connect: return Error{"cannot connect"};
      case net::TransportCause::Tls: return Error{"TLS"};
      case net::TransportCause::Redirect: return Error{"redirect refused"};
      case net::TransportCause::Address: return Error{"address refused"};
      case net::TransportCause::Other: break;
    }
    return Error{"transfer failed"};
  }
  // The getter reports any completed answer as a success, so the status is judged here: 304
  // becomes "HTTP 304".
  if (response->status < 200 || response->status > 299) return Error{"HTTP " + std::to_string(response->status)};
  return std::move(response).value().body;
}

}  // namespace cambrel::relay
