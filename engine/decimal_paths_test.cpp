// Decimal computes on two 64-bit words while a coefficient fits them and on big integers beyond. The
// two must never disagree: every operation on values held in words is compared here with the same
// operation on the same values held as big integers, over the benchmark corpus's numbers and results,
// values around the word limits, and random ones.
#include "engine/decimal.h"
#include "engine/expression.h"
#include "engine/uint128_arithmetic.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace cambrel {

struct DecimalPaths {
  // The same value, held as a big integer, so that the next operation on it takes the big path.
  static Decimal wide(const Decimal& d) { return Decimal::holdingWide(d.coefficient(), d.exponent_); }
  static bool isWide(const Decimal& d) { return d.wide_ != nullptr; }
};

namespace {

using uint128::Wide;

Decimal number(const std::string& text) {
  auto d = Decimal::fromText(text);
  if (!d) ADD_FAILURE() << "does not parse: " << text;
  return d.value_or(Decimal());
}

Decimal wide(const Decimal& d) { return DecimalPaths::wide(d); }

// Everything a caller can read from a value, through both paths.
void expectSameReadings(const Decimal& fast, const Decimal& big) {
  const Decimal bigHeld = wide(big);
  for (const Decimal* v : {&big, &bigHeld}) {
    EXPECT_EQ(fast.toFixed(), v->toFixed());
    EXPECT_EQ(fast.isZero(), v->isZero());
    EXPECT_EQ(fast.isNegative(), v->isNegative());
    EXPECT_EQ(fast.absBelowOne(), v->absBelowOne());
    EXPECT_EQ(fast.toNumber(), v->toNumber());
    for (const int places : {0, 2, 20, 45}) {
      EXPECT_EQ(fast.toFixed(places), v->toFixed(places)) << places;
      EXPECT_EQ(fast.round(places).toFixed(), v->round(places).toFixed()) << places;
    }
    EXPECT_EQ(fast.percent().toFixed(), v->percent().toFixed());
  }
}

void expectSameOperations(const Decimal& a, const Decimal& b) {
  SCOPED_TRACE(a.toFixed() + " and " + b.toFixed());
  const Decimal wa = wide(a);
  const Decimal wb = wide(b);
  expectSameReadings(a.plus(b), wa.plus(wb));
  expectSameReadings(a.minus(b), wa.minus(wb));
  expectSameReadings(a.times(b), wa.times(wb));
  expectSameReadings(a.neg(), wa.neg());
  EXPECT_EQ(a.eq(b), wa.eq(wb));
  const auto quotient = a.div(b);
  const auto wideQuotient = wa.div(wb);
  ASSERT_EQ(quotient.has_value(), wideQuotient.has_value());
  if (quotient) expectSameReadings(*quotient, *wideQuotient);
}

std::vector<Decimal> corpusValues() {
  std::ifstream in("bench/engine/corpus.txt");
  EXPECT_TRUE(in.good()) << "bench/engine/corpus.txt from the source folder";
  std::vector<Decimal> values;
  std::set<std::string> seen;
  const auto add = [&](const Decimal& d) {
    if (seen.insert(d.toFixed()).second) values.push_back(d);
  };
  for (std::string line; std::getline(in, line);) {
    if (auto result = evaluateLoose(line)) add(*result);
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t end = line.find_first_not_of("0123456789.", i);
      const std::size_t stop = end == std::string::npos ? line.size() : end;
      if (stop > i) {
        if (auto d = Decimal::fromText(line.substr(i, stop - i))) add(*d);
      }
      i = stop + 1;
    }
  }
  return values;
}

// Magnitudes on either side of one word, of two words, and of the powers of ten the division and
// the printing split at, each at a few exponents and both signs.
std::vector<Decimal> limitValues() {
  std::vector<std::string> digits = {"1",
                                     "9223372036854775807",
                                     "9223372036854775808",
                                     "18446744073709551615",
                                     "18446744073709551616",
                                     "9999999999999999999",
                                     "10000000000000000000",
                                     "10000000000000000001",
                                     "99999999999999999999999999999999999999",
                                     "100000000000000000000000000000000000000",
                                     "170141183460469231731687303715884105727",
                                     "340282366920938463463374607431768211455",
                                     "340282366920938463463374607431768211456",
                                     "5000000000000000000000000000000000000005"};
  std::vector<Decimal> values;
  for (const std::string& d : digits) {
    for (const char* exponent : {"", "e-40", "e-20", "e-2", "e25"}) values.push_back(number(d + exponent));
    values.push_back(number("-" + d + "e-19"));
  }
  return values;
}

