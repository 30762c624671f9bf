// History rules: ids, trimming, the skip/merge/insert decision, the cap, and day labels across
// midnight, daylight-saving days and years (TZ is Europe/Berlin for this suite).
#include "rates/built_in_rates.h"
#include "services/icu_locale.h"
#include "state/history.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

// The stored amount defaults to the expression text, which suits plain numbers; pass it where the
// two differ, as for "12." worth "12". The id follows from the time, so a test can tell a kept id
// from a new one.
HistoryEntry entry(std::string expr, std::int64_t at, std::string active = "USD", std::string amount = "") {
  HistoryEntry e{toBase36(at), at, std::move(active), std::move(expr), {}};
  e.values.emplace_back(e.active, amount.empty() ? e.expr : amount);
  return e;
}

HistoryList listOf(std::vector<HistoryEntry> entries) {
  return std::make_shared<const std::vector<HistoryEntry>>(std::move(entries));
}

TEST(History, IdsAreBase36OfTheTime) {
  EXPECT_EQ(toBase36(1700000000000), "loyw3v28");
  EXPECT_EQ(toBase36(0), "0");
  EXPECT_EQ(toBase36(35), "z");
  EXPECT_EQ(toBase36(36), "10");
  EXPECT_EQ(toBase36(-35), "-z");
}

TEST(History, PushSkipsMergesOrInserts) {
  const HistoryList one = listOf({entry("12", 1000)});

  // Shared pointers are compared here, so equality means that pushHistory returned the very list
  // it was given, not an equal copy.
  EXPECT_EQ(pushHistory(one, entry("12", 5000)), one) << "same expression";
  EXPECT_EQ(pushHistory(one, entry("12.", 5000, "USD", "12")), one) << "a plain number worth the head";
  // "6*2" has the head's amount, but its operator exempts it from the skip; neither text begins
  // with the other, so it is inserted.
  EXPECT_NE(pushHistory(one, entry("6*2", 5000, "USD", "12")), one) << "a calculation worth the same";

  // 60999 - 1000 is 59999, the longest gap that still merges.
  const HistoryList merged = pushHistory(one, entry("12+5", 60999));
  ASSERT_EQ(merged->size(), 1u);
  EXPECT_EQ(merged->front().id, toBase36(1000));
  EXPECT_EQ(merged->front().at, 60999);
  EXPECT_EQ(merged->front().expr, "12+5");
  EXPECT_EQ(one->front().expr, "12") << "the old list is not touched";

  EXPECT_EQ(pushHistory(one, entry("1", 2000))->front().id, toBase36(1000)) << "a shortened one merges too";
  // The gap is now exactly 60000, and the comparison is strict, so the entry is inserted.
  EXPECT_EQ(pushHistory(one, entry("12+5", 61000))->size(), 2u) << "a minute later";
  EXPECT_EQ(pushHistory(one, entry("7+5", 2000))->size(), 2u) << "unrelated";
  // A different active currency bypasses both skip and merge, although "12+5" extends "12" within
  // a second.
  EXPECT_EQ(pushHistory(one, entry("12+5", 2000, "EUR"))->size(), 2u) << "another currency";
  EXPECT_EQ(pushHistory(nullptr, entry("1", 0))->size(), 1u);
}

TEST(History, TheHundredAndFirstDropsTheOldest) {
  HistoryList list = listOf({});
  // The entries are 100 seconds apart and each holds an operator, so none is merged or skipped; of
  // the 101 pushed, just "1*2" falls off the end.
  for (int i = 0; i < 101; ++i) list = pushHistory(list, entry(std::to_string(i + 1) + "*2", i * 100000));
  ASSERT_EQ(list->size(), kHistoryLimit);
  EXPECT_EQ(list->front().expr, "101*2");
  EXPECT_EQ(list->back().expr, "2*2");
}

