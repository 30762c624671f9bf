/*
 * Runs accepted and refused addresses through setRatesAddress and compares the endpoint after
 * each. The endpoint is shared by the whole process, so the compiled one is put back before each
 * case and at the end.
 */
#include "rates/rates_endpoint.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

TEST(RatesEndpoint, TheHostsRelayAddressReplacesTheCompiledOneOnlyWhenItIsHttps) {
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
    // The 12 characters cut off are "/latest.json", which setRatesAddress appends again. Without
    // this reset a refused case would find the previous case's address.
    setRatesAddress(compiled.substr(0, compiled.size() - 12));
    EXPECT_EQ(setRatesAddress(c.address), !c.want.empty());
    EXPECT_EQ(ratesEndpoint(), c.want.empty() ? compiled : std::string(c.want));
  }
  setRatesAddress(compiled.substr(0, compiled.size() - 12));
  EXPECT_EQ(ratesEndpoint(), compiled);
}

}  // namespace
}  // namespace cambrel
