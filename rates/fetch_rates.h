// Asking the relay for rates: one GET, and the check that turns its answer into a document or a
// failure. It decides nothing about which table is newer: that is the refresh action's job.
#pragma once

#include "base/result.h"
#include "rates/rates_document.h"
#include "services/http.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace cambrel {

// A relay's answer larger than this is refused unread; today's table is about 4 KiB.
inline constexpr std::size_t kMaxRatesBytes = 1u << 20;

// The relay's answer as a document, or the failure of the check: "Rates request failed (503)" for a
// status outside 200 to 299, "Rates response is too large" past kMaxRatesBytes, "Rates response is
// not JSON", "Rates file is invalid".
Result<RatesDocument> ratesFromResponse(int status, std::string_view body);

// One GET of `url`; `done` gets the checked document or the failure (network ones included).
void fetchRates(HttpClient& http, const std::string& url, std::function<void(Result<RatesDocument>)> done);

}  // namespace cambrel
