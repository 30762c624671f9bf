// RatesDocument is the exchange-rate table as the relay sends it and the saved state keeps it: its
// members, and its form as JSON, read back only when it passes the check (isValidRates). The table
// compiled into the program is rates/built_in_rates.h, the relay's address rates/rates_endpoint.h and
// the asking rates/fetch_rates.h.
#pragma once

#include "base/fields.h"
#include "rates/rates_map.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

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
  f("base", d.base), f("updatedAt", d.updatedAt), f("source", omittedWhenEmpty(d.source)),
      f("sourceUrl", omittedWhenEmpty(d.sourceUrl)), f("rates", d.rates ? *d.rates : emptyRates());
}

using RatesDocumentPtr = std::shared_ptr<const RatesDocument>;

// The most rates a table may hold; the world has fewer than 200 currencies.
inline constexpr std::size_t kMaxRatesEntries = 1000;

// `base` "USD", `updatedAt` a string, `rates` an object of at most kMaxRatesEntries members whose USD
// is exactly 1 and whose every value is a finite number above 0. Nothing else is looked at.
bool isValidRates(const nlohmann::ordered_json& value);

// No value unless isValidRates holds. The table keeps only the entries whose code is a currency code
// (base/currency_code.h), so that nothing downstream offers a code the store refuses.
std::optional<RatesDocument> ratesDocumentFromJson(const nlohmann::ordered_json& value);
nlohmann::ordered_json toJson(const RatesDocument& document);

}  // namespace cambrel
