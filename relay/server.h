// RelayServer serves the published folder over HTTP with libsoup's SoupServer: GET (and HEAD) of
// /latest.json and /history/YYYY-MM-DD.json with a strong ETag, Cache-Control: no-cache and a 304 for
// a matching If-None-Match; CORS headers for the configured origins only; /healthz with the table's
// age and each source's state. Anything else is 404. It runs on the thread-default main context and
// never fetches: the rounds that feed it report through recordRound.
#pragma once

#include "base/result.h"
#include "relay/config.h"
#include "relay/round.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace cambrel::relay {

struct ListenOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
  // Both or neither: PEM files for serving HTTPS directly instead of behind a proxy.
  std::string tlsCertificate;
  std::string tlsKey;
};

class RelayServer {
 public:
  RelayServer(RelayConfig config, std::filesystem::path dir, NowFunction now = wallClockMs);
  ~RelayServer();
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // The port listened on.
  Result<int> listen(const ListenOptions& options);

  // After each round, on the server's main context.
  void recordRound(const RoundReport& report);
  std::string healthJson() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace cambrel::relay
