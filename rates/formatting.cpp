#include "rates/formatting.h"

#include "engine/alphabet.h"
#include "engine/expression.h"
#include "rates/conversion.h"
#include "rates/timestamp.h"

#include <algorithm>
#include <cmath>

namespace cambrel {
namespace {

// The smaller of 8 and the larger of d and 3 - e, for a magnitude whose floor(log10) is e.
int placesFor(int e, int d) { return std::min(8, std::max(d, 3 - e)); }

// Places for a magnitude a with 0 < a < 1. Comparing with the powers of ten as doubles makes each
// exact power open its row (0.01 gives 5) without trusting a logarithm's last bit.
int placesBelowOne(double a, int d) {
  int e = -5;
  if (a >= 0.1) e = -1;
  else if (a >= 0.01) e = -2;
  else if (a >= 0.001) e = -3;
  else if (a >= 0.0001) e = -4;
  return placesFor(e, d);
}

// The same for 10^(order-1) <= |value| < 10^order with order <= 0, from the value's own digits.
int placesForOrder(std::int64_t order, int d) { return placesFor(order >= -3 ? static_cast<int>(order) - 1 : -5, d); }

// Division that rounds towards negative infinity, also for negative elapsed times.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

AmountDigits amountDigits(const Decimal& value, std::string_view code, LocaleService& locale) {
  const int d = fractionDigits(code, locale);
  int p = d;
  // At least one exactly is at least one as a double, so only smaller values pay for the conversion.
  if (value.absBelowOne()) {
    // Rounding to the nearest double never moves a value past a power of ten: it only carries one
    // just below a power (15 nines) up to it, and at or above 10^-300 it never makes zero. So the
    // value's own place among the powers gives the double's, and only the rest pays for the double.
    const auto magnitude = value.magnitude();
    if (magnitude && !magnitude->nearPower && magnitude->order >= -300) {
      p = placesForOrder(magnitude->order, d);
    } else {
      const double a = std::abs(value.toNumber());
      if (a > 0 && a < 1) p = placesBelowOne(a, d);
    }
  }
  return AmountDigits{value.toFixed(p), d, p};
}

std::string formatAmount(const Decimal& value, std::string_view code, LocaleService& locale) {
  const AmountDigits digits = amountDigits(value, code, locale);
  return locale.formatDecimal(digits.numeral, digits.minFraction, digits.maxFraction);
}

std::string localeSeparators(LocaleService& locale) { return locale.decimalSeparator().value_or("."); }

std::string formatExpression(std::string_view expression, LocaleService& locale) {
  auto tokens = tokenize(expression);
  if (!tokens) return std::string(expression);
  std::string out;
  std::optional<TokenType> previous;
  for (const Token& token : *tokens) {
    switch (token.type) {
      case TokenType::Num: {
        const std::string_view number = token.value;
        const std::size_t point = number.find('.');
        const std::string_view integer = number.substr(0, point);
        if (!integer.empty()) out += locale.formatWholeNumber(integer);
        if (point != std::string_view::npos) {
          out += localeSeparators(locale);
          out += number.substr(point + 1);
        }
        break;
      }
      case TokenType::Op: {
        const std::string_view glyph = operatorGlyph(token.value.front());
        const bool sign = !previous || *previous == TokenType::Op || *previous == TokenType::Lp;
        if (sign) {
          out += glyph;
        } else {
          out += ' ';
          out += glyph;
          out += ' ';
        }
        break;
      }
      case TokenType::Pct: out += '%'; break;
      case TokenType::Lp: out += '('; break;
      case TokenType::Rp: out += ')'; break;
    }
    previous = token.type;
  }
  return out;
}

std::optional<std::string> relativeAge(std::string_view updatedAt, std::int64_t nowMs, LocaleService& locale) {
  const auto then = parseTimestamp(updatedAt);
  if (!then) return std::nullopt;
  // Whole minutes, hours and days, each rounded with halves going up: 89 999 ms is 1 minute.
  const std::int64_t minutes = floorDiv(nowMs - *then + 30000, 60000);
  if (minutes < 1) return std::string("just now");
  if (minutes < 60) return locale.relativeTime(static_cast<int>(-minutes), RelativeUnit::Minute);
  const std::int64_t hours = floorDiv(minutes + 30, 60);
  if (hours < 48) return locale.relativeTime(static_cast<int>(-hours), RelativeUnit::Hour);
  const std::int64_t days = floorDiv(hours + 12, 24);
  return locale.relativeTime(static_cast<int>(-std::min<std::int64_t>(days, 1000000000)), RelativeUnit::Day);
}

std::string formatRate(double x, LocaleService& locale) { return locale.formatSignificant(x, 6); }

}  // namespace cambrel
