/*
 * Runs routeFor at one fixed instant over two tables: paths that must give a file with its cache
 * rule, and paths that must give nothing. The fixed clock puts a closed day and year next to open
 * ones, so both sides of the boundary are checked whatever the real date is.
 */
#include "relay/routes.h"

#include <gtest/gtest.h>

namespace cambrel::relay {
namespace {

TEST(Routes, ServeThePublishedPathsWithTheirCacheRule) {
  constexpr std::int64_t kNow = 1798848000000 + 3600000;  // 2027-01-02T01:00Z
  struct {
    const char* path;
    const char* file;
    const char* cacheControl;
  } cases[] = {
      {"/latest.json", "latest.json", kNoCache},
      {"/healthz", "", "no-store"},
      {"/history/2027-01-01.json", "history/2027-01-01.json", kImmutable},
      {"/history/1999-01-04.json", "history/1999-01-04.json", kImmutable},
      {"/history/2027-01-02.json", "history/2027-01-02.json", kNoCache},  // today's may still change
      {"/history/2027-01-03.json", "history/2027-01-03.json", kNoCache},
      {"/history/index.json", "history/index.json", kNoCache},
      {"/series/EUR/2026.json", "series/EUR/2026.json", kImmutable},
      {"/series/EUR/2027.json", "series/EUR/2027.json", kNoCache},
      {"/series/EUR/weekly.json", "series/EUR/weekly.json", kNoCache},
  };
  for (const auto& c : cases) {
    // Names the path in a failure message, since ASSERT_TRUE below ends the whole test at the
    // first missing route.
    SCOPED_TRACE(c.path);
    const auto route = routeFor(c.path, kNow);
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(route->file, c.file);
    // Compares the text, as cacheControl is a bare pointer and equal strings need not share an
    // address.
    EXPECT_STREQ(route->cacheControl, c.cacheControl);
  }
  // Not served.
  for (const char* path : {
           "/",
           "/latest.json.tmp-12",
           "/history/",
           "/history/2027-1-1.json",
           "/history/../relay.json",
           "/history/2027-01-01.json/x",
           "/history/sub/2027-01-01.json",
           "/series/eur/2026.json",
           "/series/EURO/2026.json",
           "/series/EUR/26.json",
           "/series/EUR/../../latest.json",
           "/series/EUR.json",
           "/relay.json",
       }) {
    EXPECT_FALSE(routeFor(path, kNow).has_value()) << path;
  }
}

}  // namespace
}  // namespace cambrel::relay
