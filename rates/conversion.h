// Conversion of amounts between currencies through a rates table, the minor-unit digits of each
// currency, and the rounding of an amount into the plain text the state keeps. Nothing here formats
// for display (see formatting.h).
#pragma once

#include "engine/decimal.h"
#include "rates/rates_map.h"
#include "services/locale.h"

#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

// No value when either rate is missing or zero, even from a code into itself. The same code gives
// the amount unchanged; otherwise amount / from (20 places, half up) × to, exactly: 100 EUR is
// 111.65848582160547037254 USD with the built-in table. Not rounded to the target's digits.
std::optional<Decimal> convert(const Decimal& amount, std::string_view from, std::string_view to, const RatesMap& rates);

// convert() of one amount from one currency into many: the same results, with amount / from divided
// once rather than for every target.
class Conversion {
 public:
  Conversion(const Decimal& amount, std::string_view from, const RatesMap& rates);
  std::optional<Decimal> to(std::string_view code) const;

 private:
  const Decimal& amount_;
  std::string_view from_;
  const RatesMap& rates_;
  const RatesMap::Entry* source_;
  std::optional<Decimal> quotient_;  // none when the source rate is missing or has no decimal
};

// CLDR's digits for the code (0 for JPY, 3 for KWD, 4 for CLF), 2 when the locale service refuses
// it. Asked once per code and kept for the life of the process: the answer is English-only and the
// locale data does not change while the program runs.
int fractionDigits(std::string_view code, LocaleService& locale);

// Rounded half up to the currency's digits, plain: "111.66", "2.5" (trailing zeros go), "0" for
// -0.004, no exponent at any size. Always a valid expression.
std::string toStoredAmount(const Decimal& value, std::string_view code, LocaleService& locale);

}  // namespace cambrel
