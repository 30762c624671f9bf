// Where the program asks for rates: the relay's address and "/latest.json". The page's host hands
// over its relay address at start (setRatesAddress), so one build of the core serves every host
// build; without it the address compiled into the core counts.
#pragma once

#include <string>
#include <string_view>

namespace cambrel {

const std::string& ratesEndpoint();

// "https://rates.example.com" (a trailing "/" is dropped) makes ratesEndpoint
// "https://rates.example.com/latest.json". Refuses, keeping the endpoint, anything but an HTTPS address
// without a query or fragment.
bool setRatesAddress(std::string_view address);

}  // namespace cambrel
