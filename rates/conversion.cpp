/*
 * Converts through a quotient of amount over source rate: the Conversion constructor computes it
 * once, and to() multiplies it by a target rate. convert() is the one-target use of the same path,
 * and toStoredAmount rounds a result for keeping.
 */
#include "rates/conversion.h"

namespace cambrel {

std::optional<Decimal> convert(const Decimal& amount, std::string_view from, std::string_view to, const RatesMap& rates) {
  // The temporary lives until to() has returned its own Decimal, so its references do not dangle.
  return Conversion(amount, from, rates).to(to);
}

// The amount, the characters of from and the rates are borrowed, and must outlive the object.
Conversion::Conversion(const Decimal& amount, std::string_view from, const RatesMap& rates)
    : amount_(amount), from_(from), rates_(rates), source_(rates.find(from)) {
  if (source_ != nullptr && source_->rate != 0 && source_->decimal) {
    // An exact quotient, as from a source rate of 1, ends in zeros that would make every product wide.
    if (auto quotient = amount.div(*source_->decimal)) quotient_ = quotient->trimmed();
  }
}

std::optional<Decimal> Conversion::to(std::string_view code) const {
  const RatesMap::Entry* target = rates_.find(code);
  if (source_ == nullptr || target == nullptr || source_->rate == 0 || target->rate == 0) return std::nullopt;
  // Skips the quotient, whose 20 places would cut a longer amount.
  if (code == from_) return amount_;
  if (!quotient_ || !target->decimal) return std::nullopt;
  return quotient_->times(*target->decimal);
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
