/*
 * Checks the currency catalogue against catalogue.json, using the built-in rates table and small
 * tables made from the cases. Each test passes a table, a code or a language tag to a catalogue
 * function and compares the answer with the case. In the cases for flags and local currencies a
 * JSON null means that no value may come back. An English locale service supplies the names and
 * the tag data, except where the user's own language is what is tested.
 */
#include "rates/catalogue.h"

#include "rates/built_in_rates.h"
#include "tests/support/icu_cases.h"
#include "tests/support/cases.h"
#include "tests/support/rates_cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;
const auto kCases = testing::loadCases("catalogue.json");

IcuLocaleService& en() { return testing::icuLocale("en"); }

TEST(Catalogue, SelectableCurrenciesOfTheBuiltInTable) {
  const auto& want = kCases["selectableOfBuiltIn"];
  const auto list = selectableCurrencies(*builtInRates()->rates, en());
  ASSERT_EQ(list.size(), want["count"].get<std::size_t>());
  EXPECT_EQ(list.front().code, want["first"]);
  EXPECT_EQ(list.back().code, want["last"]);
  // Strictly less, so this proves both the sorting by code and that no code appears twice.
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].code, list[i].code);
  for (const auto& code : want["absent"]) {
    EXPECT_TRUE(std::none_of(list.begin(), list.end(), [&](const CurrencyEntry& e) { return e.code == code; })) << code;
  }
  for (const auto& [code, name] : want["names"].items()) {
    auto it = std::find_if(list.begin(), list.end(), [&](const CurrencyEntry& e) { return e.code == code; });
    // The iterator is dereferenced next, so a missing code has to stop the test here.
    ASSERT_NE(it, list.end()) << code;
    EXPECT_EQ(it->name, name) << code;
  }
  for (const auto& entry : list) EXPECT_FALSE(entry.name.empty()) << entry.code;
}

TEST(Catalogue, SelectableCurrenciesOfOtherTables) {
  for (const auto& c : kCases["selectableOfTable"]) {
    SCOPED_TRACE(c.dump());
    std::vector<CurrencyEntry> want;
    for (const auto& pair : c["want"]) want.push_back(CurrencyEntry{pair[0], pair[1]});
    // Whole vectors are compared, so a wrong order, a surplus entry or a wrong name fails as well
    // as a missing code.
    EXPECT_EQ(selectableCurrencies(testing::ratesTableOf(c["rates"]), en()), want);
  }
}

TEST(Catalogue, PopularSectionFollowsTheTable) {
  for (const auto& c : kCases["popular"]) {
    SCOPED_TRACE(c.dump());
    const RatesMap table = c.contains("rates") ? testing::ratesTableOf(c["rates"]) : *builtInRates()->rates;
    const auto list = selectableCurrencies(table, en());
    std::vector<std::string> popular;
    // Walking popularCurrencies rather than the list gives the fixed popular order, USD before
    // EUR, instead of the alphabetical one. A popular code that the table lacks simply drops out.
    for (std::string_view code : popularCurrencies) {
      if (std::any_of(list.begin(), list.end(), [&](const CurrencyEntry& e) { return e.code == code; })) {
        popular.emplace_back(code);
      }
    }
    EXPECT_EQ(popular, c["want"].get<std::vector<std::string>>());
  }
}

TEST(Catalogue, IsSelectable) {
  for (const auto& c : kCases["isSelectable"]) {
    EXPECT_EQ(isSelectable(c["code"].get<std::string>()), c["want"].get<bool>()) << c["code"];
  }
}

TEST(Catalogue, CurrencyNameOverridesThenCldrThenTheCode) {
  // The three sources differ visibly: "CNH" has an override, while "BTC" ends up as its own code.
  for (const auto& c : kCases["currencyName"]) {
    EXPECT_EQ(currencyName(c["code"].get<std::string>(), en()), c["want"]) << c["code"];
  }
}

TEST(Catalogue, FlagFor) {
  for (const auto& c : kCases["flagFor"]) {
    const auto got = flagFor(c["code"].get<std::string>());
    // XDR's empty flag key has to arrive here as no value, not as an empty string.
    if (c["want"].is_null()) {
      EXPECT_FALSE(got.has_value()) << c["code"];
    } else {
      EXPECT_EQ(got, c["want"].get<std::string>()) << c["code"];
    }
  }
}

TEST(Catalogue, LocalCurrencyOfTheBuiltInTable) {
  for (const auto& c : kCases["localCurrency"]) {
    SCOPED_TRACE(c.dump());
    const auto got = localCurrency(*builtInRates()->rates, c["tag"].get<std::string>(), en());
    if (c["want"].is_null()) {
      // The streamed message is evaluated only when the check fails, which is when `got` holds a
      // value, so the dereference is valid.
      EXPECT_FALSE(got.has_value()) << *got;
    } else {
      EXPECT_EQ(got, c["want"].get<std::string>());
    }
  }
}

TEST(Catalogue, LocalCurrencyOfOtherTables) {
  for (const auto& c : kCases["localCurrencyOfTable"]) {
    SCOPED_TRACE(c.dump());
    // The temporary table lives until the end of this statement, and the result owns its string,
    // so nothing dangles afterwards.
    const auto got = localCurrency(testing::ratesTableOf(c["rates"]), c["tag"].get<std::string>(), en());
    if (c["want"].is_null()) {
      EXPECT_FALSE(got.has_value());
    } else {
      EXPECT_EQ(got, c["want"].get<std::string>());
    }
  }
}

TEST(Catalogue, DefaultCurrencies) {
  for (const auto& c : kCases["defaultCurrencies"]) {
    SCOPED_TRACE(c.dump());
    // Order counts here: by the catalogue's rule "de-CH" starts with CHF, and USD, EUR and GBP
    // fill the other three places.
    EXPECT_EQ(defaultCurrencies(*builtInRates()->rates, c["tag"].get<std::string>(), en()),
              c["want"].get<std::vector<std::string>>());
  }
  // Without a tag the user's own language counts.
  EXPECT_EQ(defaultCurrencies(*builtInRates()->rates, testing::icuLocale("ja")).front(), "JPY");
}

}  // namespace
}  // namespace cambrel
