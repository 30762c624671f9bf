/*
 * Checks the path from an HTTP answer to a rates document at two levels. The first test feeds
 * status and body pairs from the shared case file straight to ratesFromResponse. The second goes
 * through fetchRates with a scripted client, which keeps requests pending until the test answers
 * them.
 */
#include "rates/fetch_rates.h"

#include "rates/built_in_rates.h"
#include "rates/rates_endpoint.h"
#include "services/test_doubles.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

const auto kCases = testing::loadCases("rates.json");

TEST(FetchRates, ResponseOutcomes) {
  for (const auto& c : kCases["ratesFromResponse"]) {
    SCOPED_TRACE(c.dump());
    const auto got = ratesFromResponse(c["status"], c["body"].get<std::string>());
    if (c.contains("error")) {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().message, c["error"]);
      continue;
    }
    ASSERT_TRUE(got.ok()) << got.error().message;
    const auto& entries = got->rates->entries();
    // The lengths must match before the loop, which indexes the expected codes by the position of
    // the entry.
    ASSERT_EQ(entries.size(), c["codes"].size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].code, c["codes"][i]);
      EXPECT_EQ(entries[i].rate, c["rates"][i].get<double>());
    }
  }
}


TEST(FetchRates, ChecksTheAnswerAndPassesNetworkFailuresOn) {
  ScriptedHttpClient http;
  std::vector<Result<RatesDocument>> outcomes;
  const auto record = [&](Result<RatesDocument> r) { outcomes.push_back(std::move(r)); };
  fetchRates(http, ratesEndpoint(), record);
  fetchRates(http, ratesEndpoint(), record);
  fetchRates(http, ratesEndpoint(), record);
  ASSERT_EQ(http.pending(), 3u);
  // "/latest.json" is 12 characters long, so only the end of the request is compared.
  EXPECT_EQ(http.requests().front().substr(http.requests().front().size() - 12), "/latest.json");
  // All three requests share one callback, so the outcomes stand in the order of these answers.
  http.respond(200, toJson(*builtInRates()).dump());
  http.respond(503, "");
  http.fail("connection refused");
  ASSERT_EQ(outcomes.size(), 3u);
  ASSERT_TRUE(outcomes[0].ok());
  EXPECT_EQ(outcomes[0]->rates->size(), 166u);
  EXPECT_EQ(outcomes[1].error().message, "Rates request failed (503)");
  EXPECT_EQ(outcomes[2].error().message, "connection refused");
}

}  // namespace
}  // namespace cambrel
