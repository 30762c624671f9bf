// One HTTPS GET for the updater: the shared getter (net/https_get.h) with the updater's limits (at most
// ten redirects, a connection within 30 s) and its failures worded for its log. It blocks, so callers
// run it off the main thread. It knows nothing of manifests or signatures.
#pragma once

#include "base/result.h"
#include "net/https_get.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cambrel::updater {

struct HttpsRequest {
  std::string url;
  std::vector<std::string> headers;  // "Accept: application/json"
  std::string userAgent;
  // A CA bundle to trust instead of the system's; only test builds set one.
  std::optional<std::string> caBundle;
  std::size_t maxBytes = 64 * 1024;
  long timeoutSeconds = 30;
  // Polled while the transfer runs (about every second, and per chunk); true ends it with an error.
  std::function<bool()> cancelled;
};

using HttpsResponse = net::HttpsResponse;
using HttpsProgress = net::HttpsProgress;

// Fails for transport errors, a body above maxBytes, the time limit and cancellation; any HTTP status is a
// response.
Result<HttpsResponse> httpsGet(const HttpsRequest& request, const HttpsProgress& progress = {});

}  // namespace cambrel::updater
