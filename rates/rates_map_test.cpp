#include "rates/rates_map.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

TEST(RatesMap, LooksUpAnySizeAndKeepsFirstPlaceOfRepeats) {
  std::vector<std::pair<std::string, double>> pairs;
  for (int i = 0; i < 20000; ++i) pairs.emplace_back("C" + std::to_string(19999 - i), i + 1.0);
  pairs.emplace_back("C5", 0.5);
  const RatesMap map(pairs);
  EXPECT_EQ(map.size(), 20000u);
  EXPECT_EQ(map.entries().front().code, "C19999");
  EXPECT_EQ(map.rate("C5"), 0.5);
  EXPECT_EQ(map.entries()[19994].code, "C5");
  EXPECT_EQ(map.rate("C19999"), 1.0);
  EXPECT_FALSE(map.rate("C20000").has_value());
  EXPECT_FALSE(map.rate("").has_value());
}

}  // namespace
}  // namespace cambrel
