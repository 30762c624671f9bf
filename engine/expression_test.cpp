/*
 * Checks the evaluator, its forgiving variant, the tokenizer and the text helpers around them.
 * Most cases come from a JSON fixture, where an error entry names the exact message and a null
 * expectation means no value. The strict cases share one helper, while the alphabet tests hold
 * their inputs in the code.
 */
#include "engine/expression.h"

#include "engine/alphabet.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

const auto kCases = testing::loadCases("expression.json");

std::string nested(int depth, const std::string& kind) {
  // Each sign costs one nesting level, just as a parenthesis does, so both kinds reach the limit
  // at the same depth: 1000 passes and 1001 fails.
  if (kind == "signs") return std::string(static_cast<std::size_t>(depth), '-') + "7";
  return std::string(static_cast<std::size_t>(depth), '(') + "7" + std::string(static_cast<std::size_t>(depth), ')');
}

// looseToo is off by default because a strict error may well have a loose value: "5*(2+" fails
// here but is 10 for evaluateLoose. A fatal assertion leaves only this helper, so the caller's
// loop continues.
void expectEvaluates(const std::string& text, const nlohmann::ordered_json& c, bool looseToo = false) {
  auto got = evaluate(text);
  if (c.contains("error")) {
    // The streamed text is evaluated only if the assertion fails, which is exactly when a value
    // exists.
    ASSERT_FALSE(got.ok()) << got->toFixed();
    EXPECT_EQ(got.error().message, c["error"].get<std::string>());
    if (looseToo) {
      EXPECT_FALSE(evaluateLoose(text).has_value());
    }
  } else {
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(got->toFixed(), c["want"].get<std::string>());
  }
}

TEST(Evaluate, GrammarPercentRulesAndErrors) {
  for (const auto& c : kCases["evaluate"]) {
    SCOPED_TRACE(c["in"].get<std::string>());
    expectEvaluates(c["in"], c);
  }
}

TEST(Evaluate, NestingIsBoundedInsteadOfExhaustingTheStack) {
  for (const auto& c : kCases["nesting"]) {
    SCOPED_TRACE(c.dump());
    expectEvaluates(nested(c["depth"], c["kind"]), c, /*looseToo=*/true);
  }
}

TEST(EvaluateLoose, RepairsWhatIsStillBeingTyped) {
  for (const auto& c : kCases["evaluateLoose"]) {
    SCOPED_TRACE(c["in"].get<std::string>());
    auto got = evaluateLoose(c["in"].get<std::string>());
    if (c["want"].is_null()) {
      EXPECT_FALSE(got.has_value()) << got->toFixed();
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(got->toFixed(), c["want"].get<std::string>());
    }
  }
}

TEST(Tokenize, SplitsIntoTokens) {
  for (const auto& c : kCases["tokenize"]) {
    SCOPED_TRACE(c["in"].get<std::string>());
    auto got = tokenize(c["in"].get<std::string>());
    if (c.contains("error")) {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().message, c["error"].get<std::string>());
      continue;
    }
    ASSERT_TRUE(got.ok());
    // Must be fatal, because the loop indexes the expected list by the actual size.
    ASSERT_EQ(got->size(), c["want"].size());
    for (std::size_t i = 0; i < got->size(); ++i) {
      EXPECT_EQ(tokenTypeName((*got)[i].type), c["want"][i]["type"].get<std::string>());
      // Percent signs and parentheses carry no text, so the fixture may omit "value" for them.
      EXPECT_EQ((*got)[i].value, c["want"][i].value("value", ""));
    }
  }
}

// History stores the calculation without what still waits for an operand; evaluateLoose reads the
// same text.
TEST(Alphabet, DanglingEndDropsTheWholeTrailingRun) {
  // "5*(-" loses three characters at once, while "5*(2+" keeps its parenthesis because an operand
  // follows it. A percent sign completes an operand and stays.
  struct {
    std::string_view in, want;
  } cases[] = {{"5*(-", "5"}, {"5*(2+", "5*(2"}, {"5%+", "5%"}, {"(5)-", "(5)"}, {"((", ""}, {"", ""}, {"-", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(withoutDanglingEnd(c.in), c.want);
  }
}

// The keypad's alphabet has no space; the evaluator reads one between tokens all the same.
TEST(Alphabet, SpacesAreTheEvaluatorsAloneNotTheKeypads) {
  for (const char c : std::string_view("0123456789.+-*/%()")) EXPECT_TRUE(isExpressionChar(c)) << c;
  for (const char c : std::string_view(" x,=^e")) EXPECT_FALSE(isExpressionChar(c)) << c;
  EXPECT_TRUE(evaluate("1 + 2").ok());
  // A tab is not an expression space, so the alphabet check rejects it before parsing.
  EXPECT_FALSE(evaluate("1\t+ 2").ok());
}

TEST(OpenParenCount, CountsRegardlessOfOrder) {
  for (const auto& c : kCases["openParenCount"]) {
    SCOPED_TRACE(c["in"].get<std::string>());
    // The count is signed: "5)" gives -1.
    EXPECT_EQ(openParenCount(c["in"].get<std::string>()), c["want"].get<int>());
  }
}

}  // namespace
}  // namespace cambrel
