// The relay's files beside the live table's latest.json (history/, series/), asked for an owner that
// may go before the answer comes: an answer that arrives after this object has gone is dropped, so
// the owner's callbacks may use the owner.
#pragma once

#include "services/http.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace cambrel {

// The relay's address of a file beside latest.json: "history/index.json" beside `endpoint`.
inline std::string relayFileUrl(std::string_view endpoint, std::string_view path) {
  constexpr std::string_view latest = "latest.json";
  if (endpoint.ends_with(latest)) endpoint.remove_suffix(latest.size());
  return std::string(endpoint) + std::string(path);
}

class RelayFiles {
 public:
  // `endpoint` is the store's live table's address, which its host may change; it and `http` must
  // outlive this object.
  RelayFiles(HttpClient& http, const std::string& endpoint) : http_(http), endpoint_(endpoint) {}
  RelayFiles(const RelayFiles&) = delete;
  RelayFiles& operator=(const RelayFiles&) = delete;

  // Asks for `path`; `answered` runs when the answer comes, if this object is still there.
  void get(std::string_view path, HttpClient::Done answered) {
    http_.get(relayFileUrl(endpoint_, path), [alive = std::weak_ptr<int>(alive_), answered = std::move(answered)](
                                                 Result<HttpResponse> response) {
      if (alive.lock()) answered(std::move(response));
    });
  }

 private:
  HttpClient& http_;
  const std::string& endpoint_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace cambrel
