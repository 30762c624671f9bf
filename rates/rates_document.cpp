/*
 * Turns the rates JSON into a RatesDocument and back. Reading runs the whole check first and only
 * then copies members out, so a document is either refused outright or built from values whose
 * types are already known.
 */
#include "rates/rates_document.h"

#include "base/currency_code.h"
#include "rates/json_writer.h"

#include <cmath>
#include <utility>
#include <vector>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;

// A missing member and one that is not a string both give no value, so an odd "source" never costs
// the document its rates.
std::optional<std::string> optionalString(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

bool isValidRates(const Json& value) {
  if (!value.is_object()) return false;
  auto base = value.find("base");
  if (base == value.end() || !base->is_string() || base->get_ref<const std::string&>() != "USD") return false;
  auto updatedAt = value.find("updatedAt");
  if (updatedAt == value.end() || !updatedAt->is_string()) return false;
  auto rates = value.find("rates");
  if (rates == value.end() || !rates->is_object() || rates->size() > kMaxRatesEntries) return false;
  auto usd = rates->find("USD");
  if (usd == rates->end() || !usd->is_number() || usd->get<double>() != 1.0) return false;
  // One bad entry refuses the whole table, even under a key that ratesDocumentFromJson would drop:
  // a rate of 0, -2 or "1.1" is enough.
  for (const auto& [code, rate] : rates->items()) {
    if (!rate.is_number()) return false;
    const double x = rate.get<double>();
    if (!std::isfinite(x) || !(x > 0)) return false;
  }
  return true;
}

std::optional<RatesDocument> ratesDocumentFromJson(const Json& value) {
  // Must come first: the at() and get() calls below throw on a missing member or a wrong type.
  if (!isValidRates(value)) return std::nullopt;
  const Json& rates = value.at("rates");
  std::vector<std::pair<std::string, double>> pairs;
  pairs.reserve(rates.size());
  for (const auto& [code, rate] : rates.items()) {
    if (isCurrencyCode(code)) pairs.emplace_back(code, rate.get<double>());
  }
  return RatesDocument{
      value.at("base").get<std::string>(),
      value.at("updatedAt").get<std::string>(),
      optionalString(value, "source"),
      optionalString(value, "sourceUrl"),
      std::make_shared<const RatesMap>(pairs),
  };
}

// Whole rates come out as JSON integers ("1", not "1.0"), as the relay writes them.
Json toJson(const RatesDocument& document) { return fieldsJson(document); }

}  // namespace cambrel
