/*
 * Runs the history reader over stored ECB files and short inline bodies. The tests check which
 * days come out and in what order, which are skipped and why, and which bodies are refused whole.
 * Rates are compared for exact equality, so the expected values go through the same rounding as
 * the tables. The daily file is read by both the history reader and the daily adapter, which holds
 * the two to the same result.
 */
#include "relay/ecb_history.h"

#include "rates/civil_day.h"
#include "rates/timestamp.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace cambrel::relay {
namespace {

std::string fixture(const char* name) { return testing::readFile(std::filesystem::path(CAMBREL_RELAY_TESTDATA) / name); }

// Rebases a rate per EUR to one per USD, kept to 8 significant digits: 7.5350 / 1.0640 gives
// 7.0817669.
double perUsd(double perEur, double usdPerEur) {
  char text[32];
  std::snprintf(text, sizeof text, "%.8g", perEur / usdPerEur);
  return std::strtod(text, nullptr);
}

TEST(EcbHistory, ReadsEveryDayOldestFirstLeavingOutTheMalformed) {
  const auto history = parseEcbHistory(fixture("ecb-history.xml"));
  ASSERT_TRUE(history.ok()) << history.error().message;
  std::vector<std::string> days;
  for (const DatedTable& d : history->days) days.push_back(isoDay(d.day));
  EXPECT_EQ(days, (std::vector<std::string>{"2022-12-28", "2022-12-29", "2022-12-30", "2023-01-02", "2023-01-04",
                                            "2023-01-05", "2023-01-06", "2023-01-09"}));
  // The two days fail at different points: 3 January has a valid date but no USD rate for
  // ecbDayTable, while 32 January already fails as a date.
  EXPECT_EQ(history->skipped, (std::vector<std::string>{"2023-01-03: no USD rate to rebase the table on",
                                                        "2023-01-32: the rates' time is not a date"}));
  // HRK ends with 2022, ISK starts on 4 January: each day has the codes it had.
  struct {
    // Index into the days read, not a day of the month: 4 is 2023-01-04, since 3 January was left
    // out.
    std::size_t day;
    const char* code;
    // nullopt means the code must be absent from that day's table, not present with a zero.
    std::optional<double> want;
  } cases[] = {
      {0, "HRK", perUsd(7.5350, 1.0640)}, {2, "HRK", perUsd(7.5365, 1.0666)}, {3, "HRK", std::nullopt},
      {3, "ISK", std::nullopt},           {4, "ISK", perUsd(151.50, 1.0599)}, {6, "JPY", perUsd(141.30, 1.05)},
      {6, "EUR", perUsd(1, 1.05)},        {6, "USD", 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(days[c.day] + " " + c.code);
    const auto& rates = history->days[c.day].table.perUsd;
    const auto it = rates.find(c.code);
    EXPECT_EQ(it == rates.end() ? std::nullopt : std::optional<double>(it->second), c.want);
  }
  // The table's time is the day's date alone, read as a timestamp.
  EXPECT_EQ(history->days[4].table.updatedMs, *parseTimestamp("2023-01-04"));
}

// A daily file is a history of one day, so both readers must agree on its rates and its time.
TEST(EcbHistory, ADailyFileReadsAsTheDailyAdapterReadsIt) {
  const std::string daily = fixture("ecb-daily.xml");
  const auto history = parseEcbHistory(daily);
  const auto table = parseEcbXml(daily);
  ASSERT_TRUE(history.ok() && table.ok());
  ASSERT_EQ(history->days.size(), 1u);
  EXPECT_EQ(isoDay(history->days[0].day), "2026-12-18");
  EXPECT_EQ(history->days[0].table.perUsd, table->perUsd);
  EXPECT_EQ(history->days[0].table.updatedMs, table->updatedMs);
}

// The half file holds days that could be read before the cut, yet none may be returned. "<Cube/>"
// alone is a well-formed envelope with no day in it. In the last body an external entity stands in
// an attribute value, which XML forbids, so it fails as malformed before any rate is used.
TEST(EcbHistory, RefusesWhatIsNotAWholeHistory) {
  const std::string whole = fixture("ecb-history.xml");
  struct {
    std::string body;
    const char* why;
  } cases[] = {
      {"", "the answer is empty"},
      {"not xml", "the answer is not well-formed XML"},
      {whole.substr(0, whole.size() / 2), "the answer is not well-formed XML"},
      {"<html><body>Maintenance</body></html>", "the answer is not the reference rates envelope"},
      {R"(<gesmes:Envelope xmlns:gesmes="http://www.gesmes.org/xml/2002-08-01" xmlns="http://www.ecb.int/vocabulary/2002-08-01/eurofxref"><Cube/></gesmes:Envelope>)",
       "the answer has no dated rates"},
      {R"(<!DOCTYPE e [<!ENTITY x SYSTEM "file:///etc/passwd">]><gesmes:Envelope xmlns:gesmes="http://www.gesmes.org/xml/2002-08-01" xmlns="http://www.ecb.int/vocabulary/2002-08-01/eurofxref"><Cube><Cube time="2023-01-02"><Cube currency="&x;" rate="1"/></Cube></Cube></gesmes:Envelope>)",
       "the answer is not well-formed XML"},
  };
  for (const auto& c : cases) {
    // Only the first 60 characters name the case, as one body is half a history file.
    SCOPED_TRACE(c.body.substr(0, 60));
    const auto history = parseEcbHistory(c.body);
    ASSERT_FALSE(history.ok());
    EXPECT_EQ(history.error().message, c.why);
  }
}

}  // namespace
}  // namespace cambrel::relay
