// HttpClient sends GET requests and answers later with the status and body. It never interprets
// the body, and it revalidates any cached copy with the server before using it ("no-cache").
#pragma once

#include "base/result.h"

#include <functional>
#include <string>

namespace cambrel {

struct HttpResponse {
  int status = 0;
  std::string body;
};

class HttpClient {
 public:
  using Done = std::function<void(Result<HttpResponse>)>;
  virtual ~HttpClient() = default;
  // `done` runs exactly once, later, on the caller's thread: with a response for any HTTP status,
  // with an error for network failures (no connection, TLS, a refusal by the page policy or CORS).
  virtual void get(const std::string& url, Done done) = 0;
};

}  // namespace cambrel
