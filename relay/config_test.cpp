/*
 * Checks that the configuration parser fills in values and defaults, orders the sources, and words
 * its refusals exactly. One full configuration covers the accepted members, a minimal one the
 * defaults, and a table of small texts the refusals. The last test loads the example file from the
 * source tree, so that file cannot drift away from what the parser accepts.
 */
#include "relay/config.h"

#include "tests/support/text_cases.h"

#include <gtest/gtest.h>

namespace cambrel::relay {
namespace {

// The priorities stand as 2, 1, 3 so that the file's order differs from the sorted one. "Second"
// leaves out its homepage and timeout to show what fills them, and "Third" renames the three
// members that only generic JSON sources use.
constexpr std::string_view kGood = R"({
  "sources": [
    {"name": "Second", "kind": "usd-json", "url": "https://b.example/v6/latest/USD", "priority": 2},
    {"name": "First", "kind": "ecb-xml", "url": "https://a.example/daily.xml", "homepage": "https://a.example",
     "priority": 1, "timeoutMs": 5000, "maxAgeHours": 72},
    {"name": "Third", "kind": "json", "url": "https://c.example/latest", "priority": 3,
     "baseMember": "base_currency", "ratesMember": "quotes", "timeMember": "timestamp"}
  ],
  "allowOrigins": ["cambrel://localhost", "https://example.com"],
  "jumpPercent": 25, "agreePercent": 2, "intervalMinutes": 15
})";

TEST(RelayConfig, ReadsEveryMemberAndOrdersSourcesByPriority) {
  auto config = parseConfig(kGood);
  ASSERT_TRUE(config.ok()) << config.error().message;
  ASSERT_EQ(config->sources.size(), 3u);
  // Indexes follow priority, not the file: "First" is listed second but has priority 1.
  EXPECT_EQ(config->sources[0].name, "First");
  EXPECT_EQ(config->sources[0].kind, SourceKind::EcbXml);
  EXPECT_EQ(config->sources[0].timeoutMs, 5000);
  EXPECT_EQ(config->sources[0].maxAgeHours, 72);
  EXPECT_EQ(config->sources[1].homepage, "https://b.example");  // the URL's origin without one
  // "Second" gives no timeoutMs, so the default stays and the 5000 of "First" does not carry over.
  EXPECT_EQ(config->sources[1].timeoutMs, 20000);
  EXPECT_EQ(config->sources[2].ratesMember, "quotes");
  EXPECT_EQ(config->allowOrigins, (std::vector<std::string>{"cambrel://localhost", "https://example.com"}));
  EXPECT_EQ(config->jumpPercent, 25);
  EXPECT_EQ(config->agreePercent, 2);
  EXPECT_EQ(config->intervalMinutes, 15);
  EXPECT_FALSE(config->caBundle.has_value());
}

// The smallest accepted configuration: one source with a name, a kind and an address. Everything
// else must come from the defaults in the structs.
TEST(RelayConfig, DefaultsAllowOnlyTheDesktopPage) {
  auto config = parseConfig(R"({"sources":[{"name":"A","kind":"json","url":"https://a.example/x"}]})");
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(config->allowOrigins, (std::vector<std::string>{"cambrel://localhost"}));
  EXPECT_EQ(config->intervalMinutes, 30);
}

TEST(RelayConfig, RefusesWhatWouldMisleadNamingTheMember) {
  // The messages are compared whole, so rewording one in the parser means changing it here too.
  // "[]" parses but is no object and "{" does not parse, yet both get the same refusal. The later
  // texts each break a single rule, because only the first refusal of a source is reported. For
  // instance, the http historyUrl sits on an ecb-xml source, where a history is allowed, leaving
  // the address as the only thing to refuse.
  const testing::TextCase cases[] = {
      {"[]", "the configuration is not a JSON object"},
      {"{", "the configuration is not a JSON object"},
      {R"({})", "sources: must be a list of at least one source"},
      {R"({"sources":[]})", "sources: must be a list of at least one source"},
      {R"({"sources":[{"name":"A","kind":"csv","url":"https://a/x"}]})",
       "sources[0].kind: must be \"ecb-xml\", \"usd-json\" or \"json\", not \"csv\""},
      {R"({"sources":[{"name":"A","kind":"json","url":"http://a.example/x"}]})",
       "sources[0].url: must be an https address"},
      {R"({"sources":[{"name":"A","kind":"json"}]})", "sources[0].url: is missing"},
      {R"({"sources":[{"kind":"json","url":"https://a/x"}]})", "sources[0].name: is missing"},
      {R"({"sources":[{"name":"A","kind":"json","url":"https://a/x","timeoutMs":"fast"}]})",
       "sources[0].timeoutMs: must be a number from 100 to 600000"},
      {R"({"sources":[{"name":"A","kind":"json","url":"https://a/x","homepage":"ftp://a"}]})",
       "sources[0].homepage: must be an https address"},
      {R"({"sources":[{"name":"A","kind":"json","url":"https://a/x"}],"allowOrigins":["*"]})",
       "allowOrigins: each must be an origin such as \"cambrel://localhost\" (no \"*\", no path)"},
      {R"({"sources":[{"name":"A","kind":"json","url":"https://a/x"}],"jumpPercent":-1})",
       "jumpPercent: must be a number from 1 to 10000"},
      {R"({"sources":[{"name":"A","kind":"usd-json","url":"https://a/x","historyUrl":"https://a/h"}]})",
       "sources[0].historyUrl: only ecb-xml sources publish a history"},
      {R"({"sources":[{"name":"A","kind":"ecb-xml","url":"https://a/x","historyUrl":"http://a/h"}]})",
       "sources[0].historyUrl: must be an https address"},
  };
  testing::expectEachGives(cases, [](std::string_view text) { return testing::refusalOf(parseConfig(text)); });
  // A file that cannot be opened is refused before any parsing, with its path in front of the
  // reason.
  auto missing = loadConfig("/nonexistent/relay.json");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "/nonexistent/relay.json: cannot be read");
}

TEST(RelayConfig, TheExampleFileIsValid) {
  auto config = loadConfig(std::string(CAMBREL_SOURCE_DIR) + "/relay/relay.example.json");
  ASSERT_TRUE(config.ok()) << config.error().message;
  // Adding or removing a source in the example file means changing this count.
  EXPECT_EQ(config->sources.size(), 3u);
  // caBundle is for tests, so the example must not set one.
  EXPECT_FALSE(config->caBundle.has_value());
}

}  // namespace
}  // namespace cambrel::relay
