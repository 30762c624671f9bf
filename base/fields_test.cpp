/*
 * Checks the exact JSON text built from nested visitors, a struct that holds a keyed map.
 */
#include "base/fields_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace cambrel {
namespace {

struct Entries {
  std::vector<std::pair<std::string, double>> items;
};
template <class F>
void keyedFields(const Entries& e, F&& f) {
  for (const auto& [key, value] : e.items) f(key, value);
}

struct Doc {
  std::string base;
  std::optional<std::string> source;
  std::optional<std::string> note;
  Entries rates;
};
template <class F>
void fields(const Doc& d, F&& f) {
  // Only `source` is omittable: when empty it vanishes from the object, while an empty `note` is
  // written as null.
  f("base", d.base), f("source", omittedWhenEmpty(d.source)), f("note", d.note), f("rates", d.rates);
}

TEST(Fields, JsonLeavesOutEmptyOmittablesKeepsNullsAndWritesWholeNumbersAsIntegers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    Doc doc;
    const char* want;
  } cases[] = {
      {{"USD", std::nullopt, std::nullopt, {}}, R"({"base":"USD","note":null,"rates":{}})"},
      {{"USD", "ECB", "n", {{{"ZAR", 16.5}, {"AED", 1}, {"USD", -0.0}}}},
       R"({"base":"USD","source":"ECB","note":"n","rates":{"ZAR":16.5,"AED":1,"USD":0}})"},
      {{"", std::nullopt, std::nullopt, {{{"B", 1e300}, {"C", 9007199254740992.0}, {"D", nan}}}},
       R"({"base":"","note":null,"rates":{"B":1e+300,"C":9.007199254740992e+15,"D":null}})"},
  };
  // -0.0 passes the whole-number test and casts to 0. 9007199254740992 fails the strict bound and
  // NaN fails the equality, so both stay doubles, and the library dumps NaN as null.
  for (const auto& c : cases) EXPECT_EQ(fieldsJson(c.doc).dump(), c.want);
}

}  // namespace
}  // namespace cambrel
