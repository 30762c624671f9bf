/*
 * Fetches one upstream source through the shared HTTPS getter and turns the outcome into either
 * the body or a short error text, which names the limit when the size cap or the time limit was
 * hit.
 */
#include "relay/https_fetch.h"

#include "base/version.h"
#include "net/https_get.h"

#include <utility>

namespace cambrel::relay {

Result<std::string> httpsFetch(const FetchRequest& request) {
  if (!request.url.starts_with("https://")) return Error{"not an https address"};
  const net::HttpsLimits limits{request.maxBytes, request.timeoutMs, request.timeoutMs, 5};
  auto response = net::httpsGet(
      {request.url, {}, "cambrel-relay/" + std::string(kProgramVersion), request.caBundle, limits, {}});
  if (!response) {
    switch (response.error().failure) {
      case net::HttpsFailure::CannotStart: return Error{"cannot start a request"};
      case net::HttpsFailure::TooLarge: return Error{"larger than " + std::to_string(request.maxBytes) + " bytes"};
      case net::HttpsFailure::TimedOut: return Error{"timed out after " + std::to_string(request.timeoutMs) + " ms"};
      // These two have no wording of their own and leave the switch for the getter's message
      // below.
      case net::HttpsFailure::Cancelled:
      case net::HttpsFailure::Transport: break;
    }
    return Error{response.error().message};
  }
  // A 3xx status that still arrives here is an error too: 304 gives "HTTP 304".
  if (response->status < 200 || response->status > 299) return Error{"HTTP " + std::to_string(response->status)};
  return std::move(response).value().body;
}

}  // namespace cambrel::relay
