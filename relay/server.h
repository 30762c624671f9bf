// RelayServer serves the published folder over HTTP(S) with libmicrohttpd, built to face the internet
// on its own: epoll with a pool of threads (poll() with one), a cap on connections in all and per client address, an
// idle timeout and a time limit for a request's headers, a real listen backlog and strict framing (a request whose length is ambiguous gets
// 400 and the connection is closed). GET (and HEAD) of the routes in routes.h with a strong ETag,
// their Cache-Control and a 304 for a matching If-None-Match; CORS headers for the configured origins
// only; /healthz with the table's age and each source's state. Anything else is 404. It never
// fetches: the rounds that feed it report through recordRound, from any thread.
#pragma once

#include "base/result.h"
#include "relay/config.h"
#include "relay/round.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace cambrel::relay {

struct ListenOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
  // Both or neither: PEM files for serving HTTPS directly instead of behind a proxy.
  std::string tlsCertificate;
  std::string tlsKey;
  unsigned threads = 0;              // 0: one per processor
  unsigned maxConnections = 4096;    // lowered to what the descriptor limit leaves room for
  unsigned maxPerAddress = 64;       // 0: no cap per client address
  unsigned idleTimeoutSeconds = 5;   // a client that sends nothing for this long is closed
  unsigned requestSeconds = 10;      // and one whose request has not all come after this long
  unsigned listenBacklog = 1024;
};

class RelayServer {
 public:
  RelayServer(RelayConfig config, std::filesystem::path dir, NowFunction now = wallClockMs);
  ~RelayServer();
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // Starts serving on threads of its own; the port listened on.
  Result<int> listen(const ListenOptions& options);
  // How many connections it takes at once, after the descriptor limit had its say.
  unsigned connectionLimit() const;

  void recordRound(const RoundReport& report);
  std::string healthJson() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace cambrel::relay
