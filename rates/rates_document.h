// RatesDocument is the exchange-rate table as the relay sends it and the saved state keeps it.
// This file reads and writes it as JSON, checks a fetched one (isValidRates), turns a relay's answer
// into a document or a failure, and holds the table compiled into the program (builtInRates).
// It decides nothing about which table is newer: that is the refresh action's job.
#pragma once

#include "base/fields.h"
#include "base/result.h"
#include "rates/rates_map.h"
#include "services/http.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

struct RatesDocument {
  std::string base;
  // ISO 8601 as sent ("2026-10-31T00:02:31.000Z"); read as a time only where compared or shown.
  std::string updatedAt;
  // Absent in some documents; kept absent so that a saved document reads back as it came.
  std::optional<std::string> source;
  std::optional<std::string> sourceUrl;
  RatesTable rates;
};

// The members in the order the relay, the saved record and the page write them: toJson, the saved
// record's writer and the page's value follow this visitor. An absent source stays absent.
template <class F>
void fields(const RatesDocument& d, F&& f) {
  static const RatesMap kNoRates;
  f("base", d.base), f("updatedAt", d.updatedAt), f("source", omittedWhenEmpty(d.source)),
      f("sourceUrl", omittedWhenEmpty(d.sourceUrl)), f("rates", d.rates ? *d.rates : kNoRates);
}

using RatesDocumentPtr = std::shared_ptr<const RatesDocument>;

// The table that ships with the program: USD first, then 165 codes in alphabetical order. The same
// object on every call.
const RatesDocumentPtr& builtInRates();

// A relay's answer larger than this is refused unread; today's table is about 4 KiB.
inline constexpr std::size_t kMaxRatesBytes = 1u << 20;
// The most rates a table may hold; the world has fewer than 200 currencies.
inline constexpr std::size_t kMaxRatesEntries = 1000;

// `base` "USD", `updatedAt` a string, `rates` an object of at most kMaxRatesEntries members whose USD
// is exactly 1 and whose every value is a finite number above 0. Nothing else is looked at.
bool isValidRates(const nlohmann::ordered_json& value);

// No value unless isValidRates holds.
std::optional<RatesDocument> ratesDocumentFromJson(const nlohmann::ordered_json& value);
nlohmann::ordered_json toJson(const RatesDocument& document);

// The relay's answer as a document, or the failure of the check: "Rates request failed (503)" for a
// status outside 200 to 299, "Rates response is too large" past kMaxRatesBytes, "Rates response is
// not JSON", "Rates file is invalid".
Result<RatesDocument> ratesFromResponse(int status, std::string_view body);

// The relay's address and "/latest.json". The page's host hands over its relay address at start
// (setRatesAddress), so one build of the core serves every host build; without it the address compiled
// into the core counts.
const std::string& ratesEndpoint();

// "https://rates.example.com" (a trailing "/" is dropped) makes ratesEndpoint
// "https://rates.example.com/latest.json". Refuses, keeping the endpoint, anything but an HTTPS address
// without a query or fragment.
bool setRatesAddress(std::string_view address);

// One GET of `url`; `done` gets the checked document or the failure (network ones included).
void fetchRates(HttpClient& http, const std::string& url, std::function<void(Result<RatesDocument>)> done);

}  // namespace cambrel
