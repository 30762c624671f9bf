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

// A relay may send any keys: ones that share their first eight bytes, that end in NULs or hold
// bytes above 0x7F must each still find their own rate, and near misses none.
TEST(RatesMap, FindsCodesThatShareALongStart) {
  using namespace std::string_literals;
  const std::vector<std::string> codes = {"ABCDEFGH"s, "ABCDEFGHI"s, "ABCDEFGHJ"s, "ABCDEFGHIJKLMNOP"s, "A"s, "A\0"s,
                                          "A\0\0"s, "\xFF"s, "\xFF\xFE"s, "\x7F"s, "USD"s, "US"s, "USDX"s, ""s};
  std::vector<std::pair<std::string, double>> pairs;
  for (std::size_t i = 0; i < codes.size(); ++i) pairs.emplace_back(codes[i], static_cast<double>(i + 1));
  const RatesMap map(pairs);
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(map.rate(codes[i]), static_cast<double>(i + 1)) << i;
  for (const std::string& missing : {"ABCDEFG"s, "ABCDEFGHK"s, "ABCDEFGHIJ"s, "A\0\0\0"s, "\xFE"s, "USE"s, "U"s}) {
    EXPECT_FALSE(map.rate(missing).has_value()) << missing;
  }
}

}  // namespace
}  // namespace cambrel
