// Backfill and the history views against a real HTTPS server on loopback serving ECB history files,
// and the relay's own executable killed part way.
#include "relay/backfill.h"

#include "rates/civil_day.h"
#include "rates/fetch_rates.h"
#include "rates/timestamp.h"
#include "relay/history_views.h"
#include "relay/publish.h"
#include "tests/support/ecb_history_fixture.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/served_ecb_history.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace cambrel::relay {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // path under the folder → bytes

// Every file under `dir` but the lock.
Files snapshot(const fs::path& dir) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().filename() != ".lock") {
      files[fs::relative(entry.path(), dir).string()] = testing::readFile(entry.path());
    }
  }
  return files;
}

std::int64_t at(const char* iso) { return *parseTimestamp(iso); }

// A rate per EUR and the day's USD per EUR as the day file writes the USD rate.
std::string perUsdText(double perEur, double usdPerEur) {
  char text[32];
  std::snprintf(text, sizeof text, "%.8g", perEur / usdPerEur);
  return nlohmann::json(std::strtod(text, nullptr)).dump();
}

class Backfill : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    upstream_ = testing::servedEcbHistory("cambrel-history-upstream", "hist.xml");
  }
  static void TearDownTestSuite() { upstream_.reset(); }

  static RelayConfig config(const std::string& file = "hist.xml") {
    RelayConfig c;
    SourceConfig ecb = testing::ecbSource(*upstream_, file);
    ecb.homepage = "https://www.ecb.europa.eu";
    SourceConfig other;
    other.name = "Exchange Rate API";
    other.kind = SourceKind::UsdJson;
    other.url = upstream_->url("/files/usd.json");
    c.sources = {ecb, other};
    c.caBundle = upstream_->caBundle();
    return c;
  }
  BackfillReport backfill(const char* now, std::optional<std::int64_t> from = std::nullopt) {
    return runBackfill(config(), out_, from, [ms = at(now)] { return ms; });
  }
  std::string read(const std::string& path) { return testing::readFile(out_ / path); }

  static inline std::unique_ptr<testing::ServedFolder> upstream_;
  testing::ScratchFolder scratch_{"cambrel-history"};
  const fs::path out_ = scratch_ / "out";
};

TEST_F(Backfill, WritesEachDayItsIndexAndSeries) {
  const auto report = backfill("2023-01-10T08:00:00Z");
  ASSERT_TRUE(report.ok) << report.lines.back();
  EXPECT_EQ(report.written, 8u);

  const auto day = ratesFromResponse(200, read("history/2023-01-04.json"));
  ASSERT_TRUE(day.ok());
  EXPECT_EQ(day->updatedAt, "2023-01-04T00:00:00.000Z");
  EXPECT_EQ(day->source, "European Central Bank");
  EXPECT_EQ(day->sourceUrl, "https://www.ecb.europa.eu");
  EXPECT_EQ(day->rates->entries().front().code, "USD");
  EXPECT_EQ(day->rates->size(), 5u);  // USD EUR GBP ISK JPY
  EXPECT_TRUE(isValidRates(nlohmann::ordered_json::parse(read("history/2022-12-30.json"))));

  // Weekends, 2 and 3 January's holiday-less gaps and the malformed 3 January have no file.
  EXPECT_EQ(read("history/index.json"), R"({"first":"2022-12-28","last":"2023-01-09","days":"1110010111001"})" "\n");
  const std::string jpy28 = perUsdText(141.12, 1.0640);
  const std::string jpy29 = perUsdText(141.06, 1.0663);
  const std::string jpy30 = perUsdText(140.66, 1.0666);
  // 2022 is closed on 10 January 2023: its year runs to 31 December, from the history's first day.
  EXPECT_EQ(read("series/JPY/2022.json"), R"({"code":"JPY","base":"USD","year":2022,"first":"2022-12-28","rates":[)" +
                                              jpy28 + "," + jpy29 + "," + jpy30 + ",null]}\n");
  const auto isk = nlohmann::json::parse(read("series/ISK/2023.json"));
  EXPECT_EQ(isk["first"], "2023-01-01");
  EXPECT_EQ(isk["rates"].size(), 9u);  // through 9 January, the last day of data
  EXPECT_EQ(isk["rates"][2], nullptr);  // 3 January was malformed
  EXPECT_EQ(isk["rates"][3].dump(), perUsdText(151.50, 1.0599));
  EXPECT_FALSE(fs::exists(out_ / "series/ISK/2022.json"));
  EXPECT_FALSE(fs::exists(out_ / "series/HRK/2023.json"));
  // Fridays from 30 December: HRK's last week is 2022's, ISK's first 2023's.
  EXPECT_EQ(read("series/HRK/weekly.json"),
            R"({"code":"HRK","base":"USD","first":"2022-12-30","step":7,"rates":[)" +
                perUsdText(7.5365, 1.0666) + ",null]}\n");
  EXPECT_EQ(nlohmann::json::parse(read("series/ISK/weekly.json"))["rates"].dump(),
            "[null," + perUsdText(151.90, 1.05) + "]");
}

