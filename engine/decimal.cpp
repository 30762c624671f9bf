#include "engine/decimal.h"

#include "engine/uint128_arithmetic.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace cambrel {
namespace {

using uint128::Word;
using uint128::Wide;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

Wide magnitudeOf(std::uint64_t high, std::uint64_t low) { return (Wide{high} << 64) | low; }

// The decimal digits of a magnitude, most significant first, into a buffer of uint128::kMaxDigits.
struct Digits {
  char buffer[uint128::kMaxDigits];
  std::size_t size = 0;
  std::string_view view() const { return {buffer, size}; }
};

}  // namespace

std::optional<Decimal> Decimal::fromText(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && text[i] == '-') {
    negative = true;
    ++i;
  }
  const std::size_t intStart = i;
  while (i < n && isDigit(text[i])) ++i;
  const std::size_t intEnd = i;
  std::size_t fracStart = i;
  std::size_t fracEnd = i;
  if (i < n && text[i] == '.') {
    fracStart = ++i;
    while (i < n && isDigit(text[i])) ++i;
    fracEnd = i;
  }
  if (intEnd == intStart && fracEnd == fracStart) return std::nullopt;  // no digit at all

  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    const std::size_t expStart = i;
    while (i < n && isDigit(text[i])) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > kMaxExponent) return std::nullopt;
      ++i;
    }
    if (i == expStart) return std::nullopt;
    if (expNegative) exponent = -exponent;
  }
  if (i != n) return std::nullopt;

  // Leading zeros carry nothing; up to 38 digits always fit the two words.
  std::string_view integer = text.substr(intStart, intEnd - intStart);
  const std::string_view fraction = text.substr(fracStart, fracEnd - fracStart);
  while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
  std::string_view digitsOnly = fraction;
  if (integer.empty()) {
    while (!digitsOnly.empty() && digitsOnly.front() == '0') digitsOnly.remove_prefix(1);
    if (digitsOnly.empty()) return Decimal();  // "-0" is zero, not negative zero
  }
  exponent -= static_cast<std::int64_t>(fracEnd - fracStart);
  const std::string_view tail = integer.empty() ? digitsOnly : fraction;
  if (integer.size() + tail.size() <= uint128::kSafeDigits) {
    const Wide magnitude = uint128::valueOfDigits(integer, tail);
    return Decimal(negative, uint128::high(magnitude), uint128::low(magnitude), exponent);
  }
  std::string digits(integer);
  digits.append(tail);
  return parseWide(digits, negative, exponent);
}

std::optional<Decimal> Decimal::fromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // {fmt} prints the shortest round-trip numeral, nearest among equals, possibly with an exponent.
  // to_string is "{}" without the format-string parser, which the module would otherwise carry.
  return fromText(fmt::to_string(value));
}

Decimal Decimal::plus(const Decimal& other) const {
  if (other.isZero()) return *this;
  if (isZero()) return other;
  if (!wide_ && !other.wide_) {
    Wide a = magnitudeOf(high_, low_);
    Wide b = magnitudeOf(other.high_, other.low_);
    const std::int64_t exponent = std::min(exponent_, other.exponent_);
    if (uint128::scaleUp(a, exponent_ - exponent) && uint128::scaleUp(b, other.exponent_ - exponent)) {
      if (negative_ == other.negative_) {
        const Wide sum = a + b;
        if (sum >= a) return Decimal(negative_, uint128::high(sum), uint128::low(sum), exponent);
      } else {
        const bool thisLarger = a >= b;
        const Wide difference = thisLarger ? a - b : b - a;
        return Decimal(thisLarger ? negative_ : other.negative_, uint128::high(difference), uint128::low(difference),
                       exponent);
      }
    }
  }
  return plusWide(other);
}

Decimal Decimal::minus(const Decimal& other) const { return plus(other.neg()); }

