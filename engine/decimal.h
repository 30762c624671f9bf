// Decimal is an immutable, exact base-10 number: sums, differences and products keep every digit,
// division keeps 20 decimal places, rounding is half-up on the magnitude (-2.5 rounds to -3).
// It never formats for people: that is the job of the formatting layer.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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
  Decimal(const Decimal& other)
      : wide_(other.wide_ != nullptr ? retain(other.wide_) : nullptr),
        high_(other.high_),
        low_(other.low_),
        exponent_(other.exponent_),
        negative_(other.negative_) {}
  Decimal(Decimal&& other) noexcept
      : wide_(std::exchange(other.wide_, nullptr)),
        high_(other.high_),
        low_(other.low_),
        exponent_(other.exponent_),
        negative_(other.negative_) {}
  Decimal& operator=(Decimal other) noexcept {
    std::swap(wide_, other.wide_);
    high_ = other.high_;
    low_ = other.low_;
    exponent_ = other.exponent_;
    negative_ = other.negative_;
    return *this;
  }
  ~Decimal() {
    if (wide_ != nullptr) release(wide_);
  }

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
  bool isZero() const { return wide_ != nullptr ? wideSign() == 0 : (high_ | low_) == 0; }
  bool isNegative() const { return wide_ != nullptr ? wideSign() < 0 : negative_; }
  // |value| < 1, exactly; zero is below one.
  bool absBelowOne() const;

  // The same value with the zeros that end its fraction dropped from the coefficient (1234.5 rather
  // than 1234.50000000000000000000 from a division), so that a product of it stays in two words
  // more often. A value held as a big integer is returned as it is.
  Decimal trimmed() const;
  // Rounded to `places` decimal places, half-up: 9.995 to 2 places is 10, -0.005 is -0.01.
  Decimal round(int places) const;
  // Plain notation without exponent or trailing fraction zeros: "12.5", "0.0000001", "-0.5", "0".
  std::string toFixed() const;
  // Exactly `places` fraction digits, half-up; "-0.00" for -0.001 since the value was negative.
  std::string toFixed(int places) const;
  // The nearest double.
  double toNumber() const;

  // Where a non-zero value lies among the powers of ten: 10^(order-1) <= |value| < 10^order, and
  // whether its first 15 significant digits are all nines, so that its nearest double may be the
  // power 10^order itself or the double nearest to it. No value for zero, and for a value held as a
  // big integer, whose digits cost more to find than the double.
  struct Magnitude {
    std::int64_t order = 0;
    bool nearPower = false;
  };
  std::optional<Magnitude> magnitude() const;

 private:
  friend struct DecimalPaths;  // lets the tests hold a value in the wide form and compare both paths

  Decimal(bool negative, std::uint64_t high, std::uint64_t low, std::int64_t exponent)
      : high_(high), low_(low), exponent_(exponent), negative_(negative && (high | low) != 0) {}
  // A big-integer coefficient with the count of values holding it: values never change, so copies
  // share it.
  struct Big;
  static Big* retain(Big* big);
  static void release(Big* big);
  int wideSign() const;

  // Kept in two words when the magnitude fits them, so that the next operation is cheap again.
  static Decimal fromCoefficient(Coefficient coefficient, std::int64_t exponent);
  // Held as a big integer whatever its size.
  static Decimal holdingWide(Coefficient coefficient, std::int64_t exponent);
  Coefficient coefficient() const;

  // The big-integer paths, apart in decimal_wide.cpp, which is built for size: amounts seldom
  // need them.
  static Decimal parseWide(const std::string& digits, bool negative, std::int64_t exponent);
  Decimal plusWide(const Decimal& other) const;
  Decimal timesWide(const Decimal& other) const;
  Decimal divWide(const Decimal& divisor) const;  // divisor is not zero
  Decimal negWide() const;
  Decimal roundWide(int places) const;  // exponent_ < -places
  bool absBelowOneWide() const;         // not zero, exponent_ < 0
  std::string wideDigits() const;       // the digits of |coefficient|

  // value = ±magnitude × 10^exponent_; not normalised, zero has any exponent. The magnitude is
  // high_·2^64 + low_ with the sign in negative_ (never set for zero) while it fits 128 bits, where
  // word arithmetic is far cheaper than big-integer routines, which WebAssembly runs on emulated
  // 128-bit words. Beyond that wide_ holds the signed coefficient.
  Big* wide_ = nullptr;
  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
  std::int64_t exponent_ = 0;
  bool negative_ = false;
};

}  // namespace cambrel
