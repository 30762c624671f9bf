// The round's rules on tables made in the test; round_test.cpp runs them over real HTTPS.
#include "relay/merge.h"

#include "rates/built_in_rates.h"
#include "rates/timestamp.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace cambrel::relay {
namespace {

// Noon, so cases can step by hours to either side of the freshness limits and of the published
// stamps.
const std::int64_t kNow = *parseTimestamp("2026-12-18T12:00:00Z");
constexpr std::int64_t kHour = 3600000;

// Each answer points at its SourceConfig, so the configs sit in a deque: emplace_back leaves
// references to earlier elements valid, where a growing vector would leave the pointers dangling.
// Don't copy a filled Tables, as the copy's answers would still point into the original.
struct Tables {
  RelayConfig config;
  std::deque<SourceConfig> sources;
  std::vector<SourceAnswer> answers;

  // The order of calls is the order of choice: the first source added gets priority 1, the next 2.
  // The stale cases below go past the 96 hours, with 97 and 200.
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

// The default stamp lies 36 hours before kNow, so tables stamped an hour ago count as newer than
// the published one. USD is put in by hand, so `rates` must not name it again.
RatesDocument previousOf(std::map<std::string, double> rates, const char* updatedAt = "2026-12-17T00:00:00.000Z") {
  std::vector<std::pair<std::string, double>> pairs{{"USD", 1}};
  for (const auto& [code, rate] : rates) pairs.emplace_back(code, rate);
  return {"USD", updatedAt, "old", "https://old.example", std::make_shared<const RatesMap>(pairs)};
}

// Dereferences both the document and the rate: assert the document first, and ask for a code the
// table holds.
double rateOf(const RoundOutcome& out, const char* code) { return *out.document->rates->rate(code); }

TEST(MergeRound, DisagreementsGoToTheMedianOrTheValueNearerTheLastOne) {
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
    // Without a last value this table gets CHF 0, which never reaches the merge: it is handed
    // nullptr instead.
    RatesDocument previous = previousOf(with("CHF", c.last.value_or(0)));
    auto out = mergeRound(t.config, t.answers, c.last ? &previous : nullptr, kNow);
    ASSERT_TRUE(out.document) << out.refusal;
    EXPECT_DOUBLE_EQ(rateOf(out, "CHF"), c.want);
  }
}

// In the first case five codes stand at ten times their last value, such as JPY at 1500 after 150,
// one more than the maxJumps of 4 set below. The table of 16 December is 60 hours old, inside the
// 96 allowed, so it passes as fresh and is refused for being older than the published one.
TEST(MergeRound, RefusesRoundsThatLookBroken) {
  const RatesDocument previous = previousOf({{"EUR", 0.9}, {"GBP", 0.75}, {"JPY", 150}, {"CNY", 7}, {"CHF", 0.8},
                                             {"SEK", 10}, {"NOK", 10}});
  struct {
    const char* what;
    std::map<std::string, double> rates;
    std::int64_t updated;
    std::string_view refusal;
  } cases[] = {
      {"many codes jump at once",
       {{"EUR", 0.9}, {"GBP", 0.75}, {"JPY", 1500}, {"CNY", 70}, {"CHF", 8}, {"SEK", 100}, {"NOK", 100}}, kNow,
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
    t.config.maxJumps = 4;
    t.add("only", c.updated, c.rates);
    auto out = mergeRound(t.config, t.answers, &previous, kNow);
    EXPECT_FALSE(out.document);
    EXPECT_TRUE(out.refusal.starts_with(c.refusal)) << out.refusal;
  }
  // EUR at 9 from one source is held at its last value; confirmed by two it is outside its band.
  Tables one;
  one.add("a", kNow, {{"EUR", 9}, {"GBP", 0.75}, {"JPY", 150}, {"CNY", 7}});
  auto held = mergeRound(one.config, one.answers, &previous, kNow);
  ASSERT_TRUE(held.document) << held.refusal;
  EXPECT_EQ(rateOf(held, "EUR"), 0.9);
  EXPECT_EQ(held.heldCodes, (std::vector<std::string>{"EUR"}));
  Tables both;
  both.add("a", kNow, {{"EUR", 9}, {"GBP", 0.75}, {"JPY", 150}, {"CNY", 7}});
  both.add("b", kNow, {{"EUR", 9}});
  auto out = mergeRound(both.config, both.answers, &previous, kNow);
  EXPECT_FALSE(out.document);
  // Confirmation lifts the hold but not the band, and for EUR that ends the whole round; CHF at
  // 1e6 in the next test loses just that one rate.
  EXPECT_EQ(out.refusal, "EUR at 9 per USD is outside 0.5 to 2");
}

// Three-letter codes the program does not know, `count` of them.
std::map<std::string, double> madeUpCodes(std::size_t count) {
  // Walks AAA, AAB, AAC and so on. Known codes are skipped because they would need no second
  // source. The map is shorter than asked if the 17576 combinations run out.
  std::map<std::string, double> out;
  for (char a = 'A'; a <= 'Z' && out.size() < count; ++a) {
    for (char b = 'A'; b <= 'Z' && out.size() < count; ++b) {
      for (char c = 'A'; c <= 'Z' && out.size() < count; ++c) {
        const std::string code{a, b, c};
        if (!isKnownCode(code)) out[code] = 2;
      }
    }
  }
  return out;
}

TEST(MergeRound, NoSingleSourceSteersTheTable) {
  const std::map<std::string, double> honest = {{"EUR", 0.9}, {"GBP", 0.75}, {"JPY", 150}, {"CNY", 7}, {"CHF", 0.8}};
  auto plus = [&](std::map<std::string, double> extra) {
    auto m = honest;
    for (auto& [code, rate] : extra) m[code] = rate;
    return m;
  };
  struct Case {
    const char* what;
    std::int64_t hostileStamp;
    std::map<std::string, double> hostile;  // the first-choice source
    std::map<std::string, double> second;   // an honest one beside it
    std::function<void(const RoundOutcome&)> check;
  };
  const Case cases[] = {
      {"made-up and absurd codes from one source", kNow, plus({{"ZZZ", 1e300}, {"QQQ", 1e-300}, {"XYZ", 42}}), honest,
       [](const RoundOutcome& out) {
         for (const char* code : {"ZZZ", "QQQ", "XYZ"}) EXPECT_FALSE(out.document->rates->rate(code)) << code;
         ASSERT_EQ(out.dropped.size(), 3u);
         EXPECT_EQ(out.dropped[0].code, "QQQ");
         EXPECT_EQ(out.dropped[0].reason, "1e-300 per USD is outside 1e-07 to 1e+10");
         // XYZ comes last although it sorts before ZZZ: the codes outside the band are listed
         // ahead of the unconfirmed one.
         EXPECT_EQ(out.dropped[2].code, "XYZ");
         EXPECT_EQ(out.dropped[2].reason, "not a code the program knows, and no second source confirms it");
       }},
      {"a made-up code that a second source confirms", kNow, plus({{"XYZ", 42}}), plus({{"XYZ", 42.1}}),
       [](const RoundOutcome& out) { EXPECT_EQ(rateOf(out, "XYZ"), 42); }},
      {"a known code far outside its band", kNow, plus({{"CHF", 1e6}}), honest,
       [](const RoundOutcome& out) {
         EXPECT_EQ(rateOf(out, "CHF"), 0.8);  // the second source's
         ASSERT_EQ(out.dropped.size(), 1u);
         EXPECT_EQ(out.dropped[0].source, "hostile");
       }},
      {"codes past the bound", kNow, plus(madeUpCodes(900)), plus(madeUpCodes(900)),
       [](const RoundOutcome& out) {
         // Both sources carry the same 900 codes, so each code is confirmed and the bound alone
         // limits them. With the 166 built-in codes that makes 1066 candidates, and the made-up
         // ones must give way.
         EXPECT_EQ(out.document->rates->size(), kMaxRatesEntries);
         EXPECT_EQ(rateOf(out, "EUR"), 0.9);
         for (const auto& entry : builtInRates()->rates->entries()) EXPECT_TRUE(out.document->rates->rate(entry.code)) << entry.code;
         EXPECT_EQ(out.dropped.back().reason, "past the table's bound of 1000 codes");
       }},
      {"a stamp 55 minutes ahead", kNow + 55 * 60000, plus({{"EUR", 0.95}}), honest,
       [](const RoundOutcome& out) {
         // 55 minutes is past the 5 of kFutureSlackMs, so EUR 0.95 is ignored and the table's time
         // comes from the honest source, not from the future stamp.
         EXPECT_EQ(rateOf(out, "EUR"), 0.9);
         EXPECT_EQ(out.document->updatedAt, isoTime(kNow - kHour));
         EXPECT_EQ(out.usedSources, (std::vector<std::string>{"honest"}));
       }},
      {"a stamp 3 minutes ahead: clocks drift", kNow + 3 * 60000, plus({{"EUR", 0.91}}), honest,
       [](const RoundOutcome& out) { EXPECT_EQ(rateOf(out, "EUR"), 0.91); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tables t;
    t.add("hostile", c.hostileStamp, c.hostile);
    t.add("honest", kNow - kHour, c.second);
    // The built-in table's own stamp is replaced by midnight, 11 hours before the honest source's,
    // so a case isn't refused for being older than the published table.
    RatesDocument previous = *builtInRates();
    previous.updatedAt = "2026-12-18T00:00:00.000Z";
    const auto out = mergeRound(t.config, t.answers, &previous, kNow);
    ASSERT_TRUE(out.document) << out.refusal;
    EXPECT_TRUE(isValidRates(toJson(*out.document)));
    c.check(out);
  }
}

// With nothing published before, the built-in table fills the codes no fresh source has. XAU is
// 200 hours old and must not slip in, even though no other source carries it.
TEST(MergeRound, KeepsMissingCodesAndWritesTheTableInTheBuiltInOrder) {
  Tables t;
  t.add("main", kNow - 2 * kHour, {{"EUR", 0.91}, {"GBP", 0.76}});
  t.add("second", kNow - kHour, {{"ZAR", 17.0}, {"AED", 3.6725}, {"EUR", 0.911}});
  t.add("stale", kNow - 200 * kHour, {{"XAU", 0.0004}});
  auto out = mergeRound(t.config, t.answers, nullptr, kNow);
  ASSERT_TRUE(out.document) << out.refusal;
  const auto& entries = out.document->rates->entries();
  ASSERT_GE(entries.size(), 166u);
  EXPECT_EQ(entries.front().code, "USD");
  // Starts at 2 because USD leads out of alphabetical order; the strict comparison also rules out
  // a code standing twice.
  for (std::size_t i = 2; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].code, entries[i].code);
  EXPECT_EQ(rateOf(out, "EUR"), 0.91);
  EXPECT_EQ(rateOf(out, "ZAR"), 17.0);
  EXPECT_FALSE(out.document->rates->rate("XAU"));
  EXPECT_EQ(out.document->updatedAt, isoTime(kNow - kHour));  // the newest time used
  EXPECT_EQ(out.document->source, "main");
  EXPECT_EQ(out.document->sourceUrl, "https://main.example");
  EXPECT_EQ(out.keptCodes.size(), 166u - 5u);  // all but USD, EUR, GBP, ZAR, AED
  EXPECT_EQ(out.usedSources, (std::vector<std::string>{"main", "second"}));
}

// The last two stamps go through parseTimestamp and must come back unchanged, fraction and leap
// day included.
TEST(MergeRound, IsoTimeWritesMillisecondsInUtc) {
  EXPECT_EQ(isoTime(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(isoTime(*parseTimestamp("2026-10-31T00:02:31.250Z")), "2026-10-31T00:02:31.250Z");
  EXPECT_EQ(isoTime(*parseTimestamp("2028-02-29T23:59:59.999Z")), "2028-02-29T23:59:59.999Z");
}

}  // namespace
}  // namespace cambrel::relay
