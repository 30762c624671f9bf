/*
 * Checks manifest handling on text held in memory: parsing, the comparison of versions, the choice
 * of a download and the filling of endpoint placeholders. The version and download tests first run
 * their JSON through parseUpdateManifest and hand the result to isNewer or chooseDownload, so a
 * parser that refuses more than before breaks them too. The tests share only the two constant
 * targets and can run in any order.
 */
#include "host/updater/update_manifest.h"

#include "tests/support/text_cases.h"

#include <gtest/gtest.h>

namespace cambrel::updater {
namespace {

const UpdateTarget kLinux{"linux", "x86_64", "deb"};
const UpdateTarget kWindows{"windows", "x86_64", "nsis"};

TEST(UpdateManifest, ErrorsAreTheUpdatersOwnTexts) {
  // With both url and signature absent, url is the one reported. "yesterday" fails on its form,
  // while February 30 is well formed but no real day. One leading v is accepted elsewhere in these
  // tests, but not four, and a leading space is refused and kept in the message, hence the two
  // spaces there.
  const testing::TextCase cases[] = {
      {R"({"version":"0.3.0"})", "the `url` field was not set on the updater response"},
      {R"({"version":"0.3.0","url":"https://x/a"})", "the `signature` field was not set on the updater response"},
      {R"({"version":"0.3.0","pub_date":"yesterday","url":"https://x/a","signature":"s"})",
       "invalid value for `pub_date`: premature end of input"},
      {R"({"version":"0.3.0","pub_date":"2026-02-30T10:00:00Z","url":"https://x/a","signature":"s"})",
       "invalid value for `pub_date`: input is out of range"},
      {R"({"url":"https://x/a","signature":"s"})", "missing field `version`"},
      {R"({"version":"three","url":"https://x/a","signature":"s"})",
       "invalid value for `version`: three is not a semantic version"},
      {R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"https://x/a"}}})",
       "missing field `signature` for platform `linux-x86_64`"},
      {R"(not json)", "the update response is not valid JSON"},
      {R"([1])", "invalid type: expected the update response to be an object"},
      {R"({"version":"vvvv0.3.0","url":"https://x/a","signature":"s"})",
       "invalid value for `version`: vvvv0.3.0 is not a semantic version"},
      {R"({"version":" 0.3.0","url":"https://x/a","signature":"s"})",
       "invalid value for `version`:  0.3.0 is not a semantic version"},
  };
  testing::expectEachGives(cases, [](std::string_view body) { return testing::refusalOf(parseUpdateManifest(body)); });
}

