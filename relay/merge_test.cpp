// The round's rules on tables made in the test; round_test.cpp runs them over real HTTPS.
#include "relay/merge.h"

#include "rates/timestamp.h"

#include <gtest/gtest.h>

#include <deque>

namespace cambrel::relay {
namespace {

const std::int64_t kNow = *parseTimestamp("2026-12-18T12:00:00Z");
constexpr std::int64_t kHour = 3600000;

struct Tables {
  RelayConfig config;
  // SourceAnswer keeps a pointer to its SourceConfig. A deque does not move its elements when it
  // grows at the end, so the pointers taken in add stay valid, where a vector could move them.
  std::deque<SourceConfig> sources;
  std::vector<SourceAnswer> answers;

  // Sources rank in the order they are added: the first gets priority 1. USD is set to 1, as in a
  // table rebased to USD, and a table counts as fresh up to 96 hours.
  void add(const std::string& name, std::int64_t updatedMs, std::map<std::string, double> perUsd) {
    SourceConfig& s = sources.emplace_back();
    s.name = name;
    s.homepage = "https://" + name + ".example";
    s.priority = static_cast<int>(sources.size());
    s.maxAgeHours = 96;
    perUsd["USD"] = 1;
    answers.push_back({&s, UpstreamTable{updatedMs, std::move(perUsd)}});
  }
};

// The default time lies 36 hours before kNow, so a source stamped near kNow is newer and passes
// the check against the published time.
RatesDocument previousOf(std::map<std::string, double> rates, const char* updatedAt = "2026-12-17T00:00:00.000Z") {
  std::vector<std::pair<std::string, double>> pairs{{"USD", 1}};
  for (const auto& [code, rate] : rates) pairs.emplace_back(code, rate);
  return {"USD", updatedAt, "old", "https://old.example", std::make_shared<const RatesMap>(pairs)};
}

double rateOf(const RoundOutcome& out, const char* code) { return *out.document->rates->rate(code); }

TEST(MergeRound, DisagreementsGoToTheMedianOrTheValueNearerTheLastOne) {
  // The four codes with a plausible band have the same value in each source, so CHF alone decides
  // a case.
  const std::map<std::string, double> base = {{"EUR", 0.9}, {"GBP", 0.75}, {"JPY", 150}, {"CNY", 7}};
  auto with = [&](std::string code, double x) {
    auto m = base;
    m[code] = x;
    return m;
  };
  struct {
    const char* what;
    std::vector<double> chf;  // per source, first choice first
    std::optional<double> last;
    double want;
  } cases[] = {
      {"agreeing within the tolerance: the first choice", {0.80, 0.805}, 0.8, 0.80},
      {"three that disagree: the median", {0.95, 0.80, 0.81}, std::nullopt, 0.81},
      {"two on a first round: the first choice", {0.95, 0.80}, std::nullopt, 0.95},
      {"two after a round: the one nearer the last value", {0.95, 0.80}, 0.79, 0.80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tables t;
    for (std::size_t i = 0; i < c.chf.size(); ++i) t.add("s" + std::to_string(i), kNow - kHour, with("CHF", c.chf[i]));
    RatesDocument previous = previousOf(with("CHF", c.last.value_or(0)));
    // In the last case 0.95 is about 20 % from 0.79 and 0.80 about 1.3 %, so the second source
    // wins although the first has priority. At 1.3 % the pick is also well below the jump limit,
    // so it is not held.
    auto out = mergeRound(t.config, t.answers, c.last ? &previous : nullptr, kNow);
    ASSERT_TRUE(out.document) << out.refusal;
    EXPECT_DOUBLE_EQ(rateOf(out, "CHF"), c.want);
  }
}

TEST(MergeRound, RefusesRoundsThatLookBroken) {
  const RatesDocument previous = previousOf({{"EUR", 0.9}, {"GBP", 0.75}, {"JPY", 150}, {"CNY", 7}, {"AAA", 1},
                                             {"BBB", 2}, {"CCC", 3}});
  struct {
    const char* what;
    std::map<std::string, double> rates;
    // The table of 2026-12-16 is 60 hours old at kNow, inside the 96-hour limit, so it gets past
    // the freshness filter and fails against the published time instead.
    std::int64_t updated;
    std::string_view refusal;
  } cases[] = {
      {"many codes jump at once",
       {{"EUR", 0.9}, {"GBP", 0.75}, {"JPY", 1500}, {"CNY", 70}, {"AAA", 10}, {"BBB", 20}, {"CCC", 30}}, kNow,
       "5 codes jumped by more than 20 % without confirmation"},
      {"a source older than the published table", {{"EUR", 0.9}}, *parseTimestamp("2026-12-16T00:00:00Z"),
       "the sources' newest time 2026-12-16T00:00:00.000Z is older than the published 2026-12-17T00:00:00.000Z"},
      {"only a source too old", {{"EUR", 0.9}}, kNow - 97 * kHour, "no source answered with fresh rates"},
      {"only a source from the future", {{"EUR", 0.9}}, *parseTimestamp("2099-01-01T00:00:00Z"),
       "no source answered with fresh rates"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tables t;
    // Five codes move tenfold in the first case, one more than this allows, while EUR and GBP stay
    // as they were. With a single source nothing can confirm the moves.
    t.config.maxJumps = 4;
    t.add("only", c.updated, c.rates);
    auto out = mergeRound(t.config, t.answers, &previous, kNow);
    EXPECT_FALSE(out.document);
    EXPECT_TRUE(out.refusal.starts_with(c.refusal)) << out.refusal;
  }
  // EUR at 9 from one source is held at its last value; confirmed by two it is outside its band.
  Tables one;
  // 9 against 0.9 is a gap of 900 %. Once held, EUR enters the band check at 0.9 and passes.
  one.add("a", kNow, {{"EUR", 9}, {"GBP", 0.75}, {"JPY", 150}, {"CNY", 7}});
  auto held = mergeRound(one.config, one.answers, &previous, kNow);
  ASSERT_TRUE(held.document) << held.refusal;
  EXPECT_EQ(rateOf(held, "EUR"), 0.9);
  EXPECT_EQ(held.heldCodes, (std::vector<std::string>{"EUR"}));
  Tables both;
  both.add("a", kNow, {{"EUR", 9}, {"GBP", 0.75}, {"JPY", 150}, {"CNY", 7}});
  // The second 9 raises the confirming count to two, so 9 is chosen and reaches the band check,
  // where the upper end is 2.
  both.add("b", kNow, {{"EUR", 9}});
  auto out = mergeRound(both.config, both.answers, &previous, kNow);
  EXPECT_FALSE(out.document);
  EXPECT_EQ(out.refusal, "EUR at 9 per USD is outside 0.5 to 2");
}

TEST(MergeRound, KeepsMissingCodesAndWritesTheTableInTheBuiltInOrder) {
  Tables t;
  t.add("main", kNow - 2 * kHour, {{"EUR", 0.91}, {"GBP", 0.76}});
  t.add("second", kNow - kHour, {{"ZAR", 17.0}, {"AED", 3.6725}, {"EUR", 0.911}});
  // 200 hours is past the 96-hour limit, so XAU must not appear in the result; the built-in table
  // does not supply it either.
  t.add("stale", kNow - 200 * kHour, {{"XAU", 0.0004}});
  auto out = mergeRound(t.config, t.answers, nullptr, kNow);
  ASSERT_TRUE(out.document) << out.refusal;
  const auto& entries = out.document->rates->entries();
  ASSERT_GE(entries.size(), 166u);
  EXPECT_EQ(entries.front().code, "USD");
  for (std::size_t i = 2; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].code, entries[i].code);
  EXPECT_EQ(rateOf(out, "EUR"), 0.91);
  EXPECT_EQ(rateOf(out, "ZAR"), 17.0);
  EXPECT_FALSE(out.document->rates->rate("XAU"));
  // "second" counts as used through ZAR and AED although EUR came from "main", so its later time
  // dates the table, while "main", first in priority, names it.
  EXPECT_EQ(out.document->updatedAt, isoTime(kNow - kHour));  // the newest time used
  EXPECT_EQ(out.document->source, "main");
  EXPECT_EQ(out.document->sourceUrl, "https://main.example");
  EXPECT_EQ(out.keptCodes.size(), 166u - 5u);  // all but USD, EUR, GBP, ZAR, AED
  EXPECT_EQ(out.usedSources, (std::vector<std::string>{"main", "second"}));
}

TEST(MergeRound, IsoTimeWritesMillisecondsInUtc) {
  EXPECT_EQ(isoTime(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(isoTime(*parseTimestamp("2026-10-31T00:02:31.250Z")), "2026-10-31T00:02:31.250Z");
  // A leap day has doy 365 in the year that starts in March: mp becomes 11, which gives day 29 and
  // month 2.
  EXPECT_EQ(isoTime(*parseTimestamp("2028-02-29T23:59:59.999Z")), "2028-02-29T23:59:59.999Z");
}

}  // namespace
}  // namespace cambrel::relay