std::string randomNumeral(std::mt19937_64& random) {
  std::uniform_int_distribution<int> length(1, 45);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-45, 25);
  std::string text = random() % 2 ? "-" : "";
  const int n = length(random);
  for (int i = 0; i < n; ++i) text += static_cast<char>('0' + digit(random));
  return text + "e" + std::to_string(exponent(random));
}

TEST(DecimalPaths, WordsAndBigIntegersAgreeOnCorpusAndLimitValues) {
  std::vector<Decimal> values = corpusValues();
  const std::vector<Decimal> limits = limitValues();
  values.insert(values.end(), limits.begin(), limits.end());
  values.push_back(Decimal());
  for (const Decimal& a : values) {
    for (const Decimal& b : values) expectSameOperations(a, b);
    if (testing::Test::HasFailure()) return;
  }
}

TEST(DecimalPaths, WordsAndBigIntegersAgreeOnRandomValues) {
  std::mt19937_64 random(20261219);
  for (int i = 0; i < 3000; ++i) {
    expectSameOperations(number(randomNumeral(random)), number(randomNumeral(random)));
    if (testing::Test::HasFailure()) return;
  }
}

TEST(DecimalPaths, ValuesThatFitTwoWordsStayInThem) {
  EXPECT_FALSE(DecimalPaths::isWide(number("340282366920938463463374607431768211455")));
  EXPECT_TRUE(DecimalPaths::isWide(number("340282366920938463463374607431768211456")));
  const Decimal big = number("340282366920938463463374607431768211456");
  EXPECT_FALSE(DecimalPaths::isWide(big.minus(number("1"))));
  EXPECT_FALSE(DecimalPaths::isWide(wide(number("2")).times(wide(number("3")))));
  EXPECT_TRUE(DecimalPaths::isWide(number("18446744073709551616").times(number("18446744073709551616"))));
}

// Parsing up to 38 digits takes the word path; the text it gives back must be the numeral tidied.
TEST(DecimalPaths, ParsedNumeralsPrintBackTidied) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> length(0, 42);
  for (int i = 0; i < 5000; ++i) {
    std::string integer;
    std::string fraction;
    for (int n = length(random); n > 0; --n) integer += static_cast<char>('0' + random() % 10);
    for (int n = length(random); n > 0; --n) fraction += static_cast<char>('0' + random() % 10);
    if (integer.empty() && fraction.empty()) continue;
    const bool negative = random() % 2;
    const std::string text = (negative ? "-" : "") + integer + (fraction.empty() && random() % 2 ? "" : ".") + fraction;
    std::string wantInteger = integer.substr(std::min(integer.find_first_not_of('0'), integer.size()));
    std::string wantFraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);
    if (fraction.find_first_not_of('0') == std::string::npos) wantFraction.clear();
    const bool zero = wantInteger.empty() && wantFraction.empty();
    const std::string want = (negative && !zero ? "-" : "") + (wantInteger.empty() ? "0" : wantInteger) +
                             (wantFraction.empty() ? "" : "." + wantFraction);
    SCOPED_TRACE(text);
    EXPECT_EQ(number(text).toFixed(), want);
  }
}

// The word division against the compiler's own 128-bit division, which the shipped code avoids.
TEST(DecimalPaths, WordDivisionMatchesTheCompilersDivision) {
  std::mt19937_64 random(11);
  const uint128::Word divisors[] = {1, 2, 3, 7, 10, 0xFFFFFFFFu, 0x100000000u, 0x100000001u,
                                  uint128::kTenToThe19, 0x8000000000000000u, 0xFFFFFFFFFFFFFFFFu};
  for (int i = 0; i < 20000; ++i) {
    const Wide value = (Wide{random()} << 64 | random()) >> (random() % 128);
    uint128::Word divisor = i < 11 * 50 ? divisors[i % 11] : random() >> (random() % 64);
    if (divisor == 0) divisor = 1;
    uint128::Word remainder = 0;
    const Wide quotient = uint128::divide(value, divisor, remainder);
    ASSERT_TRUE(quotient == value / divisor && remainder == value % divisor) << i;
  }
}

}  // namespace
}  // namespace cambrel
