/*
 * Holds the one address that rates are asked from: the compiled one until an address that passes
 * the checks replaces it.
 */
#include "rates/rates_endpoint.h"

namespace cambrel {
namespace {

std::string& endpointSlot() {
  static std::string endpoint = std::string(CAMBREL_RATES_URL) + "/latest.json";
  return endpoint;
}

}  // namespace

const std::string& ratesEndpoint() { return endpointSlot(); }

bool setRatesAddress(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  while (address.ends_with('/')) address.remove_suffix(1);
  if (!address.starts_with(scheme) || address.size() == scheme.size()) return false;
  const std::string_view rest = address.substr(scheme.size());
  if (rest.find_first_of("?#\\ \t\r\n") != std::string_view::npos || rest.front() == '/') return false;
  endpointSlot() = std::string(address) + "/latest.json";
  return true;
}

}  // namespace cambrel
