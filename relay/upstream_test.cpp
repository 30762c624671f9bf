/*
 * Runs whole upstream answers through parseUpstream and checks the table or the refusal text that
 * comes back. Bodies come either from files in the test data directory or from short literals, and
 * a small SourceConfig picks the adapter by kind. The refusal cases start mostly from a good
 * answer with one thing spoilt, so each message can be tied to a single cause. The last test swaps
 * in other member names for the generic JSON kind and follows the rebasing arithmetic by hand.
 */
#include "relay/upstream.h"

#include "rates/timestamp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace cambrel::relay {
namespace {

// Binary mode hands the parser the file's exact bytes. A file that cannot be opened gives an empty
// string and no error here, so it shows up later, as a failed parse or as an exception from the
// replace calls below.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(CAMBREL_RELAY_TESTDATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The member names for the generic kind stay at their SourceConfig defaults; a test that needs
// others sets them on the returned copy. The cap of 64 * 1024 is the 65536 that the oversize case
// expects in its message.
SourceConfig source(SourceKind kind) {
  SourceConfig s;
  s.name = "test";
  s.kind = kind;
  s.url = "https://upstream.example/x";
  s.maxBytes = 64 * 1024;
  return s;
}

// Dereferences the parse result unchecked, so pass only well-formed time stamps.
std::int64_t at(const char* iso) { return *parseTimestamp(iso); }

TEST(Upstream, ReadsEachRealFormatRebasedToUsd) {
  struct {
    SourceKind kind;
    std::string file;
    std::int64_t updated;
    std::size_t codes;
    double eur;  // per USD
  } cases[] = {
      {SourceKind::EcbXml, "ecb-daily.xml", at("2026-12-18T00:00:00Z"), 31, 1 / 1.1166},
      {SourceKind::UsdJson, "usd-json.json", at("2026-12-18T00:02:31Z"), 166, 0.895588},
      {SourceKind::Json, "generic.json", at("2026-12-18T00:00:00Z"), 22, 1 / 1.11659},
  };
  // The EUR column is euros per dollar: a euro-based source quoting 1.1166 dollars per euro must
  // come out as 1 / 1.1166, about 0.89558.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto table = parseUpstream(source(c.kind), fixture(c.file));
    // The text after << is evaluated only on failure, so error() is not called on a good table.
    // ASSERT also ends the whole test, leaving later cases unrun.
    ASSERT_TRUE(table.ok()) << table.error().message;
    EXPECT_EQ(table->updatedMs, c.updated);
    EXPECT_EQ(table->perUsd.size(), c.codes);
    EXPECT_EQ(table->perUsd.at("USD"), 1.0);
    EXPECT_NEAR(table->perUsd.at("EUR"), c.eur, 1e-5);
    // One yen figure serves all three sources, hence the wide tolerance: 157.44 to 157.54 passes.
    EXPECT_NEAR(table->perUsd.at("JPY"), 157.49, 0.05);
  }
}

