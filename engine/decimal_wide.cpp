// The big-integer half of Decimal: what a coefficient beyond two 64-bit words takes.
#include "engine/decimal.h"

#include <array>
#include <limits>

namespace cambrel {
namespace {

using Coefficient = Decimal::Coefficient;

// Powers of ten up to this are built once; larger ones are rare (huge exponents) and computed.
constexpr int kCachedPowers = 64;

// The table is filled on the first call and lives until the program ends, so the returned
// reference stays valid. n must lie in 0 to kCachedPowers, as it is used directly as an index.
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

// |c| / 10^digits rounded half-up on the magnitude, keeping the sign of c.
Coefficient divideRounded(const Coefficient& c, std::int64_t digits) {
  const Coefficient magnitude = abs(c);
  const Coefficient divisor = powerOfTen(digits);
  Coefficient remainder;
  Coefficient quotient;
  divide_qr(magnitude, divisor, quotient, remainder);
  // Doubling the remainder avoids halving the divisor. For -25 and one digit, 25 / 10 leaves 2 and
  // 5; 10 >= 10 rounds up to 3, and the sign makes it -3.
  if (remainder * 2 >= divisor) ++quotient;
  return c < 0 ? Coefficient(-quotient) : quotient;
}

}  // namespace

// A coefficient shared by several Decimals, which count themselves in holders. It must not be
// changed in place, since the other holders would see the change.
struct Decimal::Big {
  Coefficient value;
  std::size_t holders = 1;
};

Decimal::Big* Decimal::retain(Big* big) {
  ++big->holders;
  return big;
}

// The last holder frees the coefficient, so each retain needs exactly one matching release.
void Decimal::release(Big* big) {
  if (--big->holders == 0) delete big;
}

// Needs wide_ to be set, unlike coefficient(), which reads either form.
int Decimal::wideSign() const { return wide_->value.sign(); }

Decimal Decimal::holdingWide(Coefficient coefficient, std::int64_t exponent) {
  Decimal out;
  out.wide_ = new Big{std::move(coefficient)};
  out.exponent_ = exponent;
  return out;
}

Decimal Decimal::fromCoefficient(Coefficient coefficient, std::int64_t exponent) {
  const bool negative = coefficient < 0;
  // msb is not defined for zero, hence the test before it. It counts from 0, so a top bit of 127
  // still fits the two words. Results that shrink therefore return to the narrow form.
  if (coefficient.is_zero() || msb(abs(coefficient)) < 128) {
    const Coefficient magnitude = abs(coefficient);
    const auto low = static_cast<std::uint64_t>(magnitude & std::numeric_limits<std::uint64_t>::max());
    const auto high = static_cast<std::uint64_t>(magnitude >> 64);
    return Decimal(negative, high, low, exponent);
  }
  return holdingWide(std::move(coefficient), exponent);
}

Decimal::Coefficient Decimal::coefficient() const {
  if (wide_ != nullptr) return wide_->value;
  Coefficient c = high_;
  c <<= 64;
  c |= low_;
  return negative_ ? Coefficient(-c) : c;
}

Decimal Decimal::parseWide(const std::string& digits, bool negative, std::int64_t exponent) {
  // The digits must not begin with a 0 before others, because Boost's integers read such a prefix
  // as octal.
  Coefficient coefficient(digits);
  if (negative) coefficient = -coefficient;
  return fromCoefficient(std::move(coefficient), exponent);
}

Decimal Decimal::plusWide(const Decimal& other) const {
  const Coefficient a = coefficient();
  const Coefficient b = other.coefficient();
  // The sum takes the smaller exponent and scales the other side up to it, so nothing is rounded:
  // 12 with exponent 0 plus 5 with exponent -2 becomes 1200 + 5, that is 12.05.
  if (exponent_ == other.exponent_) return fromCoefficient(a + b, exponent_);
  if (exponent_ < other.exponent_) return fromCoefficient(a + scaleUp(b, other.exponent_ - exponent_), exponent_);
  return fromCoefficient(scaleUp(a, exponent_ - other.exponent_) + b, other.exponent_);
}

Decimal Decimal::timesWide(const Decimal& other) const {
  return fromCoefficient(coefficient() * other.coefficient(), exponent_ + other.exponent_);
}

Decimal Decimal::divWide(const Decimal& divisor) const {
  // The power of ten that turns the quotient of the coefficients into a whole number of units in
  // the last kept place. For 1/3 with twenty places it is 20, and 10^20 / 3 gives twenty threes.
  // The divisor must not be zero.
  const std::int64_t shift = exponent_ - divisor.exponent_ + kDivisionPlaces;
  Coefficient numerator = abs(coefficient());
  Coefficient denominator = abs(divisor.coefficient());
  if (shift >= 0) {
    numerator = scaleUp(numerator, shift);
  } else {
    // Scaling the denominator instead of dividing the numerator keeps every digit for the rounding
    // test.
    denominator = scaleUp(denominator, -shift);
  }
  Coefficient quotient;
  Coefficient remainder;
  divide_qr(numerator, denominator, quotient, remainder);
  // Rounding works on magnitudes, so the sign has to be applied afterwards.
  if (remainder * 2 >= denominator) ++quotient;
  if (isNegative() != divisor.isNegative()) quotient = -quotient;
  return fromCoefficient(std::move(quotient), -kDivisionPlaces);
}

Decimal Decimal::negWide() const { return fromCoefficient(-coefficient(), exponent_); }

Decimal Decimal::roundWide(int places) const {
  // The middle argument is how many digits to drop and must not be negative. For 12345 with
  // exponent -4 and two places it is 2, giving 123 with exponent -2.
  return fromCoefficient(divideRounded(coefficient(), -places - exponent_), -places);
}

bool Decimal::absBelowOneWide() const {
  const std::int64_t places = -exponent_;
  const Coefficient magnitude = abs(coefficient());
  // 10^places exceeds 2^(3 places), so a short coefficient needs no power of ten, and a long one
  // bounds the power it needs by its own size.
  const auto bits = static_cast<std::int64_t>(msb(magnitude)) + 1;
  // A 130-bit coefficient at 44 places is settled here, as 130 <= 132. At 40 places, 120 is too
  // small and the comparison with 10^40 decides.
  if (bits <= 3 * places) return true;
  return magnitude < powerOfTen(places);
}

std::string Decimal::wideDigits() const { return Coefficient(abs(coefficient())).str(); }

}  // namespace cambrel
