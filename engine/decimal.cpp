#include "engine/decimal.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace cambrel {
namespace {

using Coefficient = Decimal::Coefficient;

// Powers of ten up to this are built once; larger ones are rare (huge exponents) and computed.
constexpr int kCachedPowers = 64;

const Coefficient& cachedPowerOfTen(int n) {
  static const auto table = [] {
    std::array<Coefficient, kCachedPowers + 1> t;
    t[0] = 1;
    for (int i = 1; i <= kCachedPowers; ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  return table[n];
}

Coefficient powerOfTen(std::int64_t n) {
  if (n <= kCachedPowers) return cachedPowerOfTen(static_cast<int>(n));
  return boost::multiprecision::pow(Coefficient(10), static_cast<unsigned>(n));
}

Coefficient scaleUp(const Coefficient& c, std::int64_t digits) {
  if (digits == 0) return c;
  if (digits <= kCachedPowers) return c * cachedPowerOfTen(static_cast<int>(digits));
  return c * powerOfTen(digits);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a non-negative coefficient fits one 64-bit word, where plain integer arithmetic is far
// cheaper than the big-integer routines (in WebAssembly they emulate 128-bit words).
bool fitsWord(const Coefficient& magnitude) { return magnitude.is_zero() || msb(magnitude) < 64; }

// The decimal digits of a non-negative coefficient. Up to two words (a quotient's 20 places and the
// integer part) take one division by 10^19 and two word printings.
std::string digitsOf(const Coefficient& magnitude) {
  char buffer[48];
  if (fitsWord(magnitude)) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude.convert_to<std::uint64_t>()).ptr;
    return std::string(buffer, end);
  }
  if (msb(magnitude) >= 127) return magnitude.str();
  static const Coefficient kTenToThe19(std::uint64_t{10000000000000000000u});
  Coefficient high;
  Coefficient low;
  divide_qr(magnitude, kTenToThe19, high, low);
  char* end = std::to_chars(buffer, buffer + 20, high.convert_to<std::uint64_t>()).ptr;
  char lowDigits[20];
  char* lowEnd = std::to_chars(lowDigits, lowDigits + sizeof lowDigits, low.convert_to<std::uint64_t>()).ptr;
  // The remainder is below 10^19, so at most 19 digits; the guard also tells the compiler so.
  const auto lowLength = static_cast<std::size_t>(lowEnd - lowDigits);
  end = std::fill_n(end, lowLength < 19 ? 19 - lowLength : 0, '0');
  end = std::copy(lowDigits, lowEnd, end);
  return std::string(buffer, end);
}

// |c| / 10^digits rounded half-up on the magnitude, keeping the sign of c.
Coefficient divideRounded(const Coefficient& c, std::int64_t digits) {
  Coefficient magnitude = abs(c);
  if (digits <= 19 && fitsWord(magnitude)) {
    std::uint64_t divisor = 1;
    for (std::int64_t i = 0; i < digits; ++i) divisor *= 10;
    const auto value = magnitude.convert_to<std::uint64_t>();
    std::uint64_t quotient = value / divisor;
    const std::uint64_t remainder = value % divisor;
    if (remainder >= divisor - remainder) ++quotient;
    Coefficient out(quotient);
    return c < 0 ? Coefficient(-out) : out;
  }
  const Coefficient divisor = powerOfTen(digits);
  Coefficient remainder;
  Coefficient quotient;
  divide_qr(magnitude, divisor, quotient, remainder);
  if (remainder * 2 >= divisor) ++quotient;
  return c < 0 ? Coefficient(-quotient) : quotient;
}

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

  // Leading zeros carry nothing; short coefficients (almost all) skip the big-integer parser.
  std::string_view integer = text.substr(intStart, intEnd - intStart);
  const std::string_view fraction = text.substr(fracStart, fracEnd - fracStart);
  while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
  std::string_view digitsOnly = fraction;
  if (integer.empty()) {
    while (!digitsOnly.empty() && digitsOnly.front() == '0') digitsOnly.remove_prefix(1);
    if (digitsOnly.empty()) return Decimal();  // "-0" is zero, not negative zero
  }
  Coefficient coefficient;
  if (integer.size() + digitsOnly.size() <= 18) {
    std::int64_t small = 0;
    for (const char c : integer) small = small * 10 + (c - '0');
    for (const char c : (integer.empty() ? digitsOnly : fraction)) small = small * 10 + (c - '0');
    coefficient = small;
  } else {
    std::string digits(integer);
    digits.append(integer.empty() ? digitsOnly : fraction);
    coefficient = Coefficient(digits);
  }
  if (negative) coefficient = -coefficient;
  return Decimal(std::move(coefficient), exponent - static_cast<std::int64_t>(fracEnd - fracStart));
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
  if (exponent_ == other.exponent_) return Decimal(coefficient_ + other.coefficient_, exponent_);
  if (exponent_ < other.exponent_) {
    return Decimal(coefficient_ + scaleUp(other.coefficient_, other.exponent_ - exponent_), exponent_);
  }
  return Decimal(scaleUp(coefficient_, exponent_ - other.exponent_) + other.coefficient_, other.exponent_);
}

Decimal Decimal::minus(const Decimal& other) const { return plus(other.neg()); }

Decimal Decimal::times(const Decimal& other) const {
  if (isZero() || other.isZero()) return Decimal();
  return Decimal(coefficient_ * other.coefficient_, exponent_ + other.exponent_);
}

std::optional<Decimal> Decimal::div(const Decimal& divisor) const {
  if (divisor.isZero()) return std::nullopt;
  if (isZero()) return Decimal();
  // q = (a / b) × 10^(ea - eb); scale the numerator so that the integer quotient has 20 places.
  const std::int64_t shift = exponent_ - divisor.exponent_ + kDivisionPlaces;
  Coefficient numerator = abs(coefficient_);
  Coefficient denominator = abs(divisor.coefficient_);
  if (shift >= 0) {
    numerator = scaleUp(numerator, shift);
  } else {
    denominator = scaleUp(denominator, -shift);
  }
  Coefficient quotient;
  Coefficient remainder;
  divide_qr(numerator, denominator, quotient, remainder);
  if (remainder * 2 >= denominator) ++quotient;
  if ((coefficient_ < 0) != (divisor.coefficient_ < 0)) quotient = -quotient;
  return Decimal(std::move(quotient), -kDivisionPlaces);
}

Decimal Decimal::percent() const {
  // Dividing by 100 is exact as a shift of the exponent, so only the rounding to 20 places is left.
  return Decimal(coefficient_, exponent_ - 2).round(kDivisionPlaces);
}

Decimal Decimal::neg() const { return Decimal(-coefficient_, exponent_); }

bool Decimal::eq(const Decimal& other) const { return minus(other).isZero(); }

Decimal Decimal::round(int places) const {
  if (exponent_ >= -places) return *this;
  return Decimal(divideRounded(coefficient_, -places - exponent_), -places);
}

std::string Decimal::toFixed() const {
  if (isZero()) return "0";
  std::string digits = digitsOf(abs(coefficient_));
  std::int64_t exponent = exponent_;
  // Trailing zeros of the coefficient move into the exponent, so "2.50" prints as "2.5".
  std::size_t zeros = 0;
  while (zeros < digits.size() - 1 && digits[digits.size() - 1 - zeros] == '0') ++zeros;
  if (exponent < 0) {
    const auto drop = std::min<std::int64_t>(static_cast<std::int64_t>(zeros), -exponent);
    digits.resize(digits.size() - static_cast<std::size_t>(drop));
    exponent += drop;
  }
  std::string out = isNegative() ? "-" : "";
  if (exponent >= 0) {
    out += digits;
    out.append(static_cast<std::size_t>(exponent), '0');
    return out;
  }
  const auto fraction = static_cast<std::size_t>(-exponent);
  if (digits.size() <= fraction) {
    out += "0.";
    out.append(fraction - digits.size(), '0');
    out += digits;
  } else {
    out.append(digits, 0, digits.size() - fraction);
    out += '.';
    out.append(digits, digits.size() - fraction, std::string::npos);
  }
  return out;
}

std::string Decimal::toFixed(int places) const {
  const Decimal rounded = round(places);
  std::string digits = rounded.isZero() ? std::string("0") : digitsOf(abs(rounded.coefficient_));
  // Bring the coefficient to exactly `places` fraction digits.
  const std::int64_t pad = rounded.exponent_ + places;
  if (rounded.isZero()) {
    digits = "0";
  } else if (pad > 0) {
    digits.append(static_cast<std::size_t>(pad), '0');
  }
  const auto fraction = static_cast<std::size_t>(places);
  if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
  std::string out = isNegative() ? "-" : "";
  if (fraction == 0) return out + digits;
  out.append(digits, 0, digits.size() - fraction);
  out += '.';
  out.append(digits, digits.size() - fraction, std::string::npos);
  return out;
}

bool Decimal::absBelowOne() const {
  if (isZero()) return true;
  if (exponent_ >= 0) return false;
  const Coefficient magnitude = abs(coefficient_);
  const std::int64_t places = -exponent_;
  // 10^places exceeds 2^(3 places), so a short coefficient needs no power of ten, and a long one
  // bounds the power it needs by its own size.
  const auto bits = static_cast<std::int64_t>(msb(magnitude)) + 1;
  if (bits <= 3 * places) return true;
  return magnitude < powerOfTen(places);
}

double Decimal::toNumber() const {
  if (isZero()) return 0.0;
  // strtod rounds correctly; the text has no decimal point, so the C locale's separator never matters.
  const std::string text = (isNegative() ? "-" : "") + digitsOf(abs(coefficient_)) + "e" + std::to_string(exponent_);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace cambrel
