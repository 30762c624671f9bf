// Whole rounds against a real HTTPS server on loopback (a CA made for the test) playing the three
// upstreams in their own formats.
#include "relay/round.h"

#include "rates/timestamp.h"
#include "relay/publish.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace cambrel::relay {
namespace {

namespace fs = std::filesystem;

// `"CODE": value` in a JSON fixture becomes `"CODE": value * factor`.
std::string scaled(std::string json, const std::string& code, double factor) {
  // `json` must hold the code with one space after its colon. The number runs to the next comma,
  // newline or closing brace: with factor 100, a 5 there becomes 500.
  const std::string key = "\"" + code + "\": ";
  const std::size_t at = json.find(key) + key.size();
  const std::size_t end = json.find_first_of(",\n}", at);
  const double x = std::stod(json.substr(at, end - at)) * factor;
  std::ostringstream value;
  // 17 digits let a double be read back as the same value; the default 6 would round the rate.
  value.precision(17);
  value << x;
  return json.replace(at, end - at, value.str());
}

// One HTTPS server serves the whole suite, while SetUp rewrites its files before each test, so a
// fixture that a test changed or removed is back for the next. The published folder belongs to the
// single test.
class Round : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Called before the first round, because a round fetches from several threads at once and
    // curl's global setup belongs ahead of them.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    upstream_ = std::make_unique<testing::ServedFolder>("cambrel-upstream");
  }
  static void TearDownTestSuite() { upstream_.reset(); }
  void SetUp() override { serveFixtures(); }

  static std::string fixture(const char* name) { return testing::readFile(fs::path(CAMBREL_RELAY_TESTDATA) / name); }
  static void serveFixtures() {
    upstream_->write("ecb.xml", fixture("ecb-daily.xml"));
    upstream_->write("usd.json", fixture("usd-json.json"));
    upstream_->write("generic.json", fixture("generic.json"));
  }

  // Added in order of choice, so sources[0] is ecb and sources[1] is usd in the checks below. The
  // 1500 ms limit keeps the slow-source case short, and the CA bundle lets the fetch accept the
  // test server's certificate.
  static RelayConfig config() {
    RelayConfig c;
    auto add = [&](const char* name, SourceKind kind, const std::string& path, int priority) {
      SourceConfig s;
      s.name = name;
      s.kind = kind;
      s.url = upstream_->url(path);
      s.homepage = std::string("https://") + name + ".example";
      s.priority = priority;
      s.timeoutMs = 1500;
      c.sources.push_back(s);
    };
    add("ecb", SourceKind::EcbXml, "/files/ecb.xml", 1);
    add("usd", SourceKind::UsdJson, "/files/usd.json", 2);
    add("generic", SourceKind::Json, "/files/generic.json", 3);
    c.caBundle = upstream_->caBundle();
    return c;
  }

  // The clock is fixed at noon on 18 December, about twelve hours after the fixtures' newest stamp
  // of 00:02:31, so results don't depend on the day the tests run.
  RoundReport round(const RelayConfig& c = config()) {
    return runRound(c, out_, [] { return *parseTimestamp("2026-12-18T12:00:00Z"); });
  }

  static inline std::unique_ptr<testing::ServedFolder> upstream_;
  testing::ScratchFolder scratch_{"cambrel-published"};
  const fs::path out_ = scratch_ / "out";
};

