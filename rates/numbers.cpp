/*
 * Converts between doubles and plain numerals without consulting a locale. shortestNumeral reduces
 * Decimal's plain text to significant digits and a point position, from which layOut chooses the
 * plain or exponent form. toSixSignificant rounds with whole-number arithmetic and then writes its
 * result through shortestNumeral. parseTypedNumber goes the other way: it cleans the text, checks
 * its grammar by hand and leaves the conversion to Decimal. No state is kept between calls.
 */
#include "rates/numbers.h"

#include "base/text.h"
#include "engine/decimal.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace cambrel {
namespace {

using boost::multiprecision::cpp_int;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Lays out significant digits d1d2…dk with value 0.d1d2…dk × 10^n as Number#toString does.
std::string layOut(bool negative, const std::string& digits, std::int64_t n) {
  // The digits must be non-empty and free of outer zeros, or the choice of form goes wrong. 1234.5
  // arrives as "12345" with n = 4, and 1200 as "12" with n = 4.
  const auto k = static_cast<std::int64_t>(digits.size());
  std::string out = negative ? "-" : "";
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    // 0.000001 is "1" with n = -5: five zeros follow the point. One place smaller, n is -6 and the
    // exponent form takes over.
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    // One digit stands before the point here, so the exponent is one less than n: 1.5e-7 is "15"
    // with n = -6.
    const std::int64_t e = n - 1;
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += e < 0 ? "e-" : "e+";
    out += std::to_string(e < 0 ? -e : e);
  }
  return out;
}

}  // namespace

std::string shortestNumeral(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  // Zero must leave here, because the searches below need a digit other than 0.
  if (x == 0) return "0";
  // Decimal's plain text of the shortest numeral, taken apart into digits and a point position.
  std::string plain = Decimal::fromDouble(x)->toFixed();
  const bool negative = plain.front() == '-';
  if (negative) plain.erase(0, 1);
  const std::size_t point = plain.find('.');
  const std::string integer = plain.substr(0, point);
  const std::string all = point == std::string::npos ? plain : integer + plain.substr(point + 1);
  const std::size_t first = all.find_first_not_of('0');
  const std::size_t last = all.find_last_not_of('0');
  const std::string digits = all.substr(first, last - first + 1);
  // 0.05 gives integer "0" and all "005", so first is 2 and n is 1 - 2 = -1.
  const auto n = static_cast<std::int64_t>(integer.size()) - static_cast<std::int64_t>(first);
  return layOut(negative, digits, n);
}

double parseTypedNumber(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // The page drops what \s matches.
    if (const std::size_t w = jsWhiteSpaceAt(text, i)) {
      // The width is in bytes, since one white space character can take several in UTF-8.
      i += w;
      continue;
    }
    s += text[i++];
  }
  // A second comma stays in the text and stops the scan below, so "1,2,3" is NaN.
  if (const std::size_t comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  if (s.empty()) return 0.0;

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  if (s.compare(i, std::string::npos, "Infinity") == 0) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  const std::size_t mantissaStart = i;
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." pass while "." does
  // not.
  if (digits == 0) return kNaN;
  std::string numeral = s.substr(mantissaStart, i - mantissaStart);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    const std::size_t expStart = i;
    std::int64_t exponent = 0;
    while (i < s.size() && isDigit(s[i])) {
      // Far beyond any double either way: 1e99999 is Infinity and 1e-99999 is 0 all the same.
      exponent = std::min<std::int64_t>(exponent * 10 + (s[i] - '0'), Decimal::kMaxExponent - 1);
      ++i;
    }
    // An exponent mark needs at least one digit after it: "1e" and "1e+" are NaN.
    if (i == expStart) return kNaN;
    numeral += "e" + std::to_string(expNegative ? -exponent : exponent);
  }
  if (i != s.size()) return kNaN;
  const auto value = Decimal::fromText(numeral);
  if (!value) return kNaN;
  const double magnitude = value->toNumber();
  return negative ? -magnitude : magnitude;
}

std::string toSixSignificant(double x) {
  if (!std::isfinite(x)) return "";
  if (x == 0) return "0";
  // The exact value of the double as coefficient × 10^exponent: m × 2^e is m × 5^-e × 10^e.
  int binaryExponent = 0;
  const double fraction = std::frexp(std::abs(x), &binaryExponent);
  // The fraction lies in [0.5, 1) and a double has at most 53 significant bits, so scaling by 2^53
  // gives a whole number and the cast loses nothing.
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  binaryExponent -= 53;
  cpp_int coefficient = mantissa;
  std::int64_t exponent = 0;
  if (binaryExponent >= 0) {
    coefficient <<= binaryExponent;
  } else {
    // For 0.5 the mantissa is 2^52 and the power 5^53, which makes the coefficient 5 × 10^52 with
    // exponent -53.
    coefficient *= boost::multiprecision::pow(cpp_int(5), static_cast<unsigned>(-binaryExponent));
    exponent = binaryExponent;
  }
  const std::string all = coefficient.str();
  if (all.size() > 6) {
    const auto dropped = static_cast<unsigned>(all.size() - 6);
    const cpp_int divisor = boost::multiprecision::pow(cpp_int(10), dropped);
    cpp_int remainder;
    cpp_int kept;
    divide_qr(coefficient, divisor, kept, remainder);
    // The remainder is exact, so a tie is a true tie: 1234565 becomes 1234570. A carry to seven
    // digits, as from 999999.5, still has the right value.
    if (remainder * 2 >= divisor) ++kept;
    coefficient = kept;
    exponent += dropped;
  }
  const std::string text = (x < 0 ? "-" : "") + coefficient.str() + "e" + std::to_string(exponent);
  const auto rounded = Decimal::fromText(text);
  if (!rounded) return "";
  return shortestNumeral(rounded->toNumber());
}

}  // namespace cambrel
