// `cambrel-relay serve`: a round at once, then one every intervalMinutes (with up to a tenth of jitter,
// so that many relays do not ask their sources in step), while RelayServer serves the folder on its
// own threads. Ends on SIGINT or SIGTERM; exits non-zero when it cannot serve.
#pragma once

#include "relay/config.h"
#include "relay/server.h"

#include <filesystem>

namespace cambrel::relay {

int runServe(const RelayConfig& config, const std::filesystem::path& dir, const ListenOptions& listen);

}  // namespace cambrel::relay
