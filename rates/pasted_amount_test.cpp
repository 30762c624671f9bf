// The pasted-amount table, in the locales it names, against ICU's CLDR data.
#include "rates/pasted_amount.h"

#include "tests/support/cases.h"
#include "tests/support/icu_cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;
const auto kCases = testing::loadCases("paste.json");

std::vector<std::string> listOf(const Json& c) {
  return (c.contains("list") ? c["list"] : kCases["list"]).get<std::vector<std::string>>();
}

TEST(PastedAmount, ReadsAmountsInTheirLocalesAndNamesTheirCurrency) {
  for (const auto& c : kCases["read"]) {
    SCOPED_TRACE(c.dump());
    auto& locale = testing::icuLocale(c["locale"].get<std::string>());
    const auto read = readPastedAmount(c["text"].get<std::string>(), listOf(c), locale);
    ASSERT_TRUE(read.ok()) << "refused as " << static_cast<int>(read.error());
    EXPECT_EQ(read->numeral, c["numeral"].get<std::string>());
    EXPECT_EQ(read->code, c["code"].is_null() ? std::nullopt : std::optional<std::string>(c["code"].get<std::string>()));
  }
}

TEST(PastedAmount, AmbiguousSymbolsNameNoCurrency) {
  // Narrow "$" is CAD's and AUD's alike; neither has it as its standard symbol in English.
  auto& locale = testing::icuLocale("en-US");
  const auto read = readPastedAmount("$5", {"CAD", "AUD"}, locale);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), PasteRefusal::UnknownCurrency);
  EXPECT_EQ(readPastedAmount("$5", {"CAD", "EUR"}, locale)->code, "CAD") << "only one of the list writes $";
}

}  // namespace
}  // namespace cambrel
