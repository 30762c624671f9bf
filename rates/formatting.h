// Display texts of numbers: amounts in the user's locale, the expression being typed, the age of
// the rates table (always English) and rates in the rate editor. State never holds these texts;
// they are made afresh for each drawing from the plain forms.
#pragma once

#include "engine/decimal.h"
#include "services/locale.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

// The currency's digits d, or for magnitudes between 0 and 1 up to 8 places so that at least four
// significant digits show (0.012345 USD is "0.01235"); zeros beyond the d-th place are dropped.
// Exact at any length, grouped as the locale groups (1234 stays "1234" in Spanish). A negative value
// keeps its sign when rounding makes it zero: -0.000000001 USD is "-0.00".
std::string formatAmount(const Decimal& value, std::string_view code, LocaleService& locale);

// The steps of formatAmount before the locale: the rounded plain numeral and the fraction digits to
// show (at least `minFraction`, at most `maxFraction`). The page's module formats it without
// copying the text back and forth.
struct AmountDigits {
  std::string numeral;
  int minFraction = 0;
  int maxFraction = 0;
};
AmountDigits amountDigits(const Decimal& value, std::string_view code, LocaleService& locale);

// The locale's decimal separator, "." when it has none.
std::string localeSeparators(LocaleService& locale);

// "1234.5*3" is "1,234.5 × 3" in English; signs stay bare ("2*-3" is "2 × −3"); digits after the
// point are shown as typed ("12." ends in the separator). A text the tokenizer refuses comes back as
// it is.
std::string formatExpression(std::string_view expression, LocaleService& locale);

// "just now", "5 minutes ago", "1 hour ago", "3 days ago"; no value for a time stamp that cannot be
// read as a time.
std::optional<std::string> relativeAge(std::string_view updatedAt, std::int64_t nowMs, LocaleService& locale);

// At most 6 significant digits in the user's locale: 1537.3487 is "1,537.35" in English.
std::string formatRate(double x, LocaleService& locale);

}  // namespace cambrel
