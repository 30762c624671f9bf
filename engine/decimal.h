// Decimal is an immutable, exact base-10 number: sums, differences and products keep every digit,
// division keeps 20 decimal places, rounding is half-up on the magnitude (-2.5 rounds to -3).
// It never formats for people: that is the job of the formatting layer.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

class Decimal {
 public:
  using Coefficient = boost::multiprecision::cpp_int;

  // Decimal places kept by div(): 1/3 is 0.33333333333333333333.
  static constexpr int kDivisionPlaces = 20;
  // Largest exponent magnitude fromText() accepts; "1e999999999" would otherwise ask for a
  // billion digits. Typed amounts and rates stay far inside it.
  static constexpr int kMaxExponent = 100000;

  Decimal() = default;  // zero

  // Accepts -?(digits[.digits*] | .digits)([eE][+-]?digits)? and nothing else:
  // "5.", ".5", "-0", "0012", "1E-5" parse; ".", "1.2.3", "+1", "", " 1" do not.
  static std::optional<Decimal> fromText(std::string_view text);
  // The shortest numeral that reads back as the same double (0.1 becomes exactly 0.1).
  // Infinities and NaN have no decimal value.
  static std::optional<Decimal> fromDouble(double value);

  Decimal plus(const Decimal& other) const;
  Decimal minus(const Decimal& other) const;
  Decimal times(const Decimal& other) const;
  // The quotient to kDivisionPlaces places, half-up; no value for a zero divisor.
  std::optional<Decimal> div(const Decimal& divisor) const;
  // The value divided by 100 under the division rule; "1" followed by eleven "%" is zero.
  Decimal percent() const;
  Decimal neg() const;
  bool eq(const Decimal& other) const;
  bool isZero() const { return coefficient_ == 0; }
  bool isNegative() const { return coefficient_ < 0; }
  // |value| < 1, exactly; zero is below one.
  bool absBelowOne() const;

  // Rounded to `places` decimal places, half-up: 9.995 to 2 places is 10, -0.005 is -0.01.
  Decimal round(int places) const;
  // Plain notation without exponent or trailing fraction zeros: "12.5", "0.0000001", "-0.5", "0".
  std::string toFixed() const;
  // Exactly `places` fraction digits, half-up; "-0.00" for -0.001 since the value was negative.
  std::string toFixed(int places) const;
  // The nearest double.
  double toNumber() const;

 private:
  Decimal(Coefficient coefficient, std::int64_t exponent)
      : coefficient_(std::move(coefficient)), exponent_(exponent) {}

  // value = coefficient_ × 10^exponent_; not normalised, zero has any exponent.
  Coefficient coefficient_{0};
  std::int64_t exponent_ = 0;
};

}  // namespace cambrel