TEST_F(Backfill, RunningAgainChangesNoByteAndKeepsTheRoundsDays) {
  fs::create_directories(out_ / "history");
  // A round published 4 January for real: that table stays, whatever the history says of the day.
  RatesDocument round{"USD", "2023-01-04T15:30:00.000Z", "Exchange Rate API", "https://www.exchangerate-api.com",
                      std::make_shared<const RatesMap>(std::vector<std::pair<std::string, double>>{
                          {"USD", 1}, {"EUR", 0.94}, {"JPY", 131.5}, {"CHF", 0.93}})};
  ASSERT_TRUE(publish(out_, round, at("2023-01-04T15:31:00Z")));
  const std::string roundDay = read("history/2023-01-04.json");

  ASSERT_TRUE(backfill("2023-01-10T08:00:00Z").ok);
  const Files first = snapshot(out_);
  EXPECT_EQ(first.at("history/2023-01-04.json"), roundDay);
  EXPECT_TRUE(first.contains("series/CHF/2023.json"));  // the round's codes have series too
  const auto second = backfill("2023-01-10T09:00:00Z");
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.written, 0u);
  EXPECT_EQ(second.kept, 8u);
  EXPECT_EQ(snapshot(out_), first);
}

TEST_F(Backfill, FromADayAndNeverAfterToday) {
  ASSERT_TRUE(backfill("2023-01-05T08:00:00Z", *parseIsoDay("2023-01-02")).ok);
  std::vector<std::int64_t> days;
  for (const auto& [path, bytes] : snapshot(out_)) {
    if (path.starts_with("history/2")) days.push_back(*parseIsoDay(path.substr(8, 10)));
  }
  EXPECT_EQ(days, (std::vector<std::int64_t>{*parseIsoDay("2023-01-02"), *parseIsoDay("2023-01-04"), *parseIsoDay("2023-01-05")}));
}

// A round's update of the views touches only the years since the index's last day, and gives the
// same bytes as rebuilding every view from the day files, across the turn of a year too.
TEST_F(Backfill, RoundsUpdateTheViewsAsARebuildWouldWriteThem) {
  ASSERT_TRUE(backfill("2022-12-31T12:00:00Z").ok);
  const Files before = snapshot(out_);
  EXPECT_EQ(nlohmann::json::parse(before.at("series/JPY/2022.json"))["rates"].size(), 3u);  // 2022 still open

  const auto roundAt = [&](const char* iso, double jpy) {
    const std::int64_t now = at(iso);
    RatesDocument doc{"USD", iso, "Exchange Rate API", "https://www.exchangerate-api.com",
                      std::make_shared<const RatesMap>(std::vector<std::pair<std::string, double>>{
                          {"USD", 1}, {"EUR", 0.93}, {"JPY", jpy}, {"NOK", 9.8}})};
    ASSERT_TRUE(publish(out_, doc, now));
    ASSERT_TRUE(updateHistoryViews(out_, now));
  };
  roundAt("2023-01-02T10:00:00Z", 131.1);
  roundAt("2023-01-03T10:00:00Z", 131.2);
  roundAt("2023-01-06T10:00:00Z", 131.6);
  Files updated = snapshot(out_);
  EXPECT_EQ(nlohmann::json::parse(updated.at("series/JPY/2022.json"))["rates"].size(), 4u);  // closed
  EXPECT_FALSE(updated.at("series/HRK/weekly.json").empty());

  for (const char* folder : {"series"}) fs::remove_all(out_ / folder);
  fs::remove(out_ / "history/index.json");
  ASSERT_TRUE(writeHistoryViews(out_, std::nullopt, *parseIsoDay("2023-01-06")));
  EXPECT_EQ(snapshot(out_), updated);
}

