/*
 * Turns an updater request into one call of the shared getter and the outcome back into a Result:
 * a response passes through as it is, a failure becomes one sentence.
 */
#include "host/updater/https_get.h"

#include <algorithm>
#include <utility>

namespace cambrel::updater {

Result<HttpsResponse> httpsGet(const HttpsRequest& request, const HttpsProgress& progress) {
  // The getter takes milliseconds. The connection limit never exceeds the whole: 60 s gives 60000
  // and 30000, 2 s gives 2000 twice.
  const net::HttpsLimits limits{request.maxBytes, request.timeoutSeconds * 1000,
                                std::min(request.timeoutSeconds, 30L) * 1000, 10};
  auto response = net::httpsGet({request.url, request.headers, request.userAgent, request.caBundle, limits,
                                 request.cancelled},
                                progress);
  if (response) return std::move(response).value();
  switch (response.error().failure) {
    case net::HttpsFailure::CannotStart: return Error{"could not start an HTTPS request"};
    case net::HttpsFailure::TooLarge:
      return Error{"the response is larger than the " + std::to_string(request.maxBytes) + " bytes allowed"};
    case net::HttpsFailure::Cancelled: return Error{"the request was cancelled"};
    case net::HttpsFailure::TimedOut:
      return Error{"the request timed out after " + std::to_string(request.timeoutSeconds) + " s"};
    // A transport failure keeps the getter's own message, which holds the detail.
    case net::HttpsFailure::Transport: break;
  }
  return Error{response.error().message};
}

}  // namespace cambrel::updater
