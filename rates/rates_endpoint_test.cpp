/*
 * Checks which addresses ratesEndpointFor turns into an endpoint and which it refuses, and that
 * the compiled endpoint has the same form.
 */
#include "rates/rates_endpoint.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

TEST(RatesEndpoint, OnlyAnHttpsAddressGivesAnEndpoint) {
  // A copy, not a reference, so that the last line compares against the text as it was before the
  // calls.
  const std::string compiled = ratesEndpoint();
  EXPECT_TRUE(compiled.starts_with("https://") && compiled.ends_with("/latest.json")) << compiled;
  struct {
    std::string_view address;
    std::string_view want;  // empty: refused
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
    // A refusal becomes "", which no endpoint can equal since each ends in "/latest.json".
    EXPECT_EQ(ratesEndpointFor(c.address).value_or(""), c.want);
  }
  EXPECT_EQ(ratesEndpoint(), compiled);
}

}  // namespace
}  // namespace cambrel