TEST_F(Backfill, SaysWhyNothingWasWritten) {
  RelayConfig none = config();
  none.sources[0].historyUrl.clear();
  auto report = runBackfill(none, out_, std::nullopt, [] { return at("2023-01-10T08:00:00Z"); });
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.lines.back(), "wrote nothing: no source has a historyUrl");
  report = runBackfill(config("missing.xml"), out_, std::nullopt, [] { return at("2023-01-10T08:00:00Z"); });
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.lines.front(), "source European Central Bank: history failed: HTTP 404");
  EXPECT_FALSE(fs::exists(out_ / "history/index.json"));
}

// Killed at any moment, the folder holds only whole files: each day a table the program takes,
// each view whole JSON; the next run finishes the job with the bytes of a run never stopped.
TEST_F(Backfill, KilledPartWayLeavesEveryFileWhole) {
  upstream_->write("long.xml", testing::ecbHistoryFixture(*parseIsoDay("2019-01-02"), 400, 30, 7));
  const fs::path configFile = scratch_ / "config.json";
  nlohmann::json source = {{"name", "European Central Bank"}, {"kind", "ecb-xml"}, {"url", upstream_->url("/files/d.xml")},
                           {"historyUrl", upstream_->url("/files/long.xml")}};
  scratch_.write("config.json", nlohmann::json{{"sources", {source}}, {"caBundle", upstream_->caBundle()}}.dump());
  const auto dayFiles = [](const fs::path& out) {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out / "history", ec)) n += entry.path().extension() == ".json";
    return n;
  };
  // Runs a backfill into `out`, killed as soon as `killWhen` holds of the folder (never: to the end).
  const auto run = [&](const fs::path& out, const std::function<bool()>& killWhen) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl(CAMBREL_RELAY_BINARY, "cambrel-relay", "backfill", "--config", configFile.c_str(), "--out", out.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (killWhen) {
      for (int i = 0; i < 20000 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
        if (killWhen()) {
          kill(pid, SIGKILL);
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    }
    waitpid(pid, &status, 0);
    return status;
  };
  const fs::path clean = out_.string() + "-clean";
  ASSERT_EQ(run(clean, nullptr), 0);
  const Files whole = snapshot(clean);
  fs::remove_all(clean);
  ASSERT_EQ(whole.size(), 400u + 1 + 31 * 2 + 31);  // days, index; 2019, 2020 and weekly of 30 codes and EUR

  const struct {
    const char* when;
    std::function<bool()> killWhen;
  } moments[] = {
      {"while the history downloads", [] { return true; }},
      {"after the first day", [&] { return dayFiles(out_) >= 1; }},
      {"half way through the days", [&] { return dayFiles(out_) >= 200; }},
      {"while the series are written", [&] { return fs::exists(out_ / "series"); }},
  };
  for (const auto& moment : moments) {
    SCOPED_TRACE(moment.when);
    fs::remove_all(out_);
    run(out_, moment.killWhen);
    for (const auto& [path, bytes] : fs::exists(out_) ? snapshot(out_) : Files{}) {
      if (path.find(".tmp-") != std::string::npos) continue;  // never renamed into place
      SCOPED_TRACE(path);
      const auto json = nlohmann::ordered_json::parse(bytes, nullptr, false);
      ASSERT_FALSE(json.is_discarded());
      if (path.starts_with("history/2")) {
        EXPECT_TRUE(isValidRates(json));
        EXPECT_EQ(bytes, whole.at(path));
      }
    }
    ASSERT_EQ(run(out_, nullptr), 0);
    EXPECT_EQ(snapshot(out_), whole);
  }
}

}  // namespace
}  // namespace cambrel::relay
