#include "rates/rates_document.h"

#include "services/doubles.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;
const auto kCases = testing::loadCases("rates.json");

TEST(BuiltInRates, HoldsTheShippedTableInItsOrder) {
  const auto& want = kCases["builtInRates"];
  const RatesDocument& doc = *builtInRates();
  EXPECT_EQ(builtInRates(), builtInRates()) << "one object for every caller";
  EXPECT_EQ(doc.base, "USD");
  EXPECT_EQ(doc.updatedAt, want["updatedAt"]);
  EXPECT_EQ(doc.source, want["source"].get<std::string>());
  ASSERT_TRUE(doc.sourceUrl.has_value());
  EXPECT_EQ(doc.sourceUrl->rfind("https://", 0), 0u);
  const auto& entries = doc.rates->entries();
  ASSERT_EQ(entries.size(), want["count"].get<std::size_t>());
  EXPECT_EQ(entries.front().code, want["first"]);
  EXPECT_EQ(entries[1].code, want["second"]);
  EXPECT_EQ(entries.back().code, want["last"]);
  for (std::size_t i = 2; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].code, entries[i].code) << i;
  for (const auto& [code, rate] : want["rates"].items()) EXPECT_EQ(doc.rates->rate(code), rate.get<double>()) << code;
  EXPECT_TRUE(isValidRates(toJson(doc)));
}

TEST(RatesDocument, IsValidRatesLooksAtBaseUpdatedAtAndRatesOnly) {
  for (const auto& c : kCases["isValidRates"]) {
    SCOPED_TRACE(c["doc"].dump());
    EXPECT_EQ(isValidRates(c["doc"]), c["want"].get<bool>());
  }
}

TEST(RatesDocument, ResponseOutcomes) {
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
    ASSERT_EQ(entries.size(), c["codes"].size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].code, c["codes"][i]);
      EXPECT_EQ(entries[i].rate, c["rates"][i].get<double>());
    }
  }
}

TEST(RatesDocument, JsonRoundTripKeepsOrderAndAbsentFields) {
  const Json in = Json::parse(R"({"base":"USD","updatedAt":"2026-11-01T00:00:00.000Z","rates":{"USD":1,"ZAR":16.5,"AED":3.6725}})");
  const auto doc = ratesDocumentFromJson(in);
  ASSERT_TRUE(doc.has_value());
  EXPECT_FALSE(doc->source.has_value());
  EXPECT_EQ(toJson(*doc).dump(), in.dump());
  EXPECT_FALSE(ratesDocumentFromJson(Json::parse(R"({"base":"USD","updatedAt":"x","rates":{"USD":2}})")).has_value());
}

TEST(RatesDocument, FetchRatesChecksTheAnswerAndPassesNetworkFailuresOn) {
  ScriptedHttpClient http;
  std::vector<Result<RatesDocument>> outcomes;
  const auto record = [&](Result<RatesDocument> r) { outcomes.push_back(std::move(r)); };
  fetchRates(http, ratesEndpoint(), record);
  fetchRates(http, ratesEndpoint(), record);
  fetchRates(http, ratesEndpoint(), record);
  ASSERT_EQ(http.pending(), 3u);
  EXPECT_EQ(http.requests().front().substr(http.requests().front().size() - 12), "/latest.json");
  http.respond(200, toJson(*builtInRates()).dump());
  http.respond(503, "");
  http.fail("connection refused");
  ASSERT_EQ(outcomes.size(), 3u);
  ASSERT_TRUE(outcomes[0].ok());
  EXPECT_EQ(outcomes[0]->rates->size(), 166u);
  EXPECT_EQ(outcomes[1].error().message, "Rates request failed (503)");
  EXPECT_EQ(outcomes[2].error().message, "connection refused");
}

TEST(RatesDocument, TheHostsRelayAddressReplacesTheCompiledOneOnlyWhenItIsHttps) {
  const std::string compiled = ratesEndpoint();
  struct {
    std::string_view address;
    std::string_view want;  // empty: refused, the endpoint stays
  } cases[] = {
      {"https://127.0.0.1:47444", "https://127.0.0.1:47444/latest.json"},
      {"https://rates.example.com/", "https://rates.example.com/latest.json"},
      {"https://example.com/relay", "https://example.com/relay/latest.json"},
      {"http://rates.example.com", ""},
      {"https://", ""},
      {"", ""},
      {"https://rates.example.com/?x=1", ""},
      {"https://rates.example.com#top", ""},
      {"file:///etc/passwd", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    setRatesAddress(compiled.substr(0, compiled.size() - 12));
    EXPECT_EQ(setRatesAddress(c.address), !c.want.empty());
    EXPECT_EQ(ratesEndpoint(), c.want.empty() ? compiled : std::string(c.want));
  }
  setRatesAddress(compiled.substr(0, compiled.size() - 12));
  EXPECT_EQ(ratesEndpoint(), compiled);
}

TEST(RatesMap, LooksUpAnySizeAndKeepsFirstPlaceOfRepeats) {
  std::vector<std::pair<std::string, double>> pairs;
  for (int i = 0; i < 20000; ++i) pairs.emplace_back("C" + std::to_string(19999 - i), i + 1.0);
  pairs.emplace_back("C5", 0.5);
  const RatesMap map(pairs);
  EXPECT_EQ(map.size(), 20000u);
  EXPECT_EQ(map.entries().front().code, "C19999");
  EXPECT_EQ(map.rate("C5"), 0.5);
  EXPECT_EQ(map.entries()[19994].code, "C5");
  EXPECT_EQ(map.rate("C19999"), 1.0);
  EXPECT_FALSE(map.rate("C20000").has_value());
  EXPECT_FALSE(map.rate("").has_value());
}

}  // namespace
}  // namespace cambrel