Decimal Decimal::times(const Decimal& other) const {
  if (isZero() || other.isZero()) return Decimal();
  const std::int64_t exponent = exponent_ + other.exponent_;
  if (!wide_ && !other.wide_) {
    Wide product = 0;
    if (uint128::multiply(magnitudeOf(high_, low_), magnitudeOf(other.high_, other.low_), product)) {
      return Decimal(negative_ != other.negative_, uint128::high(product), uint128::low(product), exponent);
    }
  }
  return timesWide(other);
}

std::optional<Decimal> Decimal::div(const Decimal& divisor) const {
  if (divisor.isZero()) return std::nullopt;
  if (isZero()) return Decimal();
  // q = (a / b) × 10^(ea - eb); scale the numerator so that the integer quotient has 20 places.
  const std::int64_t shift = exponent_ - divisor.exponent_ + kDivisionPlaces;
  if (!wide_ && !divisor.wide_) {
    Wide numerator = magnitudeOf(high_, low_);
    Wide denominator = magnitudeOf(divisor.high_, divisor.low_);
    if (uint128::scaleUp(numerator, std::max<std::int64_t>(shift, 0)) &&
        uint128::scaleUp(denominator, std::max<std::int64_t>(-shift, 0)) && uint128::high(denominator) == 0) {
      const Word d = uint128::low(denominator);
      Word remainder = 0;
      Wide quotient = uint128::divide(numerator, d, remainder);
      if (remainder >= d - remainder) ++quotient;
      return Decimal(negative_ != divisor.negative_, uint128::high(quotient), uint128::low(quotient), -kDivisionPlaces);
    }
  }
  return divWide(divisor);
}

Decimal Decimal::percent() const {
  // Dividing by 100 is exact as a shift of the exponent, so only the rounding to 20 places is left.
  Decimal shifted = *this;
  shifted.exponent_ -= 2;
  return shifted.round(kDivisionPlaces);
}

Decimal Decimal::neg() const {
  if (wide_ == nullptr) return Decimal(!negative_, high_, low_, exponent_);
  return negWide();
}

bool Decimal::eq(const Decimal& other) const { return minus(other).isZero(); }

Decimal Decimal::trimmed() const {
  if (wide_ != nullptr || isZero() || exponent_ >= 0) return *this;
  Wide magnitude = magnitudeOf(high_, low_);
  std::int64_t exponent = exponent_;
  for (const std::int64_t digits : {16, 8, 4, 2, 1}) {
    while (exponent <= -digits) {
      Word remainder = 0;
      const Wide quotient = uint128::divide(magnitude, uint128::low(uint128::kPowersOfTen[static_cast<std::size_t>(digits)]), remainder);
      if (remainder != 0) break;
      magnitude = quotient;
      exponent += digits;
    }
  }
  return Decimal(negative_, uint128::high(magnitude), uint128::low(magnitude), exponent);
}

Decimal Decimal::round(int places) const {
  if (exponent_ >= -places) return *this;
  const std::int64_t digits = -places - exponent_;
  if (wide_ == nullptr) {
    const Wide rounded = uint128::divideByPowerOfTenRounded(magnitudeOf(high_, low_), digits);
    return Decimal(negative_, uint128::high(rounded), uint128::low(rounded), -places);
  }
  return roundWide(places);
}

namespace {

// The digits of a coefficient's magnitude: of two words by word divisions, else those of `large`.
std::string_view digitsOf(bool wide, std::uint64_t high, std::uint64_t low, Digits& small, std::string& large) {
  if (!wide) {
    small.size = uint128::printDigits(magnitudeOf(high, low), small.buffer);
    return small.view();
  }
  return large;
}

}  // namespace

