/*
 * Checks that malformed versions are refused and that a rising list of versions compares correctly
 * in both directions between neighbours.
 */
#include "host/updater/semver.h"

#include <gtest/gtest.h>

namespace cambrel::updater {
namespace {

TEST(SemVer, ParsesStrictlyAndOrdersByPrecedence) {
  // Covers wrong part counts, leading zeros, empty identifiers and stray characters.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3+", " 1.2.3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseSemVer(bad).has_value());
  }
  // Each is lower than the next.
  const char* ordered[] = {"0.1.9", "0.2.0-alpha", "0.2.0-alpha.1", "0.2.0-alpha.beta", "0.2.0-beta.2",
                           "0.2.0-beta.11", "0.2.0-rc.1", "0.2.0", "0.2.1", "0.10.0", "1.0.0"};
  // Neighbours isolate single rules: beta.2 before beta.11 needs numeric order, alpha.1 before
  // alpha.beta needs numbers below words.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    SCOPED_TRACE(ordered[i]);
    auto a = parseSemVer(ordered[i]);
    auto b = parseSemVer(ordered[i + 1]);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(compare(*a, *b) < 0);
    EXPECT_TRUE(compare(*b, *a) > 0);
  }
  EXPECT_TRUE(compare(*parseSemVer("0.3.0+build.7"), *parseSemVer("0.3.0")) == 0);
}

}  // namespace
}  // namespace cambrel::updater
