/*
 * Writes one small struct through both outputs of the JSON writer and compares each with its
 * expected text. A local struct and its visitor stand in for a model, so the cases cover omitted
 * members, nulls, escapes, member order and number forms together.
 */
#include "rates/json_writer.h"

#include "tests/support/number_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace cambrel {
namespace {

struct Doc {
  std::string base;
  std::optional<std::string> source;
  std::optional<std::string> note;
  testing::NumberEntries rates;
};
// The order of these calls is the member order in both outputs. Only `source` is wrapped, so an
// empty `source` disappears while an empty `note` becomes null.
template <class F>
void fields(const Doc& d, F&& f) {
  f("base", d.base), f("source", omittedWhenEmpty(d.source)), f("note", d.note), f("rates", d.rates);
}

TEST(JsonWriter, BothOutputsLeaveOutEmptyOmittablesKeepNullsAndWriteNumbersAsThePageDoes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    Doc doc;
    const char* value;  // the nlohmann value's dump
    // Null means that the dump is expected here too. At 9007199254740992 the value stays a double
    // and dumps with an exponent, while the text is plain.
    const char* text;   // the text, where the number forms differ
  } cases[] = {
      {{"USD", std::nullopt, std::nullopt, {}}, R"({"base":"USD","note":null,"rates":{}})", nullptr},
      {{"USD", "ECB", "n", {{{"ZAR", 16.5}, {"AED", 1}, {"USD", -0.0}}}},
       R"({"base":"USD","source":"ECB","note":"n","rates":{"ZAR":16.5,"AED":1,"USD":0}})", nullptr},
      {{"", std::nullopt, std::nullopt, {{{"B", 1e300}, {"C", 9007199254740992.0}, {"D", nan}, {"E", 1.5e-7}}}},
       R"({"base":"","note":null,"rates":{"B":1e+300,"C":9.007199254740992e+15,"D":null,"E":1.5e-07}})",
       R"({"base":"","note":null,"rates":{"B":1e+300,"C":9007199254740992,"D":null,"E":1.5e-7}})"},
      {{"\"q\"\n\u00e9", "\x01", std::nullopt, {{{"\t", 2}}}},
       R"({"base":"\"q\"\né","source":"\u0001","note":null,"rates":{"\t":2}})",
       R"({"base":"\"q\"\né","source":"\u0001","note":null,"rates":{"\t":2}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(fieldsJson(c.doc).dump(), c.value);
    EXPECT_EQ(jsonText(c.doc), c.text != nullptr ? c.text : c.value);
  }
}

}  // namespace
}  // namespace cambrel
