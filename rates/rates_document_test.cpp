/*
 * Checks which JSON documents pass as a rates table, from the cases in rates.json, and that an
 * accepted one is written back as the same text.
 */
#include "rates/rates_document.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;
const auto kCases = testing::loadCases("rates.json");

TEST(RatesDocument, IsValidRatesLooksAtBaseUpdatedAtAndRatesOnly) {
  for (const auto& c : kCases["isValidRates"]) {
    SCOPED_TRACE(c["doc"].dump());
    EXPECT_EQ(isValidRates(c["doc"]), c["want"].get<bool>());
  }
}

TEST(RatesDocument, JsonRoundTripKeepsOrderAndAbsentFields) {
  const Json in = Json::parse(R"({"base":"USD","updatedAt":"2026-11-01T00:00:00.000Z","rates":{"USD":1,"ZAR":16.5,"AED":3.6725}})");
  const auto doc = ratesDocumentFromJson(in);
  ASSERT_TRUE(doc.has_value());
  EXPECT_FALSE(doc->source.has_value());
  // Comparing the text pins the order too: ZAR stays ahead of AED, and the absent source does not
  // turn into a null member.
  EXPECT_EQ(toJson(*doc).dump(), in.dump());
  EXPECT_FALSE(ratesDocumentFromJson(Json::parse(R"({"base":"USD","updatedAt":"x","rates":{"USD":2}})")).has_value());
}

}  // namespace
}  // namespace cambrel
