// The checked, cached currency layer every locale backend shares: a backend sees only well-formed
// upper-case codes, and each code once.
#include "services/locale.h"

#include <gtest/gtest.h>

#include <map>

namespace cambrel {
namespace {

// Each lookup adds to `asked`, the name and symbol ones under a prefixed key, so that the three
// tallies for one code stay apart. The other overrides give fixed answers that the test does not
// check.
class CountingLocale final : public LocaleService {
 public:
  std::map<std::string, int> asked;

  std::string languageTag() override { return "en-US"; }
  Result<std::optional<std::string>> likelyRegion(std::string_view) override { return std::optional<std::string>(); }
  std::string platformFormatDecimal(std::string_view numeral, int, int) override { return std::string(numeral); }
  std::optional<std::string> decimalSeparator() override { return "."; }
  std::string formatSignificant(double, int) override { return ""; }
  std::string relativeTime(int, RelativeUnit) override { return ""; }
  std::string formatDate(std::int64_t, DateFields) override { return ""; }
  std::string formatTime(std::int64_t) override { return ""; }
  LocalDay localDay(std::int64_t) override { return {}; }

 protected:
  std::optional<int> lookUpCurrencyDigits(const std::string& code) override {
    ++asked[code];
    if (code == "XXX") return std::nullopt;
    return code == "JPY" ? 0 : 2;
  }
  std::optional<std::string> lookUpCurrencyName(const std::string& code) override {
    ++asked["name " + code];
    return code == "JPY" ? std::optional<std::string>("Japanese Yen") : std::nullopt;
  }
  CurrencySymbols lookUpCurrencySymbols(const std::string& code) override {
    ++asked["symbols " + code];
    // The repeated yen sign, the code itself and the empty text are there to be filtered out by
    // the shared layer; the expected `yen` below has none of them.
    if (code == "JPY") return {{"\xc2\xa5", "JP\xc2\xa5", "JPY", "\xc2\xa5"}, {"\xc2\xa5", ""}};
    return {};
  }
};

TEST(LocaleService, ChecksTheCodeAndAsksTheBackendOncePerCurrency) {
  CountingLocale locale;
  // Three spellings of one code must share one cache entry. ASSERT_TRUE ends the test before
  // `*digits` could read a failed result.
  for (const char* code : {"JPY", "jpy", "JpY"}) {
    const auto digits = locale.currencyDigits(code);
    ASSERT_TRUE(digits.ok()) << code;
    EXPECT_EQ(*digits, 0) << code;
  }
  EXPECT_EQ(locale.currencyName("jpy"), "Japanese Yen");
  EXPECT_EQ(locale.currencyName("JPY"), "Japanese Yen");

  // Too short, too long, or with a byte that is no ASCII letter; the fifth is four bytes long, as
  // its first letter takes two in UTF-8.
  for (const char* code : {"", "JP", "JPYY", "J1Y", "\xC3\x9CSD", "US$"}) {
    EXPECT_EQ(locale.currencyDigits(code).error().message, "not a currency code") << code;
    EXPECT_EQ(locale.currencyName(code), std::nullopt) << code;
  }
  // A backend without an answer is asked again next time: nothing wrong is kept.
  EXPECT_EQ(locale.currencyDigits("XXX").error().message, "no digits for currency");
  // The lower-case spelling reaches the backend as "XXX", which makes that tally 2.
  EXPECT_FALSE(locale.currencyDigits("xxx").ok());
  EXPECT_EQ(locale.currencyName("EUR"), std::nullopt);

  // Symbols are kept once each, without the code itself or empty ones.
  const CurrencySymbols yen{{"\xc2\xa5", "JP\xc2\xa5"}, {"\xc2\xa5"}};
  EXPECT_EQ(locale.currencySymbols("jpy"), yen);
  EXPECT_EQ(locale.currencySymbols("JPY"), yen);
  EXPECT_EQ(locale.currencySymbols("US$"), CurrencySymbols{});

  // The whole map is compared, so a malformed code that reached the backend would show up as an
  // extra key.
  const std::map<std::string, int> want = {{"JPY", 1}, {"XXX", 2}, {"name JPY", 1}, {"name EUR", 1}, {"symbols JPY", 1}};
  EXPECT_EQ(locale.asked, want);
}

}  // namespace
}  // namespace cambrel
