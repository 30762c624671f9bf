// The keypad table as the grid draws it, the keyboard map with its digits and refusals, and the
// arrow-key neighbours without wrap-around.
#include "state/input_keys.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

TEST(InputKeys, KeypadKeysInGridOrder) {
  const auto keys = keypadKeys(",");
  // An assertion that stops the test, since the lines below index up to keys[18] and would read
  // past the end of a shorter vector.
  ASSERT_EQ(keys.size(), 20u);
  std::string order, kinds;
  for (const KeypadKey& k : keys) {
    // The space after each key keeps neighbours apart in the joined text, so one comparison checks
    // the content and the order.
    order += k.key + " ";
    kinds += std::string(nameOf(k.kind)) + " ";
  }
  EXPECT_EQ(order, "clear () % / 7 8 9 * 4 5 6 - 1 2 3 + . 0 back = ");
  EXPECT_EQ(kinds, "fn fn fn op num num num op num num num op num num num op num num fn eq ");
  EXPECT_EQ(keys[3].label, "\u00F7");
  EXPECT_EQ(keys[11].label, "\u2212") << "the minus key shows the minus sign, not a hyphen";
  EXPECT_EQ(keys[16].label, ",") << "the locale's separator";
  EXPECT_EQ(keys[16].key, ".") << "but it always sends a point";
  EXPECT_EQ(keys[16].name, "Decimal point");
  EXPECT_EQ(keys[18].name, "Backspace (hold to clear)");
  EXPECT_EQ(keys[18].icon, KeyIcon::Backspace);
  EXPECT_EQ(keys[18].hold, "clear") << "holding backspace clears";
  EXPECT_EQ(keys[0].hold, std::nullopt);
  EXPECT_EQ(keys[18].label, "");
  EXPECT_EQ(keys[1].label, "( )");
  EXPECT_EQ(keys[1].name, "Brackets");
}

TEST(InputKeys, KeyboardMap) {
  // Pairs a key value with the keypad key wanted, or nullopt for a refusal. Some refusals are near
  // misses: "12" is all digits but too long, and "c" is not in the map although the clear key is
  // labelled "C".
  struct {
    std::string_view value;
    std::optional<std::string_view> want;
  } cases[] = {
      {"0", "0"},        {"9", "9"},         {"x", "*"},          {"X", "*"},           {"*", "*"},
      {",", "."},        {".", "."},         {"Enter", "="},      {"=", "="},           {"Backspace", "back"},
      {"Escape", "clear"}, {"Delete", "clear"}, {"(", "("},       {")", ")"},           {"%", "%"},
      {"Tab", std::nullopt}, {" ", std::nullopt}, {"c", std::nullopt}, {"F5", std::nullopt},
      {"12", std::nullopt}, {"", std::nullopt},   {"\u00D7", std::nullopt}, {"ArrowUp", std::nullopt},
  };
  for (const auto& c : cases) {
    // Names the value in a failure message, as all cases share one expectation line.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(keyboardKey(c.value), c.want);
  }
}

TEST(InputKeys, AdjacentCurrencyStopsAtTheEnds) {
  // EUR sits in the middle, so both steps succeed. USD at 0 steps to -1 and GBP at 2 steps to 3,
  // the list's size, so both are refused; JPY is refused before a step is applied.
  const std::vector<std::string> list{"USD", "EUR", "GBP"};
  EXPECT_EQ(adjacentCurrency(list, "EUR", -1), "USD");
  EXPECT_EQ(adjacentCurrency(list, "EUR", 1), "GBP");
  EXPECT_EQ(adjacentCurrency(list, "USD", -1), std::nullopt);
  EXPECT_EQ(adjacentCurrency(list, "GBP", 1), std::nullopt);
  EXPECT_EQ(adjacentCurrency(list, "JPY", 1), std::nullopt);
}

}  // namespace
}  // namespace cambrel
