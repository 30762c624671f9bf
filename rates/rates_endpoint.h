// Where the program asks for rates: the relay's address and "/latest.json". The page's host hands
// over its relay address at start, which the page's store keeps (AppStore::setRatesAddress), so one
// build of the core serves every host build; without it the address compiled into the core counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

// The compiled relay's endpoint.
const std::string& ratesEndpoint();

// "https://rates.example.com" (a trailing "/" is dropped) gives "https://rates.example.com/latest.json";
// anything but an HTTPS address without a query or fragment gives none.
std::optional<std::string> ratesEndpointFor(std::string_view address);

}  // namespace cambrel
