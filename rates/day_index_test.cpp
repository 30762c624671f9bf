/*
 * Checks the day arithmetic and the index of days built on it, with the expected values written
 * out in the tests. Dates are given as ISO text and parsed first, so the index tests depend on
 * parseIsoDay() working.
 */
#include "rates/civil_day.h"
#include "rates/day_index.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

TEST(CivilDay, ReadsOnlyRealDaysAndNamesThem) {
  EXPECT_EQ(parseIsoDay("1970-01-01"), 0);
  EXPECT_EQ(parseIsoDay("1999-01-04"), 10595);
  EXPECT_EQ(parseIsoDay("2024-02-29"), 19782);
  // Each text breaks one rule, such as a day that does not exist, a month out of range, a missing
  // zero or a year below 1000.
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-3-14", "14.03.2024", "2024-03-14T00:00", "", "0999-01-01"}) {
    EXPECT_FALSE(parseIsoDay(bad)) << bad;
  }
  // Day -1000 takes the round trip through dates before 1970.
  for (std::int64_t day : {-1000LL, 0LL, 10595LL, 19782LL, 60000LL}) EXPECT_EQ(parseIsoDay(isoDay(day)), day);
  EXPECT_EQ(weekdayShortName(*parseIsoDay("2026-03-13")), "Fri");
  EXPECT_EQ(weekdayShortName(*parseIsoDay("1969-12-28")), "Sun");
  EXPECT_EQ(utcDayOf(-1), -1);
  EXPECT_EQ(utcDayOf(86400000), 1);
}

TEST(DayIndex, RefusesIndexesThatDoNotAddUp) {
  using Json = nlohmann::ordered_json;
  EXPECT_TRUE(dayIndexFromJson(Json{{"first", "2026-03-09"}, {"last", "2026-03-16"}, {"days", "11111001"}}));
  // In turn: one mark too few, a foreign character, no data on the last day, the ends swapped, no
  // `days`, and not an object.
  for (const Json& bad : {Json{{"first", "2026-03-09"}, {"last", "2026-03-16"}, {"days", "1111101"}},
                          Json{{"first", "2026-03-09"}, {"last", "2026-03-16"}, {"days", "1111100x"}},
                          Json{{"first", "2026-03-09"}, {"last", "2026-03-16"}, {"days", "11111000"}},
                          Json{{"first", "2026-03-16"}, {"last", "2026-03-09"}, {"days", "1"}},
                          Json{{"first", "2026-03-09"}, {"last", "2026-03-09"}}, Json::array()}) {
    EXPECT_FALSE(dayIndexFromJson(bad)) << bad.dump();
  }
}

TEST(DayIndex, ChoosesTheLastDayWithDataAtOrBefore) {
  // The marks leave out 14 and 15 March, so both fall back to the 13th.
  const DayIndex index{*parseIsoDay("2026-03-09"), "11111001"};
  const std::int64_t today = *parseIsoDay("2026-03-20");
  struct Case {
    const char* asked;
    const char* day;
    DayRefusal refusal;
  };
  // 20 March is today but past the index, so it takes the 16th; the 21st is refused. The empty
  // refusals are not compared when a day is expected.
  for (const Case& c : {Case{"2026-03-09", "2026-03-09", {}}, Case{"2026-03-14", "2026-03-13", {}}, Case{"2026-03-15", "2026-03-13", {}},
                        Case{"2026-03-16", "2026-03-16", {}}, Case{"2026-03-20", "2026-03-16", {}},
                        Case{"2026-03-08", nullptr, DayRefusal::BeforeFirst}, Case{"2026-03-21", nullptr, DayRefusal::AfterToday}}) {
    const DayChoice choice = chooseDay(index, *parseIsoDay(c.asked), today);
    if (c.day) {
      ASSERT_TRUE(choice.day) << c.asked;
      EXPECT_EQ(isoDay(*choice.day), c.day);
    } else {
      EXPECT_FALSE(choice.day) << c.asked;
      EXPECT_EQ(choice.refusal, c.refusal) << c.asked;
    }
  }
}

}  // namespace
}  // namespace cambrel
