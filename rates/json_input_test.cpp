// Bounded reading of outside JSON: what it accepts, where it stops, and that names given twice and
// objects of any size come out as JSON.parse gives them.
#include "rates/json_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace cambrel {
namespace {

std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(JsonInput, ReadsWithinTheBoundsAndNothingElse) {
  // 32 is the default maxDepth, so these two texts sit on the limit and one level past it.
  const std::string deep32 = repeated("[", 32) + repeated("]", 32);
  const std::string deep33 = repeated("[", 33) + repeated("]", 33);
  struct {
    std::string text;
    std::size_t maxBytes;
    std::optional<std::string> want;  // the value dumped, or none
  } cases[] = {
      {R"({"a":[1,2.5,"x",true,null],"b":{}})", 100, R"({"a":[1,2.5,"x",true,null],"b":{}})"},
      {R"({"a":1,"b":2,"a":3})", 100, R"({"a":3,"b":2})"},
      {R"({"a":{"x":1},"a":{"y":2}})", 100, R"({"a":{"y":2}})"},
      {R"("only")", 100, R"("only")"},
      {R"([1,2,3])", 7, "[1,2,3]"},
      {R"([1,2,3])", 6, std::nullopt},
      {"{\"a\":", 100, std::nullopt},
      {"[1,2]x", 100, std::nullopt},
      {"", 100, std::nullopt},
      {"\"\xff\"", 100, std::nullopt},
      {deep32, 1000, deep32},
      {deep33, 1000, std::nullopt},
      {repeated("[", 60000), 1 << 20, std::nullopt},
      {repeated("{\"a\":", 60000) + "1" + repeated("}", 60000), 1 << 20, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    // Only maxBytes is given, so maxDepth keeps its default. The 60 000-level texts are under 1 <<
    // 20 bytes (the object one has 360 001), so depth is what refuses them, not size.
    const auto value = parseJsonInput(c.text, {c.maxBytes});
    if (!c.want) {
      // The message is built only when the check fails, and then there is a value to dump.
      EXPECT_FALSE(value) << value->dump();
    } else {
      ASSERT_TRUE(value);
      EXPECT_EQ(value->dump(), *c.want);
    }
  }
}

TEST(JsonInput, AnObjectOfAnySizeKeepsItsOrderAndItsLastValues) {
  constexpr int kMembers = 200000;
  std::string text = "{";
  for (int i = 0; i < kMembers; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // The repeated k0 also completes the text after the loop's last comma. It must replace the first
  // value without adding a member, so the size stays 200 000.
  text += "\"k0\":-1}";
  const auto value = parseJsonInput(text, {text.size()});
  ASSERT_TRUE(value);
  ASSERT_EQ(value->size(), static_cast<std::size_t>(kMembers));
  auto it = value->begin();
  EXPECT_EQ(it.key(), "k0");
  EXPECT_EQ(*it, -1);
  // The last member must still be k199999: had the repeated name moved to the end, k0 would be
  // here.
  EXPECT_EQ(value->get_ref<const nlohmann::ordered_json::object_t&>().back().first, "k" + std::to_string(kMembers - 1));
}

}  // namespace
}  // namespace cambrel
