/*
 * Runs the bracket scan by itself against a table of texts and limits, then the whole parse, for
 * text it must accept and text it must refuse.
 */
#include "base/bounded_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace cambrel {
namespace {

// nested(2, "1") gives [[1]], so `depth` is exactly the depth the scan counts.
std::string nested(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(BoundedJson, CountsOnlyBracketsOutsideStrings) {
  struct {
    std::string text;
    std::size_t limit;
    bool within;
  } cases[] = {
      {"", 1, true},
      {"42", 0, true},
      {"[]", 1, true},
      {"[]", 0, false},
      {R"({"a":[1,{"b":2}]})", 3, true},
      {R"({"a":[1,{"b":2}]})", 2, false},
      {R"(["[[[[", "{{{{"])", 1, true},
      {R"(["\"[[[["])", 1, true},  // an escaped quote does not end the string
      {R"(["\\", [[]]])", 2, false},  // an escaped backslash does
      {"[][][][]", 1, true},           // siblings do not add up
      {"]]]][[", 2, true},             // stray closers cannot buy depth
      {"]]]][[[", 2, false},
      {nested(64), 64, true},
      {nested(65), 64, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(jsonDepthWithin(c.text, c.limit), c.within);
  }
}

TEST(BoundedJson, ParsesWithinTheLimitAndRefusesDeepOrBrokenText) {
  const auto value = parseBoundedJson<nlohmann::json>(R"({"args":{"url":"https://x.example"}})");
  // Must stop the test on failure, since the next check dereferences the optional.
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ((*value)["args"]["url"], "https://x.example");
  EXPECT_TRUE(parseBoundedJson<nlohmann::ordered_json>(nested(kMaxJsonDepth, "1")).has_value());
  // The first two exceed 64 levels and are refused before the parser runs. The other three pass
  // the scan and are discarded by the parser: an unclosed object, text after the value, and a byte
  // that is not UTF-8.
  for (const std::string& bad : {nested(300000), nested(kMaxJsonDepth + 1, "1"), std::string("{\"a\":"),
                                 std::string("[1] trailing"), std::string("\"\xff\"")}) {
    SCOPED_TRACE(bad.substr(0, 20));
    EXPECT_FALSE(parseBoundedJson<nlohmann::json>(bad).has_value());
  }
}

}  // namespace
}  // namespace cambrel
