/*
 * Forms the URL of the relay's latest.json, from the compiled address or from one given at run
 * time.
 */
#include "rates/rates_endpoint.h"

namespace cambrel {

const std::string& ratesEndpoint() {
  static const std::string endpoint = std::string(CAMBREL_RATES_URL) + "/latest.json";
  return endpoint;
}

std::optional<std::string> ratesEndpointFor(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  while (address.ends_with('/')) address.remove_suffix(1);
  if (!address.starts_with(scheme) || address.size() == scheme.size()) return std::nullopt;
  const std::string_view rest = address.substr(scheme.size());
  if (rest.find_first_of("?#\\ \t\r\n") != std::string_view::npos || rest.front() == '/') return std::nullopt;
  return std::string(address) + "/latest.json";
}

}  // namespace cambrel
