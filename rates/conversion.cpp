#include "rates/conversion.h"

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
  const auto digits = locale.currencyDigits(code);
  return digits.ok() ? *digits : 2;
}

std::string toStoredAmount(const Decimal& value, std::string_view code, LocaleService& locale) {
  const Decimal rounded = value.round(fractionDigits(code, locale));
  if (rounded.isZero()) return "0";
  return rounded.toFixed();
}

}  // namespace cambrel