// Each case publishes a good table, breaks something, runs a second round and looks at what is
// then served. Cases that publish check which source or value won; the others must leave the first
// table's bytes in place.
TEST_F(Round, EveryFaultLeavesAValidTableServed) {
  struct Case {
    const char* what;
    std::function<void(RelayConfig&)> fault;  // after a first good round
    bool publishes;
    std::function<void(const RatesDocument& served, const RoundReport& report)> check;
  };
  // The fixture quotes USD per euro, so the rate is inverted: 1 / 1.1166 is about 0.895576. The
  // usd source says 0.895588, a difference of 0.000012, so the tolerance of 1e-6 below tells the
  // two sources apart.
  const auto eurOfEcb = 1 / 1.1166;
  // The first source failed as `failure` and the second's table was served.
  const auto fellBackToUsd = [](std::string failure) {
    // Captured by value, because the returned lambda runs long after the parameter is gone.
    return [failure](const RatesDocument& served, const RoundReport& report) {
      EXPECT_EQ(served.source, "usd");
      EXPECT_EQ(report.sources[0].failure, failure);
    };
  };
  const Case cases[] = {
      {"all good", [](RelayConfig&) {}, true,
       [&](const RatesDocument& served, const RoundReport& report) {
         EXPECT_EQ(served.source, "ecb");
         EXPECT_EQ(served.sourceUrl, "https://ecb.example");
         EXPECT_EQ(served.updatedAt, "2026-12-18T00:02:31.000Z");  // the newest upstream time used
         EXPECT_NEAR(*served.rates->rate("EUR"), eurOfEcb, 1e-6);  // the first choice
         EXPECT_TRUE(report.keptCodes.empty());
       }},
      {"the main source down", [](RelayConfig&) { fs::remove(*upstream_ / "ecb.xml"); }, true,
       [](const RatesDocument& served, const RoundReport& report) {
         EXPECT_EQ(served.source, "usd");
         EXPECT_EQ(*served.rates->rate("EUR"), 0.895588);
         EXPECT_TRUE(report.keptCodes.empty());
         EXPECT_EQ(report.sources[0].failure, "HTTP 404");
       }},
      {"every source down",
       [](RelayConfig& c) {
         for (auto& s : c.sources) s.url = upstream_->url("/status/503");
       },
       false,
       [](const RatesDocument&, const RoundReport& report) {
         EXPECT_EQ(report.refusal, "no source answered with fresh rates");
         for (const auto& s : report.sources) EXPECT_EQ(s.failure, "HTTP 503");
       }},
      {"a 100x jump in one code from one source",
       [](RelayConfig&) { upstream_->write("usd.json", scaled(fixture("usd-json.json"), "IRR", 100)); }, true,
       [](const RatesDocument& served, const RoundReport& report) {
         // This is the first round's value: usd's hundredfold rate finds no second source to
         // confirm it.
         EXPECT_EQ(*served.rates->rate("IRR"), 1817442.674815);
         EXPECT_EQ(report.heldCodes, (std::vector<std::string>{"IRR"}));
       }},
      {"the same jump confirmed by a second source",
       [](RelayConfig&) {
         // Both files rise by the same factor, so each confirms the other and 1345.473177 goes to
         // 134547.3177.
         upstream_->write("usd.json", scaled(fixture("usd-json.json"), "NGN", 100));
         upstream_->write("generic.json", scaled(fixture("generic.json"), "NGN", 100));
       },
       true,
       [](const RatesDocument& served, const RoundReport& report) {
         EXPECT_NEAR(*served.rates->rate("NGN"), 134547.3177, 0.01);
         EXPECT_TRUE(report.heldCodes.empty());
       }},
      {"an older upstream time",
       [](RelayConfig&) {
         // All three sources have to fall behind: usd and ecb are set back a day and generic is
         // removed. It is the newest time among them that is compared with the published one.
         std::string usd = fixture("usd-json.json");
         usd.replace(usd.find("1797552151"), 10, "1797465751");  // a day earlier
         upstream_->write("usd.json", usd);
         std::string ecb = fixture("ecb-daily.xml");
         ecb.replace(ecb.find("2026-12-18"), 10, "2026-12-17");
         upstream_->write("ecb.xml", ecb);
         fs::remove(*upstream_ / "generic.json");
       },
       false,
       [](const RatesDocument& served, const RoundReport& report) {
         EXPECT_EQ(served.updatedAt, "2026-12-18T00:02:31.000Z");
         EXPECT_TRUE(report.refusal.find("older than the published") != std::string::npos) << report.refusal;
       }},
      {"a slow source",
       [](RelayConfig& c) { c.sources[0].url = upstream_->url("/slow"); }, true,
       fellBackToUsd("timeout")},
      {"a source past its size cap",
       [](RelayConfig& c) {
         c.sources[0].url = upstream_->url("/big?bytes=70000");
         c.sources[0].maxBytes = 65536;
       },
       true,
       fellBackToUsd("too large")},
      {"a source redirected to plain HTTP",
       [](RelayConfig& c) { c.sources[0].url = upstream_->url("/redirect?to=http://127.0.0.1:1/ecb.xml"); }, true,
       fellBackToUsd("redirect refused")},
      {"a redirect to another origin on loopback",
       [](RelayConfig& c) {
         // The same port on another loopback address is another origin, although the path is the
         // one that the next case is allowed to follow.
         c.sources[0].url = upstream_->url("/redirect?to=https://127.0.0.2:" + std::to_string(upstream_->port()) + "/files/ecb.xml");
       },
       true,
       fellBackToUsd("redirect refused")},
      {"a redirect within the source's own origin",
       [](RelayConfig& c) { c.sources[0].url = upstream_->url("/redirect?to=/files/ecb.xml"); }, true,
       [](const RatesDocument& served, const RoundReport& report) {
         EXPECT_EQ(served.source, "ecb");
         EXPECT_TRUE(report.sources[0].fresh);
       }},
      {"a host name that resolves to loopback",
       [](RelayConfig& c) { c.sources[0].url = "https://localhost:" + std::to_string(upstream_->port()) + "/files/ecb.xml"; },
       true,
       fellBackToUsd("address refused")},
      {"made-up codes from one source",
       [](RelayConfig&) {
         std::string generic = fixture("generic.json");
         generic.replace(generic.find("\"AED\""), 0, "\"ZZZ\": 1e300, \"QQQ\": 1e-300, \"XYZ\": 42, ");
         upstream_->write("generic.json", generic);
       },
       true,
       [](const RatesDocument& served, const RoundReport& report) {
         for (const char* code : {"ZZZ", "QQQ", "XYZ"}) EXPECT_FALSE(served.rates->rate(code)) << code;
         EXPECT_EQ(report.droppedRates.size(), 3u);
       }},
      {"a source stamped 55 minutes ahead of the clock",
       [](RelayConfig&) {
         std::string usd = fixture("usd-json.json");
         usd.replace(usd.find("1797552151"), 10, "1797598500");  // 12:55, the clock says 12:00
         upstream_->write("usd.json", usd);
       },
       false,  // the others' tables are older than the one published before
       [](const RatesDocument& served, const RoundReport& report) {
         EXPECT_EQ(served.updatedAt, "2026-12-18T00:02:31.000Z");
         EXPECT_EQ(report.sources[1].failure, "ahead of the clock");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Folder and fixtures start afresh, so a case sees nothing of the one before it. The good
    // round then gives the faulty one a published table to fall back on.
    fs::remove_all(out_);
    serveFixtures();
    ASSERT_TRUE(round().published);
    const std::string first = testing::readFile(out_ / "latest.json");
    RelayConfig faulty = config();
    c.fault(faulty);
    const RoundReport report = round(faulty);
    EXPECT_EQ(report.published, c.publishes) << report.refusal;
    const auto served = readPublished(out_);
    ASSERT_TRUE(served);
    EXPECT_GE(served->rates->size(), 166u);
    EXPECT_EQ(served->rates->entries().front().code, "USD");
    if (!c.publishes) {
      EXPECT_EQ(testing::readFile(out_ / "latest.json"), first);
    }
    EXPECT_TRUE(fs::exists(out_ / "history" / "2026-12-18.json"));
    c.check(*served, report);
    // One line for each of the three sources and one for the outcome make 4; kept codes share a
    // single line however many there are.
    EXPECT_EQ(logLines(report).size(),
              4u + report.notes.size() + report.droppedRates.size() + (report.keptCodes.empty() ? 0 : 1));
  }
  serveFixtures();
}

// A timer's fetch and serve's own round on one folder: whichever order they end in, the newer
// table is the one left published.
TEST_F(Round, TwoRoundsAtOnceNeverPublishAnOlderTable) {
  std::string older = fixture("usd-json.json");
  older.replace(older.find("1797552151"), 10, "1797465751");  // a day earlier
  upstream_->write("usd-older.json", older);
  RelayConfig newer = config(), old = config();
  // Drops ecb and then generic, leaving usd alone, so the time of a round is that of its one file.
  newer.sources.erase(newer.sources.begin(), newer.sources.begin() + 1);
  newer.sources.resize(1);
  old.sources = newer.sources;
  old.sources[0].url = upstream_->url("/files/usd-older.json");
  // Lets the 36-hour-old table count as fresh, so it is the comparison with the published time
  // that has to stop it.
  old.sources[0].maxAgeHours = 1000;
  // If the older round gets the lock first, the newer one replaces its table; if it comes second,
  // it reads the newer table and is refused. Which happens is up to the scheduler, hence ten
  // pairs.
  for (int pair = 0; pair < 10; ++pair) {
    fs::remove_all(out_);
    std::thread a([&] { round(old); });
    std::thread b([&] { round(newer); });
    a.join();
    b.join();
    const auto served = readPublished(out_);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->updatedAt, "2026-12-18T00:02:31.000Z") << "pair " << pair;
  }
}

// Links planted in the folder: a temporary file's name pointing elsewhere and a history folder that
// is a link. Neither target is written.
TEST_F(Round, PlantedLinksAreNeverFollowed) {
  const fs::path outside = scratch_ / "outside";
  scratch_.write("outside/victim", "untouched");
  fs::create_directories(out_);
  // Eleven links, numbered 0, 97 and so on to 970, with names of the shape writeAtomically uses in
  // this process. The round must clear them as leftovers without touching the file they point at.
  for (int n = 0; n < 1000; n += 97) {
    fs::create_symlink(outside / "victim", out_ / ("latest.json.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n)));
  }
  fs::create_symlink(outside / "victim", out_ / ("latest.json.tmp-" + std::to_string(::getpid())));
  EXPECT_TRUE(round().published);
  EXPECT_EQ(testing::readFile(outside / "victim"), "untouched");
  for (const auto& entry : fs::directory_iterator(out_)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }

  fs::remove_all(out_ / "history");
  // With history linked to `outside`, publish stops at its lstat check, before it writes either
  // file. The one entry counted at the end is `victim`.
  fs::create_symlink(outside, out_ / "history");
  const RoundReport report = round();
  EXPECT_FALSE(report.published);
  EXPECT_NE(report.refusal.find("a link?"), std::string::npos) << report.refusal;
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

// With no answer and nothing published before, the built-in rates are not published in their
// stead. The last log line ends at the refusal, since there is no earlier latest.json to report as
// staying.
TEST_F(Round, NothingPublishedOnAFirstRoundWithEverySourceDown) {
  RelayConfig c = config();
  for (auto& s : c.sources) s.url = upstream_->url("/status/500");
  const RoundReport report = round(c);
  EXPECT_FALSE(report.published);
  EXPECT_FALSE(fs::exists(out_ / "latest.json"));
  EXPECT_EQ(logLines(report).back(), "published nothing: no source answered with fresh rates");
}

}  // namespace
}  // namespace cambrel::relay