TEST(Upstream, RefusesBrokenAnswersWithAReason) {
  const std::string ecb = fixture("ecb-daily.xml");
  const std::string usd = fixture("usd-json.json");
  std::string wrongBase = usd;
  // The search text is 18 characters including the space after the colon. If the fixture is
  // reformatted, find returns npos and replace throws out_of_range.
  wrongBase.replace(wrongBase.find("\"base_code\": \"USD\""), 18, "\"base_code\": \"EUR\"");
  std::string noTime = usd;
  noTime.replace(noTime.find("time_last_update_unix"), 21, "time_last_update_xxxx");
  // Both time members must be renamed here, because the text time alone is enough for the answer
  // to be accepted, as the utcOnly case shows.
  noTime.replace(noTime.find("time_last_update_utc"), 20, "time_last_update_yyy");
  std::string utcOnly = usd;
  utcOnly.replace(utcOnly.find("time_last_update_unix"), 21, "time_last_update_xxxx");
  std::string otherNamespace = ecb;
  // Searching with the closing quote and bracket finds the name at the end of an attribute value;
  // only its 9 letters are replaced, so the XML stays well formed and just the namespace differs.
  otherNamespace.replace(otherNamespace.find("eurofxref\">"), 9, "otherrefs");
  // This page is also well-formed XML, so the ECB case gets past the XML check and is refused for
  // its root element, while the JSON case fails at parsing.
  const std::string html = "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>";
  struct {
    std::string_view what;
    SourceKind kind;
    // Owned text, since several cases pass temporaries such as substr results.
    std::string body;
    std::string_view message;  // empty: accepted
  } cases[] = {
      {"ECB truncated", SourceKind::EcbXml, ecb.substr(0, ecb.size() / 2), "the answer is not XML"},
      {"ECB empty", SourceKind::EcbXml, "", "the answer is empty"},
      {"ECB as HTML error page", SourceKind::EcbXml, html, "the answer is not the reference rates envelope"},
      {"ECB of another namespace", SourceKind::EcbXml, otherNamespace, "the answer has no dated rates"},
      {"ECB without USD", SourceKind::EcbXml,
       "<gesmes:Envelope xmlns:gesmes='g' xmlns='http://www.ecb.int/vocabulary/2002-08-01/eurofxref'><Cube>"
       "<Cube time='2026-12-18'><Cube currency='JPY' rate='175.86'/></Cube></Cube></gesmes:Envelope>",
       "no USD rate to rebase the table on"},
      {"ECB with a bad time", SourceKind::EcbXml,
       "<gesmes:Envelope xmlns:gesmes='g' xmlns='http://www.ecb.int/vocabulary/2002-08-01/eurofxref'><Cube>"
       "<Cube time='yesterday'><Cube currency='USD' rate='1.1'/></Cube></Cube></gesmes:Envelope>",
       "the rates' time is not a date"},
      {"usd-json truncated", SourceKind::UsdJson, usd.substr(0, 300), "the answer is not JSON"},
      {"usd-json empty", SourceKind::UsdJson, "", "the answer is not JSON"},
      {"usd-json as HTML error page", SourceKind::UsdJson, html, "the answer is not JSON"},
      {"usd-json of another base", SourceKind::UsdJson, wrongBase, "the answer's base_code is not USD"},
      {"usd-json without a time", SourceKind::UsdJson, noTime, "the answer has no time_last_update_unix"},
      {"usd-json with the text time only", SourceKind::UsdJson, utcOnly, ""},
      {"usd-json error answer", SourceKind::UsdJson, R"({"result":"error","error-type":"unsupported-code"})",
       "the answer's result is not \"success\""},
      {"usd-json oversize", SourceKind::UsdJson, usd + std::string(64 * 1024, ' '),
       "the answer is larger than 65536 bytes"},
      {"json without rates", SourceKind::Json, R"({"base":"EUR","date":"2026-12-18"})", "the answer has no rates object"},
      {"json without a time", SourceKind::Json, R"({"base":"EUR","rates":{"USD":1.1}})", "the answer has no readable date"},
      {"json of a base that is no code", SourceKind::Json, R"({"base":"euro","date":"2026-12-18","rates":{"USD":1.1}})",
       "the base is not a currency code"},
      {"json whose rates are all unusable", SourceKind::Json,
       R"({"base":"USD","date":"2026-12-18","rates":{"EUR":-1,"GBP":"0.7","jpy":150}})", "the table holds no rates"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = parseUpstream(source(c.kind), c.body);
    if (c.message.empty()) {
      EXPECT_TRUE(table.ok()) << table.error().message;
    } else {
      ASSERT_FALSE(table.ok());
      EXPECT_EQ(table.error().message, c.message);
    }
  }
}

TEST(Upstream, GenericMembersAreTheConfiguredOnes) {
  SourceConfig s = source(SourceKind::Json);
  s.baseMember = "source";
  s.ratesMember = "quotes";
  s.timeMember = "timestamp";
  // The base is GBP, so dividing by its USD rate rebases the table: GBP is 1 / 1.25 = 0.8 and EUR
  // is 1.2 / 1.25 = 0.96. GBP is not among the quotes and enters the table as the base.
  auto table = parseUpstream(s, R"({"source":"GBP","timestamp":1797552151,"quotes":{"USD":1.25,"EUR":1.2,"bad":3,"JPY":0}})");
  ASSERT_TRUE(table.ok()) << table.error().message;
  // A numeric time is read as seconds and stored as milliseconds.
  EXPECT_EQ(table->updatedMs, 1797552151000);
  EXPECT_EQ(table->perUsd.size(), 3u);  // USD, EUR, GBP: "bad" and the 0 are left out
  EXPECT_DOUBLE_EQ(table->perUsd.at("GBP"), 0.8);
  EXPECT_DOUBLE_EQ(table->perUsd.at("EUR"), 0.96);
}

}  // namespace
}  // namespace cambrel::relay
