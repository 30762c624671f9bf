// One HTTPS GET of an upstream source with the source's guards, through the shared getter
// (net/https_get.h): https only, redirects only within the source's own origin, only public addresses
// (unless the configured URL names the address itself), the system's trust store (or the configured
// test CA), a time limit and a size cap. It blocks; a round runs one per source on its own thread. It
// knows nothing of formats.
#pragma once

#include "base/result.h"

#include <cstddef>
#include <optional>
#include <string>

namespace cambrel::relay {

struct FetchRequest {
  std::string url;
  long timeoutMs = 20000;
  std::size_t maxBytes = 2 * 1024 * 1024;
  std::optional<std::string> caBundle;
};

// The body of a 2xx answer; anything else is an error in a few fixed words ("timeout", "TLS",
// "HTTP 503", "redirect refused"...), never the transport's own text: /healthz shows it to anyone,
// and a message that differed with what answered at an address would tell them what is there.
Result<std::string> httpsFetch(const FetchRequest& request);

}  // namespace cambrel::relay
