#include "services/icu_locale.h"

#include "tests/support/icu_cases.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <cstdlib>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;
const auto kCases = testing::loadCases("locale.json");

// The zone comes from the table so that the Node suite runs under the same one. ICU takes its
// default zone once; this runs before any test builds a date format.
const bool kZoneSet = [] {
  const std::string zone = kCases["timeZone"];
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
  return true;
}();

std::string trace(const Json& c) { return c.dump() + " (CLDR " + testing::cldrMajorVersion() + ")"; }

DateFields fieldsOf(const Json& name) {
  return name == "weekdayDayMonth" ? DateFields::WeekdayDayMonth : DateFields::DayMonthYear;
}

RelativeUnit unitOf(const Json& name) {
  if (name == "hour") return RelativeUnit::Hour;
  if (name == "day") return RelativeUnit::Day;
  return RelativeUnit::Minute;
}

TEST(IcuLocale, DatesAndTimesInTheUsersZone) {
  ASSERT_TRUE(kZoneSet);
  for (const auto& c : kCases["formatDate"]) {
    SCOPED_TRACE(trace(c));
    auto& locale = testing::icuLocale(c["locale"]);
    const Json want = testing::expectation(c["want"]);
    ASSERT_TRUE(want.is_string()) << "no expectation for this CLDR release";
    if (c["fields"] == "time") {
      EXPECT_EQ(locale.formatTime(c["ms"].get<std::int64_t>()), want.get<std::string>());
    } else {
      EXPECT_EQ(locale.formatDate(c["ms"].get<std::int64_t>(), fieldsOf(c["fields"])), want.get<std::string>());
    }
  }
}

TEST(IcuLocale, LocalDaysOf23And25Hours) {
  auto& locale = testing::icuLocale("en");
  for (const auto& c : kCases["localDay"]) {
    SCOPED_TRACE(c.dump());
    const LocalDay got = locale.localDay(c["ms"].get<std::int64_t>());
    const auto& want = c["want"];
    EXPECT_EQ(got, (LocalDay{want["year"], want["month"], want["day"], want["midnightMs"]}));
    if (c.contains("hours")) {
      const LocalDay next = locale.localDay(got.midnightMs + c["hours"].get<std::int64_t>() * 3600000);
      EXPECT_EQ(next.day, got.day + 1) << "the next day begins exactly that many hours later";
      EXPECT_EQ(next.midnightMs - got.midnightMs, c["hours"].get<std::int64_t>() * 3600000);
    }
  }
}

TEST(IcuLocale, RelativeTimeIsEnglishNumericAuto) {
  auto& locale = testing::icuLocale("fr");
  for (const auto& c : kCases["relativeTime"]) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(locale.relativeTime(c["count"], unitOf(c["unit"])), c["want"]);
  }
}

TEST(IcuLocale, LikelyRegion) {
  auto& locale = testing::icuLocale("en");
  for (const auto& c : kCases["likelyRegion"]) {
    SCOPED_TRACE(c.dump());
    const auto got = locale.likelyRegion(c["tag"].get<std::string>());
    if (c.contains("fails")) {
      EXPECT_FALSE(got.ok());
    } else if (c["want"].is_null()) {
      ASSERT_TRUE(got.ok());
      EXPECT_FALSE(got.value().has_value());
    } else {
      ASSERT_TRUE(got.ok());
      EXPECT_EQ(got.value(), c["want"].get<std::string>());
    }
  }
}

TEST(IcuLocale, CurrencyDigitsRefuseMalformedCodes) {
  auto& locale = testing::icuLocale("de");
  for (const auto& c : kCases["currencyDigits"]) {
    SCOPED_TRACE(c.dump());
    const auto got = locale.currencyDigits(c["code"].get<std::string>());
    if (c["want"].is_null()) {
      EXPECT_FALSE(got.ok());
    } else {
      ASSERT_TRUE(got.ok());
      EXPECT_EQ(*got, c["want"].get<int>());
    }
  }
}

TEST(IcuLocale, ExactDecimalsKeepEveryDigit) {
  auto& locale = testing::icuLocale("en");
  const std::string digits(60, '9');
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += '9';
  }
  EXPECT_EQ(locale.formatWholeNumber(digits), grouped);
  EXPECT_EQ(locale.formatDecimal(digits + ".12345678", 2, 8), grouped + ".12345678");
  EXPECT_EQ(locale.formatDecimal("0.1000", 2, 4), "0.10");
}

TEST(IcuLocale, TagsAndTheProcessLocale) {
  EXPECT_EQ(IcuLocaleService("de-ch").languageTag(), "de-CH");
  // The test runs with LC_ALL=de_DE.UTF-8 (see CMakeLists.txt); a tag that does not parse means it too.
  EXPECT_EQ(IcuLocaleService().languageTag(), "de-DE");
  EXPECT_EQ(IcuLocaleService("en_US").languageTag(), "de-DE");
  EXPECT_EQ(IcuLocaleService().formatDecimal("1234.5", 2, 2), "1.234,50");
}

}  // namespace
}  // namespace cambrel
