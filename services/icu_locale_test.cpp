/*
 * Checks the ICU-backed locale service in two ways: against the cases in locale.json, and against
 * ICU itself, whose own text must equal what the service writes from a locale's symbols. The table
 * and then the default time zone are set up while globals are initialised, so both are ready
 * before a test body runs. Most tests get a service by tag from testing::icuLocale; those about
 * the process locale build their own. The symbol reader is also driven by small made-up platforms,
 * to give it shapes it must refuse.
 */
#include "services/icu_locale.h"

#include "tests/support/icu_cases.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;
// Globals in one source file are initialised from top to bottom, so the table must stay above the
// zone setup that reads it.
const auto kCases = testing::loadCases("locale.json");

// The zone comes from the table so that the Node suite runs under the same one. ICU takes its
// default zone once; this runs before any test builds a date format.
const bool kZoneSet = [] {
  const std::string zone = kCases["timeZone"];
  // ICU takes ownership of the new zone here, so nothing in this file deletes it.
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
  return true;
}();

std::string trace(const Json& c) { return c.dump() + " (CLDR " + testing::cldrMajorVersion() + ")"; }

// The name "time" is handled by the caller; any name but weekdayDayMonth gives DayMonthYear.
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
    // Stops the test when there is no text to compare with, since get<std::string> below would
    // throw on another type.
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
      // A case with 25 hours adds 90,000,000 ms to midnight and must land on the next day's first
      // moment; a fixed 24-hour step would still be inside the same day. Because of the day + 1
      // check, such a case cannot be the last day of a month.
      const LocalDay next = locale.localDay(got.midnightMs + c["hours"].get<std::int64_t>() * 3600000);
      EXPECT_EQ(next.day, got.day + 1) << "the next day begins exactly that many hours later";
      EXPECT_EQ(next.midnightMs - got.midnightMs, c["hours"].get<std::int64_t>() * 3600000);
    }
  }
}

TEST(IcuLocale, RelativeTimeIsEnglishNumericAuto) {
  // A French service shows that relative texts stay English whatever the locale.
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
    // The table tells three outcomes apart: an error, success without a region (null), and success
    // with one.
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
  // Sixty nines are far beyond a 64-bit integer or a double, so a path through either would change
  // digits.
  const std::string digits(60, '9');
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three; without i > 0 the
    // sixty digits would start with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += '9';
  }
  EXPECT_EQ(locale.formatWholeNumber(digits), grouped);
  EXPECT_EQ(locale.formatDecimal(digits + ".12345678", 2, 8), grouped + ".12345678");
  EXPECT_EQ(locale.formatDecimal("0.1000", 2, 4), "0.10");
}

// Every length of integer part up to 40 digits, both signs, every number of places up to `maxFraction`.
std::vector<std::string> generatedNumerals(int maxFraction) {
  std::vector<std::string> out;
  for (int length = 1; length <= 40; ++length) {
    std::string integer;
    // The remainder keeps each digit between 1 and 9, so no numeral has a leading zero that
    // formatting would drop.
    for (int i = 0; i < length; ++i) integer += static_cast<char>('1' + (i * 7 + length) % 9);
    for (int places = 0; places <= maxFraction; ++places) {
      std::string numeral = (length + places) % 2 == 0 ? "-" + integer : integer;
      // Three places give ".007": the last digit is not zero, so trimming cannot shorten the
      // fraction.
      if (places > 0) numeral += "." + std::string(static_cast<std::size_t>(places - 1), '0') + "7";
      out.push_back(std::move(numeral));
    }
  }
  return out;
}

TEST(IcuLocale, WrittenDecimalsAreIcusOwn) {
  const Json& table = kCases["writtenDecimals"];
  for (const std::string tag : table["locales"]) {
    auto& locale = testing::icuLocale(tag);
    for (const auto& pair : table["pairs"]) {
      const int min = pair[0];
      const int max = pair[1];
      SCOPED_TRACE(tag + " " + pair.dump());
      // Needed for the comparison below to mean anything: when this is false, formatDecimal falls
      // back to ICU and ICU would be compared with itself.
      EXPECT_TRUE(locale.writesDecimals(min, max)) << "the symbols do not reproduce ICU's text";
      std::vector<std::string> numerals = generatedNumerals(max);
      for (const std::string numeral : table["numerals"]) numerals.push_back(numeral);
      for (const std::string& numeral : numerals) {
        EXPECT_EQ(locale.formatDecimal(numeral, min, max), locale.platformFormatDecimal(numeral, min, max)) << numeral;
      }
    }
  }
  // The C locale is ICU's en_US_POSIX, which stands for plain en-US.
  const icu::Locale before = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("en", "US", "POSIX"), status);
  IcuLocaleService posix;
  // The old default is back before the checks, so they pass only if the service took its locale
  // when it was built.
  icu::Locale::setDefault(before, status);
  EXPECT_EQ(posix.languageTag(), "en-US");
  EXPECT_TRUE(posix.writesDecimals(2, 2));
  EXPECT_EQ(posix.formatDecimal("-1234567.5", 2, 2), "-1,234,567.50");
}

// A platform that writes what the symbols cannot model keeps its own texts.
TEST(IcuLocale, SymbolsRefuseWhatTheyCannotWrite) {
  const auto fixed = [](std::string text) {
    return [text](std::string_view numeral, int, int) { return numeral == "1" ? text : std::string(numeral); };
  };
  EXPECT_EQ(NumberSymbols::read(fixed("")), std::nullopt);
  // With "+1" as the text for one, the bare 1 that begins the long grouping sample reads as text,
  // not as a digit, and the reader refuses.
  EXPECT_EQ(NumberSymbols::read(fixed("+1")), std::nullopt) << "a sign on positive numbers";
  // Grouping that changes size more than once.
  const auto irregular = [](std::string_view numeral, int, int) {
    // Only the reader's 22-digit sample gets this text. Its runs are 1, 4, 6, 7 and 4 digits, so
    // the last two suggest groups of 7 then 4, and the earlier run of 4 contradicts that.
    if (numeral.size() == 22) return std::string("1,2345,678901,2345678,9012");
    return std::string(numeral);
  };
  EXPECT_EQ(NumberSymbols::read(irregular), std::nullopt);

  const auto plain = NumberSymbols::read([](std::string_view numeral, int, int) { return std::string(numeral); });
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->primaryGroup, 0);
  // The last numeral is well formed but has three places where two are allowed; the others break
  // the grammar.
  for (const char* numeral : {"", "-", "1.", ".5", "+1", "1e5", "1.2.3", " 1", "1,000", "0.123"}) {
    EXPECT_EQ(plain->format(numeral, 0, 2), std::nullopt) << numeral;
  }
  EXPECT_EQ(plain->format("0012.300", 0, 2), "12.3");
  EXPECT_EQ(plain->format("12", 2, 1), std::nullopt);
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
