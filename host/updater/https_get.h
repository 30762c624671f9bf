// One HTTPS GET for the updater, with the guards a download from the internet needs: HTTPS only (also
// after redirects), certificate and host checks always on, a size cap and time limits. It blocks, so
// callers run it off the main thread. It knows nothing of manifests or signatures.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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

// Fails for transport errors, a body above maxBytes, the time limit and cancellation; any HTTP status is a
// response.
Result<HttpsResponse> httpsGet(const HttpsRequest& request, const HttpsProgress& progress = {});

}  // namespace cambrel::updater