TEST(UpdateManifest, ReadsEveryMember) {
  auto m = parseUpdateManifest(
      R"({"version":"v0.3.0","notes":"Faster","pub_date":"2026-12-01T10:00:00.25+01:00",)"
      R"("platforms":{"linux-x86_64":{"url":"https://x/plain","signature":"p"},)"
      R"("linux-x86_64-deb":{"url":"https://x/deb","signature":"d"}}})");
  ASSERT_TRUE(m.ok()) << m.error().message;
  // The text keeps its leading v; the parsed numbers are held apart in `semver`.
  EXPECT_EQ(m->version, "v0.3.0");
  EXPECT_EQ(m->notes, "Faster");
  // Kept as written, with its fraction and offset, not converted to UTC, which would read
  // 09:00:00.25Z.
  EXPECT_EQ(m->pubDate, "2026-12-01T10:00:00.25+01:00");
  EXPECT_EQ(m->platforms.size(), 2u);
  EXPECT_EQ(m->raw["notes"], "Faster");
}

TEST(UpdateManifest, OnlyAGreaterVersionIsAnUpdate) {
  const SemVer running = *parseSemVer("0.2.0");
  // 0.2.0-rc.1 precedes the running 0.2.0, so it is lower and not merely a pre-release.
  // 0.3.0+build.7 counts as 0.3.0, because the build part takes no part in the comparison.
  struct Case {
    const char* version;
    bool newer;
  } cases[] = {{"0.2.0", false},        {"0.1.9", false},  {"0.2.0-rc.1", false}, {"0.2.1", true},
               {"1.0.0", true},         {"v0.3.0", true},  {"0.3.0+build.7", true},
               // A release build is not offered pre-releases, however much newer.
               {"0.3.0-rc.1", false}, {"1.0.0-beta", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    auto m = parseUpdateManifest(std::string(R"({"version":")") + c.version + R"(","url":"https://x","signature":"s"})");
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(isNewer(*m, running), c.newer);
  }
  // A pre-release build is offered the next pre-release, and the release.
  const SemVer preview = *parseSemVer("0.3.0-rc.1");
  // Against rc.1, rc.2 is higher because 2 > 1, and the plain 0.3.0 ranks above its own
  // pre-releases. beta is lower because identifiers with letters compare as text and "beta" sorts
  // before "rc".
  for (const auto& [version, newer] : {std::pair{"0.3.0-rc.2", true}, {"0.3.0", true}, {"0.3.0-beta", false}}) {
    SCOPED_TRACE(version);
    auto m = parseUpdateManifest(std::string(R"({"version":")") + version + R"(","url":"https://x","signature":"s"})");
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(isNewer(*m, preview), newer);
  }
}

// Depth needs a limit of its own, since a level costs only two bytes. The parsed document is also
// kept whole in `raw`, unknown members included, and so travels on with the update.
TEST(UpdateManifest, RefusesNestingThatFitsTheSizeCap) {
  // 32 300 levels are 64 600 bytes: under the 64 KiB cap.
  const std::string deep = R"({"version":"0.3.0","url":"https://x/a","signature":"s","notes":null,"x":)" +
                           std::string(32300, '[') + std::string(32300, ']') + "}";
  auto parsed = parseUpdateManifest(deep);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().message, "the update response nests deeper than 64 levels");
  // 60 arrays inside the outer object make 61 levels, within the 64 allowed. The unknown member x
  // is no reason to refuse the manifest.
  const std::string shallow = R"({"version":"0.3.0","url":"https://x/a","signature":"s","x":)" +
                              std::string(60, '[') + std::string(60, ']') + "}";
  EXPECT_TRUE(parseUpdateManifest(shallow).ok());
}

TEST(UpdateManifest, ChoosesTheMostSpecificPlatformAndRequiresHttps) {
  // The general entry is listed first, so document order must not decide.
  auto both = parseUpdateManifest(
      R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"https://x/plain","signature":"p"},)"
      R"("linux-x86_64-deb":{"url":"https://x/deb","signature":"d"}}})");
  ASSERT_TRUE(both.ok());
  EXPECT_EQ(chooseDownload(*both, kLinux)->platformKey, "linux-x86_64-deb");

  auto plain = parseUpdateManifest(
      R"({"version":"0.3.0","platforms":{"windows-x86_64":{"url":"https://x/setup.exe","signature":"w"}}})");
  ASSERT_TRUE(plain.ok());
  // There is no windows-x86_64-nsis entry, so the second key, windows-x86_64, is the one that
  // matches.
  EXPECT_EQ(chooseDownload(*plain, kWindows)->download.url, "https://x/setup.exe");
  // A manifest that serves only another system is an error here, and the message lists the keys in
  // the order they were tried.
  auto none = chooseDownload(*plain, kLinux);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message,
            "None of the fallback platforms `[\"linux-x86_64-deb\", \"linux-x86_64\"]` were found in the response "
            "`platforms` object");

  // Parsing accepts the plain http address; the scheme is checked only when the download is
  // chosen. With a top-level url, no platform key is needed.
  auto http = parseUpdateManifest(R"({"version":"0.3.0","url":"http://x/a.deb","signature":"s"})");
  ASSERT_TRUE(http.ok());
  auto refused = chooseDownload(*http, kLinux);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "the update download URL http://x/a.deb does not use the `https` protocol");
}

TEST(UpdateManifest, FillsEndpointPlaceholders) {
  // %7B%7B and %7D%7D are the percent-encoded double braces, and both spellings must be filled
  // within one address.
  EXPECT_EQ(fillEndpoint("https://h/{{target}}/{{arch}}/%7B%7Bcurrent_version%7D%7D?k={{bundle_type}}", "0.2.0", kLinux),
            "https://h/linux/x86_64/0.2.0?k=deb");
  // An address without placeholders comes back unchanged.
  EXPECT_EQ(fillEndpoint("https://h/downloads/cambrel/latest.json", "0.2.0", kLinux),
            "https://h/downloads/cambrel/latest.json");
}

}  // namespace
}  // namespace cambrel::updater
