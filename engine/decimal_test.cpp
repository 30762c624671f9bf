/*
 * Checks Decimal against tables of cases in decimal.json, loaded once into kCases and only read by
 * the tests. A table-driven test walks the array under its own key, parses the operands from text
 * and compares the result with the case's "want", mostly as toFixed() text. SCOPED_TRACE puts the
 * case into a failure's message, since one test runs many. The last two tests use literals, as
 * they compare values with each other or with their earlier state.
 */
#include "engine/decimal.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

const auto kCases = testing::loadCases("decimal.json");

// A numeral that does not parse marks the test as failed but yields zero, so the remaining cases
// still run.
Decimal parse(const nlohmann::ordered_json& text) {
  auto d = Decimal::fromText(text.get<std::string>());
  if (!d) ADD_FAILURE() << "fixture does not parse: " << text;
  return d.value_or(Decimal());
}

// A result as the tables write what they want: its fixed notation, or null where there is none.
nlohmann::ordered_json fixedOrNull(const std::optional<Decimal>& d) {
  // Both branches are wrapped in the JSON type because a conditional expression needs one common
  // type.
  return d ? nlohmann::ordered_json(d->toFixed()) : nlohmann::ordered_json(nullptr);
}

TEST(Decimal, FromTextAcceptsTheNumberSyntaxOnly) {
  for (const auto& c : kCases["fromText"]) {
    SCOPED_TRACE(c["in"].dump());
    EXPECT_EQ(fixedOrNull(Decimal::fromText(c["in"].get<std::string>())), c["want"]);
  }
}

TEST(Decimal, FromDoubleTakesTheShortestRoundTripNumeral) {
  for (const auto& c : kCases["fromDouble"]) {
    SCOPED_TRACE(c["in"].dump());
    EXPECT_EQ(fixedOrNull(Decimal::fromDouble(c["in"].get<double>())), c["want"]);
  }
  // JSON has no literals for infinity and NaN, so they are checked outside the table.
  EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::infinity()).has_value());
  EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(Decimal, ArithmeticIsExactAndDivisionKeepsTwentyPlaces) {
  for (const auto& c : kCases["binary"]) {
    const std::string op = c["op"];
    SCOPED_TRACE(op + " " + c["a"].dump() + " " + c["b"].dump());
    const Decimal a = parse(c["a"]);
    const Decimal b = parse(c["b"]);
    if (op == "eq") {
      EXPECT_EQ(a.eq(b), c["want"].get<bool>());
      continue;
    }
    // Of the four operations only div() can give no value, for a zero divisor; the table expects
    // null there.
    std::optional<Decimal> got;
    if (op == "plus") got = a.plus(b);
    if (op == "minus") got = a.minus(b);
    if (op == "times") got = a.times(b);
    if (op == "div") got = a.div(b);
    EXPECT_EQ(fixedOrNull(got), c["want"]);
  }
}

TEST(Decimal, RoundsHalfUpOnTheMagnitude) {
  for (const auto& c : kCases["round"]) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(parse(c["a"]).round(c["n"].get<int>()).toFixed(), c["want"].get<std::string>());
  }
}

TEST(Decimal, PrintsPlainAndFixedNotation) {
  for (const auto& c : kCases["toFixed"]) {
    SCOPED_TRACE(c.dump());
    const Decimal a = parse(c["a"]);
    const std::string got = c.contains("n") ? a.toFixed(c["n"].get<int>()) : a.toFixed();
    EXPECT_EQ(got, c["want"].get<std::string>());
  }
}

TEST(Decimal, ConvertsToTheNearestDouble) {
  for (const auto& c : kCases["toNumber"]) {
    SCOPED_TRACE(c.dump());
    // Compared exactly, without a tolerance: even the neighbouring double fails.
    EXPECT_EQ(parse(c["a"]).toNumber(), c["want"].get<double>());
  }
}

TEST(Decimal, TellsAMagnitudeBelowOne) {
  for (const auto& c : kCases["absBelowOne"]) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(parse(c["a"]).absBelowOne(), c["want"].get<bool>());
  }
}

// Dropping a fraction's last zeros changes how a value is held, never what it is: its texts, its
// products and its roundings stay the same, for quotients that end in zeros and ones that do not.
TEST(Decimal, TrimmedKeepsTheValue) {
  const auto dec = [](const char* text) { return Decimal::fromText(text).value(); };
  const Decimal rate = dec("0.8653412345678901");
  for (const char* text : {"1234.5", "0.75", "98765432.1", "12", "-3", "0", "100", "1e-25", "123456789012345678.9"}) {
    // Dividing by one keeps the value but pads it to 20 places; 1e-25 lies below them and becomes
    // zero.
    const Decimal quotient = *dec(text).div(dec("1"));
    const Decimal trimmed = quotient.trimmed();
    EXPECT_TRUE(trimmed.eq(quotient)) << text;
    EXPECT_EQ(trimmed.toFixed(), quotient.toFixed()) << text;
    // For 1234.5 the padded coefficient, about 1.2e23, times the rate's 8.7e15 passes 2^128, while
    // the trimmed 12345 stays within two words, so both forms of product are compared.
    EXPECT_EQ(trimmed.times(rate).toFixed(), quotient.times(rate).toFixed()) << text;
    EXPECT_EQ(trimmed.times(rate).toFixed(2), quotient.times(rate).toFixed(2)) << text;
    EXPECT_EQ(trimmed.round(3).toFixed(), quotient.round(3).toFixed()) << text;
  }
  // 1/3 has no zeros at its end, so all 20 digits must survive.
  const Decimal inexact = *dec("1").div(dec("3"));
  EXPECT_EQ(inexact.trimmed().toFixed(), "0.33333333333333333333");
}

// Each result below differs from both operands (-0.5, -3, -0.75, -1.5, 2), so one written back
// into an operand would show.
TEST(Decimal, OperationsLeaveTheirOperandsUnchanged) {
  const Decimal a = *Decimal::fromText("1.5");
  const Decimal b = *Decimal::fromText("-2");
  (void)a.plus(b);
  (void)a.times(b);
  (void)a.div(b);
  (void)a.neg();
  (void)a.round(0);
  EXPECT_EQ(a.toFixed(), "1.5");
  EXPECT_EQ(b.toFixed(), "-2");
}

}  // namespace
}  // namespace cambrel