TEST(History, AnEntryLeavesOutCurrenciesWithoutARate) {
  IcuLocaleService locale("en-US");
  AppState state;
  // XYZ has no built-in rate, so it is absent from the values expected below, while the other two
  // keep their list order.
  state.currencies = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"EUR", "XYZ", "USD"});
  state.active = "EUR";
  state.expr = "10+";
  state.rates = builtInRates();
  state.adjustments = std::make_shared<const AdjustmentMap>();
  state.history = listOf({});
  auto made = historyEntryFor(state, 1793620800000, locale);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->expr, "10");
  EXPECT_EQ(made->id, "mvz7iio0");
  EXPECT_EQ(made->values, (std::vector<std::pair<std::string, std::string>>{{"EUR", "10"}, {"USD", "11.17"}}));

  // Nothing can be converted from XYZ, yet its own amount needs no rate and stays.
  state.active = "XYZ";
  state.expr = "4";
  made = historyEntryFor(state, 0, locale);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->values, (std::vector<std::pair<std::string, std::string>>{{"XYZ", "4"}}));

  state.fresh = true;
  EXPECT_FALSE(historyEntryFor(state, 0, locale).has_value());
  state.fresh = false;
  state.keepHistory = false;
  EXPECT_FALSE(historyEntryFor(state, 0, locale).has_value());
}

// Local times in Europe/Berlin.
constexpr std::int64_t kNow = 1793620800000;        // Mon 2 Nov 2026 13:00
constexpr std::int64_t kLateSunday = 1793573940000;  // Sun 1 Nov 2026 23:59
constexpr std::int64_t kMidnight = 1793574000000;    // Mon 2 Nov 2026 00:00

TEST(History, DayLabels) {
  IcuLocaleService locale("en-US");
  EXPECT_EQ(dayLabel(kNow, kNow, locale), "Today");
  EXPECT_EQ(dayLabel(kMidnight, kNow, locale), "Today");
  EXPECT_EQ(dayLabel(kLateSunday, kNow, locale), "Yesterday");
  // Across the autumn change on 25 Oct 2026 (a 25-hour day): 24 Oct noon to 26 Oct noon is two days.
  EXPECT_EQ(dayLabel(1792836000000, 1793012400000, locale), "Sat, Oct 24");
  // The midnights of 25 and 26 October are 90000000 ms apart, about 1.04 days, which rounds to 1.
  EXPECT_EQ(dayLabel(1792922400000, 1793012400000, locale), "Yesterday");
  EXPECT_EQ(dayLabel(1762081200000, kNow, locale), "Nov 2, 2025");
  // A time ahead of now gives -2 days, which matches neither word, so the date is shown.
  EXPECT_EQ(dayLabel(kNow + 2 * 86400000, kNow, locale), "Wed, Nov 4");

  IcuLocaleService german("de-DE");
  EXPECT_EQ(dayLabel(kLateSunday, kNow, german), "Yesterday");
  // The expected text comes from the locale service itself, so this checks the choice of fields
  // and not the German wording.
  EXPECT_EQ(dayLabel(1762081200000, kNow, german), german.formatDate(1762081200000, DateFields::DayMonthYear));
}

TEST(History, GroupsAreRunsOfNeighbours) {
  IcuLocaleService locale("en-US");
  // The last entry is from Monday noon but follows a Sunday one, so it opens a second "Today"
  // group instead of joining the first.
  const std::vector<HistoryEntry> list = {entry("1", kNow), entry("2", kMidnight), entry("3", kLateSunday),
                                          entry("4", kNow - 3600000)};
  const auto groups = groupByDay(list, kNow, locale);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].label, "Today");
  EXPECT_EQ(groups[0].entries.size(), 2u);
  EXPECT_EQ(groups[1].label, "Yesterday");
  EXPECT_EQ(groups[2].label, "Today");
  EXPECT_EQ(groups[2].entries.front()->expr, "4");
}

}  // namespace
}  // namespace cambrel
