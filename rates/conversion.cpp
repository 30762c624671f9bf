#include "rates/conversion.h"

#include <unordered_map>

namespace cambrel {

std::optional<Decimal> convert(const Decimal& amount, std::string_view from, std::string_view to, const RatesMap& rates) {
  const RatesMap::Entry* source = rates.find(from);
  const RatesMap::Entry* target = rates.find(to);
  if (source == nullptr || target == nullptr || source->rate == 0 || target->rate == 0) return std::nullopt;
  if (from == to) return amount;
  if (!source->decimal || !target->decimal) return std::nullopt;
  auto quotient = amount.div(*source->decimal);
  if (!quotient) return std::nullopt;
  return quotient->times(*target->decimal);
}

int fractionDigits(std::string_view code, LocaleService& locale) {
  // One script thread uses the core, as in the page; nothing else touches this.
  static std::unordered_map<std::string, int> cache;
  std::string key(code);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto digits = locale.currencyDigits(code);
  const int answer = digits.ok() && *digits >= 0 ? *digits : 2;
  cache.emplace(std::move(key), answer);
  return answer;
}

std::string toStoredAmount(const Decimal& value, std::string_view code, LocaleService& locale) {
  const Decimal rounded = value.round(fractionDigits(code, locale));
  if (rounded.isZero()) return "0";
  return rounded.toFixed();
}

}  // namespace cambrel
