/*
 * Replays key sequences from a JSON fixture through applyKey and compares the final text or its
 * length. Two helpers build the inputs: one feeds each result into the next press, the other makes
 * a start text of a chosen length. The text-reading functions are checked on their own.
 */
#include "engine/keypad.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

const auto kCases = testing::loadCases("keypad.json");

std::string press(std::string expression, const nlohmann::ordered_json& keys) {
  for (const auto& key : keys) expression = applyKey(expression, key.get<std::string>());
  return expression;
}

// An expression of the given length that ends in a digit: "1+1+…+1".
std::string ofLength(std::size_t length) {
  std::string out = "1";
  while (out.size() + 2 <= length) out += "+1";
  // The loop adds two characters at a time, so an even length ends one short: for 4, "1+1" becomes
  // "11+1".
  if (out.size() < length) out.insert(0, "1");
  return out;
}

TEST(ApplyKey, KeySequences) {
  for (const auto& c : kCases["applyKey"]) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(press(c["from"], c["keys"]), c["want"].get<std::string>());
  }
}

TEST(ApplyKey, LengthLimitIsTestedBeforeTheKey) {
  for (const auto& c : kCases["lengthLimit"]) {
    SCOPED_TRACE(c.dump());
    const std::string start = ofLength(c["length"]);
    ASSERT_EQ(start.size(), c["length"].get<std::size_t>());
    EXPECT_EQ(press(start, c["keys"]).size(), c["wantLength"].get<std::size_t>());
  }
}

TEST(ApplyKey, Helpers) {
  for (const auto& c : kCases["trailingNumber"]) {
    SCOPED_TRACE(c.dump());
    // The returned view points into a temporary string that lives just long enough for this
    // comparison.
    EXPECT_EQ(trailingNumber(c["in"].get<std::string>()), c["want"].get<std::string>());
  }
  for (const auto& c : kCases["endsWithOperand"]) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(endsWithOperand(c["in"].get<std::string>()), c["want"].get<bool>());
  }
}

}  // namespace
}  // namespace cambrel