std::string Decimal::toFixed() const {
  if (isZero()) return "0";
  Digits small;
  std::string large;
  if (wide_ != nullptr) large = wideDigits();
  std::string_view digits = digitsOf(wide_ != nullptr, high_, low_, small, large);
  std::int64_t exponent = exponent_;
  // Trailing zeros of the coefficient move into the exponent, so "2.50" prints as "2.5".
  std::size_t zeros = 0;
  while (zeros < digits.size() - 1 && digits[digits.size() - 1 - zeros] == '0') ++zeros;
  if (exponent < 0) {
    const auto drop = std::min<std::int64_t>(static_cast<std::int64_t>(zeros), -exponent);
    digits.remove_suffix(static_cast<std::size_t>(drop));
    exponent += drop;
  }
  std::string out;
  const bool negative = isNegative();
  if (exponent >= 0) {
    out.reserve(negative + digits.size() + static_cast<std::size_t>(exponent));
    if (negative) out += '-';
    out += digits;
    out.append(static_cast<std::size_t>(exponent), '0');
    return out;
  }
  const auto fraction = static_cast<std::size_t>(-exponent);
  if (digits.size() <= fraction) {
    out.reserve(negative + 2 + fraction);
    if (negative) out += '-';
    out += "0.";
    out.append(fraction - digits.size(), '0');
    out += digits;
  } else {
    out.reserve(negative + digits.size() + 1);
    if (negative) out += '-';
    out += digits.substr(0, digits.size() - fraction);
    out += '.';
    out += digits.substr(digits.size() - fraction);
  }
  return out;
}

std::string Decimal::toFixed(int places) const {
  const Decimal rounded = round(places);
  Digits small;
  std::string large;
  if (rounded.wide_ != nullptr) large = rounded.wideDigits();
  std::string_view digits = rounded.isZero() ? std::string_view("0")
                                             : digitsOf(rounded.wide_ != nullptr, rounded.high_, rounded.low_, small, large);
  // Bring the coefficient to exactly `places` fraction digits: zeros after it when its exponent is
  // above -places (round() never leaves it below), zeros before it when it is shorter than that.
  const std::int64_t pad = rounded.isZero() ? 0 : rounded.exponent_ + places;
  const auto fraction = static_cast<std::size_t>(places);
  const std::size_t length = digits.size() + static_cast<std::size_t>(pad);
  const std::size_t leading = length <= fraction ? fraction + 1 - length : 0;
  const std::size_t integerLength = leading + length - fraction;
  // Leading zeros, the digits and the padding zeros, with the point after integerLength of them:
  // every place starts as a zero, then the sign, the point and the digits on either side of it go in.
  const bool negative = isNegative();
  std::string out(negative + leading + length + (fraction > 0 ? 1 : 0), '0');
  char* const start = out.data() + negative;
  if (negative) out[0] = '-';
  if (fraction > 0) start[integerLength] = '.';
  const std::size_t before = std::min(digits.size(), integerLength > leading ? integerLength - leading : 0);
  std::copy_n(digits.data(), before, start + leading);
  std::copy_n(digits.data() + before, digits.size() - before, start + leading + before + (fraction > 0 ? 1 : 0));
  return out;
}

bool Decimal::absBelowOne() const {
  if (isZero()) return true;
  if (exponent_ >= 0) return false;
  const std::int64_t places = -exponent_;
  if (wide_ == nullptr) return uint128::belowPowerOfTen(magnitudeOf(high_, low_), places);
  return absBelowOneWide();
}

std::optional<Decimal::Magnitude> Decimal::magnitude() const {
  if (wide_ != nullptr || isZero()) return std::nullopt;
  Digits digits;
  digits.size = uint128::printDigits(magnitudeOf(high_, low_), digits.buffer);
  constexpr std::size_t kNines = 15;
  const std::string_view view = digits.view();
  return Magnitude{static_cast<std::int64_t>(view.size()) + exponent_,
                   view.size() >= kNines && view.find_first_not_of('9') >= kNines};
}

double Decimal::toNumber() const {
  if (isZero()) return 0.0;
  Digits small;
  std::string large;
  if (wide_ != nullptr) large = wideDigits();
  const std::string_view digits = digitsOf(wide_ != nullptr, high_, low_, small, large);
  // strtod rounds correctly; the text has no decimal point, so the C locale's separator never matters.
  std::string text;
  text.reserve(digits.size() + 24);
  if (isNegative()) text += '-';
  text += digits;
  text += 'e';
  text += std::to_string(exponent_);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace cambrel
